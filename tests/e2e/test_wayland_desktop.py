"""The program on a Wayland desktop, as a player there meets it: headless sway with rootless XWayland
(tests/worlds/sway_world.py), the game stand-in full screen with the focus, input through wayvnc and the
screen read back from the compositor (grim). Needs root: the world runs as an unprivileged uid, and so does
the program, which shares memory with XWayland (MIT-SHM)."""

import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import harness
from test_live_view import VIEW, Screen, near, pattern_at, source_rect
from test_over_the_game import BLOCK, BLOCK_POINT, COLOURS, PROBE, Game, wrong_points_off_the_block

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "worlds"))
from sway_world import SwayWorld, WorldError  # noqa: E402

STANDIN = os.environ.get("LENTORA_STANDIN") or os.path.join(
    os.path.dirname(harness.LENTORA_BIN), "tests", "lentora_game_standin")
GAME_TITLE = "Lentora game stand-in"
TOOLS = ("sway", "Xwayland", "grim", "wayvnc", "xhost", "xdotool", "xwininfo")
# Said once at every start in a Wayland session; any other error line is a fault.
WAYLAND_ERROR = "Wayland session"
PARKED = (100, 1000)  # where the pointer waits: outside the view (grim's picture shows the cursor)


def reachable(world, path):
    """Whether the world's user may run path (every folder above it searchable)."""
    try:
        world.check_output(["test", "-r", path, "-a", "-x", path])
        return True
    except WorldError:
        return False


class WorldScreen(Screen):
    """The output as the compositor shows it, with test_live_view's checks of the view."""

    def __init__(self, world):
        super().__init__(None)
        self.world = world

    def take(self):
        width, height, self.pixels = self.world.screenshot()
        assert (width, height) == (1920, 1080), (width, height)
        return self


