"""The view over games that compositing managers treat specially: a game that asks to bypass the
compositor (as SDL 2 games do) under picom, which then unredirects the screen while it keeps the
compositing selection, and under kwin_x11, which suspends compositing for it; and a compositing manager
that starts and stops while the view shows. The view must show the game enlarged, and where its mask
leaves it transparent, the game's own picture, never black."""

import os
import shutil
import subprocess
import time
import unittest

import harness
from test_live_view import Screen, VIEW, near, pattern_at, source_rect
from test_over_the_game import OverTheGameTest, Game

TRANSPARENT = "[0.000000, 0.000000, 0.000000, 0.000000]"
# xfwm4 reads its settings over D-Bus, from a settings folder of its own here (never the user's). By
# default it shows a full-screen override-redirect window directly and paints nothing above it; with
# unredirect_overlays off it composites such windows too.
XFWM4 = ["sh", "-c", 'XDG_CONFIG_HOME="$(mktemp -d)" exec dbus-run-session -- xfwm4 --compositor=on']
XFWM4_COMPOSITING_OVERLAYS = ["sh", "-c",
                              'XDG_CONFIG_HOME="$(mktemp -d)" exec dbus-run-session -- sh -c "'
                              "xfconf-query -c xfwm4 -p /general/unredirect_overlays -n -t bool -s false && "
                              'exec xfwm4 --compositor=on"']
MASKS = {"none": "0", "circle": "1", "rectangle": "2"}
# Inside the view but outside a circle or rectangle mask of the default size: the game's own picture must
# show there (the outside is transparent); inside, the game enlarged.
CORNERS = [(VIEW[0] + 6, VIEW[1] + 6), (VIEW[2] - 7, VIEW[1] + 6), (VIEW[0] + 6, VIEW[3] - 7),
           (VIEW[2] - 7, VIEW[3] - 7)]


class GameThatBypasses(Game):
    def __init__(self, server, override=False, bypass=True):
        super().__init__(server, override, ["--bypass-compositor"] if bypass else [])


class CompositorsTest(OverTheGameTest):
    def start_lentora(self, server, mask="0"):
        # A mask well inside the view, so that its corners lie outside it and its band.
        return super().start_lentora(server, {"profile.mask.type": mask, "profile.mask.dist": "300",
                                              "profile.mask.outer_color": TRANSPARENT})

    def corners_show_the_game(self, screen):
        return all(near(screen.at(x, y), pattern_at(x, y), 8) for x, y in CORNERS)

    def assert_corners(self, screen, mask):
        """Outside a mask the game's own picture; without one, the view reaches the corners."""
        def right():
            screen.take()
            if mask == "none":
                return all(near(screen.at(x, y), self.enlarged_at(x, y), 8) for x, y in CORNERS)
            return self.corners_show_the_game(screen)
        try:
            harness.wait_until(right, 5, "the view's corners", 0.1)
        except TimeoutError:
            seen = [screen.at(x, y) for x, y in CORNERS]
            self.fail(f"mask {mask}: corners {seen}, game there {[pattern_at(x, y) for x, y in CORNERS]}")

    @staticmethod
    def enlarged_at(x, y):
        src = source_rect(200)
        w, h = VIEW[2] - VIEW[0], VIEW[3] - VIEW[1]
        sx = src[0] + (x - VIEW[0] + 0.5) * (src[2] - src[0]) / w
        sy = src[1] + (y - VIEW[1] + 0.5) * (src[3] - src[1]) / h
        return pattern_at(int(sx), int(sy))

    def check(self, programs, mask, override=False, bypass=True):
        server = self.start_desktop(programs)
        run = self.start_lentora(server, MASKS[mask])
        game = GameThatBypasses(server, override=override, bypass=bypass)
        self.addCleanup(game.stop)
        game.wait_line("focus in")
        screen = Screen(server)
        self.press_magnification(server)
        self.wait_view(server, VIEW)
        # The middle of the view is inside every mask: the game enlarged, and live.
        inner = (870, 500, 1050, 580)  # inside every mask and its band
        src = source_rect(200)
        w, h = VIEW[2] - VIEW[0], VIEW[3] - VIEW[1]
        inner_src = (src[0] + (inner[0] - VIEW[0]) * (src[2] - src[0]) / w,
                     src[1] + (inner[1] - VIEW[1]) * (src[3] - src[1]) / h,
                     src[0] + (inner[2] - VIEW[0]) * (src[2] - src[0]) / w,
                     src[1] + (inner[3] - VIEW[1]) * (src[3] - src[1]) / h)
        self.assert_enlarged(screen, inner_src, inner, minimum=80)
        self.assert_live(screen, game, flips=3)
        self.assert_corners(screen, mask)
        self.assertEqual(run.stop(), 0)
        self.assertNotIn("[ERROR]", "\n".join(harness.read_log_lines(run.log_path)))

    def test_a_game_that_bypasses_the_compositor(self):
        desktops = [
            ("openbox with picom", [["openbox", "--sm-disable"], ["picom", "--backend", "xrender"]]),
            ("openbox with picom unredirecting", [["openbox", "--sm-disable"],
                                                  ["picom", "--backend", "xrender", "--unredir-if-possible"]]),
            ("kwin_x11", [["kwin_x11"]]),
        ]
        for name, programs in desktops:
            for mask in MASKS:
                with self.subTest(desktop=name, mask=mask):
                    self.check(programs, mask)

    def test_xfwm4_over_a_full_screen_override_redirect_game(self):
        # As xfwm4 comes: it paints nothing above the game, and the log says how to change that.
        server = self.start_desktop([XFWM4])
        run = self.start_lentora(server, MASKS["none"])
        game = GameThatBypasses(server, override=True, bypass=False)
        self.addCleanup(game.stop)
        game.wait_line("focus in")
        self.press_magnification(server)
        self.wait_view(server, VIEW)
        run.wait_for_log(r"xfconf-query -c xfwm4 -p /general/unredirect_overlays -n -t bool -s false", timeout=10)
        self.assertEqual(run.stop(), 0)
        # With that setting off, the view shows over the game with every mask. (A full-screen
        # override-redirect window that also asks to bypass the compositor is still shown directly.)
        for mask in MASKS:
            with self.subTest(mask=mask):
                self.check([XFWM4_COMPOSITING_OVERLAYS], mask, override=True, bypass=False)

    def test_a_compositing_manager_that_comes_and_goes(self):
        server = self.start_desktop([["openbox", "--sm-disable"]])
        run = self.start_lentora(server, MASKS["circle"])
        game = GameThatBypasses(server, bypass=False)
        self.addCleanup(game.stop)
        game.wait_line("focus in")
        screen = Screen(server)
        self.press_magnification(server)
        self.wait_view(server, VIEW)
        self.assert_corners(screen, "circle")
        for round in range(2):
            with self.subTest(round=round):
                picom = subprocess.Popen(["picom", "--backend", "xrender"],
                                         env=dict(os.environ, DISPLAY=server.display),
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                harness.wait_until(lambda: self.xlib.selection_owned(server.display, "_NET_WM_CM_S0"), 30,
                                   "the compositing manager")
                run.wait_for_log("A compositing manager blends the screen", timeout=10)
                self.assert_corners(screen, "circle")
                self.assert_live(screen, game, flips=2)
                picom.terminate()
                picom.wait(timeout=10)
                run.wait_for_log("No compositing manager blends the screen", timeout=10)
                self.assert_corners(screen, "circle")
                self.assert_live(screen, game, flips=2)
        self.assertEqual(run.stop(), 0)
        self.assertNotIn("[ERROR]", "\n".join(harness.read_log_lines(run.log_path)))


if __name__ == "__main__":
    unittest.main()