class WorldGame(Game):
    """The stand-in inside the world, made full screen by sway, which gives it the focus; or with
    args, say an override-redirect window on part of the screen."""

    def __init__(self, world, standin, args=()):
        self.process = world.run([standin, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.heard = []  # every line, also those wait_line passed over
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_line("ready", 20)
        if not args:
            world.fullscreen(GAME_TITLE)
            harness.wait_until(lambda: self.managed(world).get("fullscreen_mode") == 1, 10,
                               "the game full screen")
        # Its own focus request and sway's arrive as a focus out and in; let them pass.
        harness.wait_until(self.quiet, 5, "the game's focus to settle", 0.1)
        self.drain()

    def _read(self):
        for line in self.process.stdout:
            self.heard.append(line.strip())
            self.lines.put(line.strip())

    def stop(self):
        super().stop()
        self.reader.join(5)
        self.process.stdin.close()
        self.process.stdout.close()

    def quiet(self, seconds=0.5):
        count = len(self.heard)
        time.sleep(seconds)
        return len(self.heard) == count

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    @staticmethod
    def managed(world):
        return world.wait_window(title=GAME_TITLE)


class WorldLentora(harness.Lentora):
    """One run of the program inside the world, as the world's user, in a sandbox that user owns."""

    def __init__(self, world, sandbox, binary):
        # The session's own runtime folder, as a login would give it.
        super().__init__(sandbox, world.x_display, env={"XDG_RUNTIME_DIR": world.runtime_dir}, binary=binary)
        self.world = world

    def start(self):
        self._logs_before = set(self.sandbox.default_logs())
        self._output = tempfile.TemporaryFile(dir=self.sandbox.root)
        # allow_core: the harness raises the limit in the child, and looks for a core in the working folder.
        self.process = self.world.run([self.binary, *self.args], env=self.env, cwd=self.cwd, allow_core=True,
                                      stdout=self._output, stderr=subprocess.STDOUT,
                                      preexec_fn=self._prepare_child)
        return self


@unittest.skipUnless(os.geteuid() == 0, "the sway world needs root")
class WaylandDesktopTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        missing = [t for t in TOOLS if shutil.which(t) is None]
        missing += [p for p in (harness.LENTORA_BIN, STANDIN) if not os.path.exists(p)]
        if missing:
            raise unittest.SkipTest("missing: " + ", ".join(missing))

    # --- the world and what runs in it

    def start_world(self):
        world = SwayWorld(1920, 1080)
        world.start()
        self.addCleanup(world.stop)
        return world

    def binaries(self, world):
        """The program and the stand-in as the world's user can run them: in place, or copied (with the
        locale folder the program looks for beside itself) when the build tree is closed to that user."""
        if reachable(world, harness.LENTORA_BIN) and reachable(world, STANDIN):
            return harness.LENTORA_BIN, STANDIN
        folder = tempfile.mkdtemp(prefix="lentora-wayland-bin-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        shutil.copy2(harness.LENTORA_BIN, folder)
        shutil.copytree(os.path.join(os.path.dirname(harness.LENTORA_BIN), "locale"),
                        os.path.join(folder, "locale"))
        shutil.copy2(STANDIN, folder)
        world.give(folder)
        return os.path.join(folder, os.path.basename(harness.LENTORA_BIN)), \
            os.path.join(folder, os.path.basename(STANDIN))

    def start_game(self, world, standin, args=()):
        game = WorldGame(world, standin, args)
        self.addCleanup(game.stop)
        return game

    def start_lentora(self, world, binary):
        sandbox = harness.Sandbox()
        self.addCleanup(sandbox.cleanup)
        world.give(sandbox.root)
        run = WorldLentora(world, sandbox, binary).start()
        self.addCleanup(run.kill)  # fails the test on a crash
        return run

    def wait_started(self, run):
        """The end of start-up, reached by nobody touching anything."""
        run.wait_running(timeout=30)

    def finish(self, run):
        """What every run must end with: exit 0 on SIGTERM, no core, no error line but the Wayland one."""
        self.assertEqual(run.stop(), 0, run.output())
        self.assertIsNone(run.crash())
        texts = harness.log_texts(harness.read_log_lines(run.log_path))
        errors = [t for t in texts if "[ERROR]" in t]
        self.assertEqual([t for t in errors if WAYLAND_ERROR not in t], [])
        self.assertEqual(len(errors), 1, errors)
        self.assertEqual(texts[-1], "END")

    # --- what the tests look at

    def tool(self, world, *argv):
        """stdout of an X tool inside the world, "" when it fails (xdotool search finding nothing)."""
        try:
            return world.check_output([str(a) for a in argv]).decode()
        except WorldError:
            return ""

    def overlay_rects(self, world):
        rects = []
        for w in self.tool(world, "xdotool", "search", "--onlyvisible", "--class",
                           "Lentora_OverlayWindowClass").split():
            geometry = re.search(r"-geometry (\d+)x(\d+)\+(-?\d+)\+(-?\d+)", self.tool(world, "xwininfo", "-id", w))
            if geometry:
                width, height, x, y = map(int, geometry.groups())
                rects.append((x, y, x + width, y + height))
        return rects

    def lentora_windows(self, world):
        return [v for v in world.windows() if (v.get("window_properties") or {}).get("class") == "Lentora"]

    def assert_game_kept_focus(self, world, game, since=0):
        """The game is still full screen with sway's and the X focus, and lost it at no time since then
        (a game may minimize itself when it loses the focus)."""
        managed = WorldGame.managed(world)
        self.assertTrue(managed.get("focused"), "sway's focus left the game")
        self.assertEqual(managed.get("fullscreen_mode"), 1)
        self.assertEqual(self.tool(world, "xdotool", "getwindowfocus", "getwindowname").strip(), GAME_TITLE)
        self.assertNotIn("focus out", game.heard[since:])

    @staticmethod
    def shows_game(screen, rect, step=13):
        """Whether rect of the screen shows the game's own pattern (its block, flipped or not, left out)."""
        left, top, right, bottom = rect
        return all(near(screen.at(x, y), pattern_at(x, y)) for y in range(top + 2, bottom - 2, step)
                   for x in range(left + 2, right - 2, step)
                   if not (BLOCK[0] <= x < BLOCK[2] and BLOCK[1] <= y < BLOCK[3]))

    def assert_enlarged(self, screen, src=None, client=VIEW):
        """The view shows the game's pattern of src enlarged (the flipping block's points left out)."""
        src = src or source_rect(200)

        def wrong():
            return wrong_points_off_the_block(screen, client, src)
        try:
            harness.wait_until(lambda: not wrong()[0], 10, f"the view to show {src} enlarged", 0.1)
        except TimeoutError:
            pass  # the assertions below say what is wrong
        bad, checked = wrong()
        self.assertGreater(checked, 500)
        self.assertEqual(bad[:10], [], f"{len(bad)} of {checked} points differ")

    # --- input

    @staticmethod
    def point_at(world, x, y):
        """Moves the pointer to x, y with a last step of one pixel, as a hand would. XWayland places the
        first button after the pointer crossed into another X window's surface off by the crossing move
        (seen without the program: a click at 700,400 after a jump from 200,200 onto an override-redirect
        window arrives at 1200,600), which a move inside the surface puts right."""
        world.pointer_move(x - 1, y)
        world.sync_input()
        world.pointer_move(x, y)
        world.sync_input()

    def press_hotkey(self, world):
        """Left Ctrl + right button, as the user presses it: through the compositor (wayvnc)."""
        self.point_at(world, *PARKED)
        world.key("Control_L", True)
        time.sleep(0.15)
        world.button(3, True)
        time.sleep(0.25)
        world.button(3, False)
        time.sleep(0.1)
        world.key("Control_L", False)
        world.sync_input()

    # --- the tests

    def test_start_up_completes_untouched_over_a_full_screen_game(self):
        world = self.start_world()
        binary, standin = self.binaries(world)
        game = self.start_game(world, standin)
        before = len(game.heard)
        run = self.start_lentora(world, binary)
        self.wait_started(run)

        texts = harness.log_texts(harness.read_log_lines(run.log_path, partial=True))
        said = [i for i, t in enumerate(texts) if WAYLAND_ERROR in t]
        self.assertEqual(len(said), 1, texts)
        self.assertLess(said[0], texts.index(""), "said after the end of start-up")
        # The main window and the notice beside it map; the game stays full screen with the keyboard.
        harness.wait_until(lambda: {(v.get("window_properties") or {}).get("window_type")
                                    for v in self.lentora_windows(world)} >= {"normal", "dialog"},
                           15, "the main window and the notice")
        self.assert_game_kept_focus(world, game, before)
        self.finish(run)

    def test_the_view_over_the_game_follows_it_passes_clicks_and_hides(self):
        world = self.start_world()
        binary, standin = self.binaries(world)
        game = self.start_game(world, standin)
        run = self.start_lentora(world, binary)
        self.wait_started(run)
        screen = WorldScreen(world)
        self.assertEqual(self.overlay_rects(world), [])
        self.assertTrue(self.shows_game(screen.take(), VIEW), "the game is not on the screen")

        before = len(game.heard)
        self.press_hotkey(world)
        harness.wait_until(lambda: VIEW in self.overlay_rects(world), 10, f"the view at {VIEW}", 0.1)
        self.assert_enlarged(screen)
        for _ in range(4):  # each change under the view shows in it
            colour = COLOURS[game.flip()]
            harness.wait_until(lambda: near(screen.take().at(*PROBE), colour, 12), 5,
                               f"the view to show the block {colour} at {PROBE}", 0.05)

        # Clicks on the view go through to the game, which keeps the keyboard.
        game.drain()  # the hotkey's own right click reached the game too
        self.point_at(world, 700, 400)
        world.click(1)
        self.assertEqual(game.wait_line("click"), "click 700 400 1")
        self.assert_game_kept_focus(world, game, before)

        self.press_hotkey(world)
        harness.wait_until(lambda: not self.overlay_rects(world), 10, "the view to go", 0.1)
        harness.wait_until(lambda: self.shows_game(screen.take(), VIEW), 10,
                           "the game's own pixels where the view was", 0.1)
        self.finish(run)

    def test_a_window_over_the_game_shows_in_the_view_in_its_place(self):
        # A second stand-in, override-redirect as menus and in-game overlays are, covers the game's block
        # with a block of its own: the view shows the top window where they overlap, not the game under it.
        world = self.start_world()
        binary, standin = self.binaries(world)
        game = self.start_game(world, standin)
        popup = self.start_game(world, standin, ["--override", "--geometry", 900, 480, 120, 120])
        run = self.start_lentora(world, binary)
        self.wait_started(run)
        screen = WorldScreen(world)

        self.press_hotkey(world)
        harness.wait_until(lambda: VIEW in self.overlay_rects(world), 10, f"the view at {VIEW}", 0.1)
        self.assert_enlarged(screen)
        for _ in range(2):
            shown = popup.flip()
            if game.flip() == shown:  # the game's block, under the popup, in the other colour: last
                game.flip()
            colour = COLOURS[shown]
            harness.wait_until(lambda: near(screen.take().at(*PROBE), colour, 12), 5,
                               f"the view to show the popup's {shown} block", 0.05)
            self.assertTrue(near(screen.at(*BLOCK_POINT), colour, 12), "the popup is not on top of the game")
            for _ in range(5):  # and keeps showing it
                time.sleep(0.1)
                self.assertTrue(near(screen.take().at(*PROBE), colour, 12), screen.at(*PROBE))

        self.press_hotkey(world)
        harness.wait_until(lambda: not self.overlay_rects(world), 10, "the view to go", 0.1)
        self.finish(run)


if __name__ == "__main__":
    unittest.main()
