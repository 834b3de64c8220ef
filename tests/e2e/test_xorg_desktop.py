"""The program on a real Xorg (see tests/worlds/xorg_world.py): a mouse read by the libinput or the evdev
driver, slowed while the view shows and put back exactly on hide; three monitors side by side that come
and go under the view and its source; the Profile page's display lists following them over AT-SPI.
Runs as root (the world mounts in a private namespace) under the system Python, which has pyatspi."""

import json
import os
import queue
import re
import subprocess
import sys
import threading
import time
import unittest

import harness
from atspi_session import BUS_LAUNCHER, AtspiTestCase
from test_live_view import near, pattern_at, source_rect

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "worlds"))
from xorg_world import XorgWorld  # noqa: E402

STANDIN = os.environ.get("LENTORA_STANDIN") or os.path.join(
    os.path.dirname(harness.LENTORA_BIN), "tests", "lentora_game_standin")
ROOT_ONLY = unittest.skipUnless(os.geteuid() == 0, "the X world needs root for its mount namespace")

WIDTH, HEIGHT = 1920, 1080
# "[ERROR]" log lines a test expects; any other fails the run.
EXPECTED_ERRORS = ()


def assert_no_unexpected_errors(test, run):
    errors = [t for t in harness.log_texts(harness.read_log_lines(run.log_path))
              if "[ERROR]" in t and not any(re.search(e, t) for e in EXPECTED_ERRORS)]
    test.assertEqual(errors, [], f"unexpected errors in {run.log_path}")


def display_x(name):
    """Where the world puts a dummy output: side by side from DUMMY0."""
    return int(name[len("DUMMY"):]) * WIDTH


def centred_view(name):
    """The view at its default place: 40 % of the display, centred."""
    x = display_x(name)
    return (x + 576, 324, x + 1344, 756)


def shifted(rect, dx):
    return (rect[0] + dx, rect[1], rect[2] + dx, rect[3])


def overlay_rects(world):
    """The program's shown overlay windows, but the help window that covers a whole display."""
    rects = []
    for w in world.run(["xdotool", "search", "--onlyvisible", "--class", "Lentora_OverlayWindowClass"],
                       check=False).stdout.split():
        values = {}
        for line in world.run(["xwininfo", "-id", w], check=False).stdout.splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                values[key] = int(value)
        if len(values) == 4 and values["Width"] < WIDTH - 20:
            x, y = values["Absolute upper-left X"], values["Absolute upper-left Y"]
            rects.append((x, y, x + values["Width"], y + values["Height"]))
    return rects


def view_rect(world):
    rects = overlay_rects(world)
    return rects[0] if len(rects) == 1 else (None if not rects else tuple(rects))


def wait_view(world, expected, timeout=10):
    harness.wait_until(lambda: view_rect(world) == expected, timeout,
                       f"the view at {expected} (it is at {view_rect(world)})", interval=0.05)


def press_hotkey(world):
    """The default show/hide binding, Left Ctrl + right mouse button, through XTest."""
    x = lambda *a: world.run(["xdotool", *map(str, a)])
    x("keydown", "Control_L")
    time.sleep(0.15)  # the hotkey thread polls: both must be seen down together
    x("mousedown", 3)
    time.sleep(0.2)
    x("mouseup", 3)
    x("keyup", "Control_L")


def grab(world, rect):
    """The screen's pixels in rect, RGB rows."""
    left, top, right, bottom = rect
    result = world.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                        "-depth", "8", "rgb:-"], text=False, timeout=30)
    assert len(result.stdout) == (right - left) * (bottom - top) * 3, result.stderr
    return result.stdout


def wrong_view_points(pixels, client, src):
    """Grid points of the view that are not the pattern of src (screen coordinates) enlarged; and how
    many were checked."""
    w, h = client[2] - client[0], client[3] - client[1]
    wrong, checked = [], 0
    for vy in range(3, h, 11):
        for vx in range(3, w, 11):
            sx = src[0] + (vx + 0.5) * (src[2] - src[0]) / w
            sy = src[1] + (vy + 0.5) * (src[3] - src[1]) / h
            if int(sx - 0.6) // 24 != int(sx + 0.6) // 24 or int(sy - 0.6) // 24 != int(sy + 0.6) // 24:
                continue  # samples across a block edge
            checked += 1
            i = (vy * w + vx) * 3
            if not near(tuple(pixels[i:i + 3]), pattern_at(int(sx), int(sy))):
                wrong.append((vx, vy))
    return wrong, checked


class Standin:
    """The game stand-in covering one monitor with the pattern (in screen coordinates)."""

    def __init__(self, world, output):
        x = display_x(output)
        self.process = subprocess.Popen(
            [STANDIN, "--override", "--geometry", str(x), "0", str(WIDTH), str(HEIGHT)], env=world.env(),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line.strip()) for line in self.process.stdout],
                         daemon=True).start()
        seen = []

        def ready():
            while not lines.empty():
                seen.append(lines.get())
            return "ready" in seen
        harness.wait_until(ready, 20, f"the stand-in on {output}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdin.close()
        self.process.stdout.close()


class ProgramRuns(unittest.TestCase):
    """Runs of the real program in a throw-away environment; every run ends by SIGTERM with status 0,
    no crash and no unexpected "[ERROR]" line."""

    def start_world(self, **kwargs):
        world = XorgWorld(**kwargs).start()
        self.addCleanup(world.stop)
        return world

    def start_lentora(self, world, config, sandbox=None):
        if sandbox is None:
            sandbox = harness.Sandbox()
            self.addCleanup(sandbox.cleanup)
        sandbox.clear_logs()  # two starts in one second would share a log name
        sandbox.write_config(json.dumps(dict({"app.start_minimized": "1", "app.first_start": "0"}, **config)))
        run = harness.Lentora(sandbox, world.display).start()
        self.addCleanup(run.kill)  # fails the test on a crash
        run.wait_running(timeout=20)
        return run

    def finish(self, run):
        """Ends the run as the system does; returns the options it leaves in config.json."""
        self.assertEqual(run.stop(), 0, run.output())
        self.assertIsNone(run.crash())
        assert_no_unexpected_errors(self, run)
        return json.loads(run.sandbox.read_config().decode("utf-8"))


# --- Mouse slowing ----------------------------------------------------------------------------------

# Device motion on X as the mouse reports it: (name, frames, warp first). 100 units in all, in frames
# 8 ms apart; "after a warp" moves the pointer with XTest just before, as games do for mouse look.
MOTIONS = [("slow", 10, False), ("fast", 1, False), ("slow after a warp", 10, True),
           ("fast after a warp", 1, True)]

LIBINPUT_DEFAULT = {"libinput Accel Profile Enabled": (1, 0), "libinput Accel Speed": (0.0,)}
LIBINPUT_HALF = {"libinput Accel Profile Enabled": (0, 1), "libinput Accel Speed": (-0.5,)}
EVDEV_DEFAULT = {"Device Accel Profile": (0,), "Device Accel Constant Deceleration": (1.0,)}
EVDEV_HALF = {"Device Accel Profile": (0,), "Device Accel Constant Deceleration": (2.0,)}

# Per driver: (case, magnification, the user's settings, xset m, the properties while slowed, pixels per
# device unit while slowed, how the view goes: "hide", "end" of the program while it shows, or "lost":
# the program's X connection killed while it shows, the server living on). The user's own flat speed or
# deceleration is what the slowing scales.
SLOWING = {
    "libinput": [
        ("200 %", 200, LIBINPUT_DEFAULT, "default",
         {"libinput Accel Profile Enabled": (0, 1), "libinput Accel Speed": (-0.5,)}, 0.5, "hide"),
        ("400 %", 400, LIBINPUT_DEFAULT, "default", {"libinput Accel Speed": (-0.75,)}, 0.25, "hide"),
        ("400 %, threshold 0", 400, LIBINPUT_DEFAULT, ("2/1", "0"), {"libinput Accel Speed": (-0.75,)}, 0.25,
         "hide"),
        ("200 % of a flat half speed", 200, LIBINPUT_HALF, "default", {"libinput Accel Speed": (-0.75,)}, 0.25,
         "end"),
        ("200 %, connection lost", 200, LIBINPUT_DEFAULT, "default", {"libinput Accel Speed": (-0.5,)}, 0.5,
         "lost"),
    ],
    "evdev": [
        ("200 %", 200, EVDEV_DEFAULT, "default",
         {"Device Accel Profile": (-1,), "Device Accel Constant Deceleration": (2.0,)}, 0.5, "hide"),
        ("400 %", 400, EVDEV_DEFAULT, "default", {"Device Accel Constant Deceleration": (4.0,)}, 0.25, "hide"),
        ("400 %, threshold 0", 400, EVDEV_DEFAULT, ("2/1", "0"), {"Device Accel Constant Deceleration": (4.0,)},
         0.25, "hide"),
        ("200 % of deceleration 2", 200, EVDEV_HALF, "default",
         {"Device Accel Profile": (-1,), "Device Accel Constant Deceleration": (4.0,)}, 0.25, "end"),
    ],
}


def slave_pointers(world):
    listing = world.run(["xinput", "list", "--short"]).stdout
    return [int(m) for m in re.findall(r"id=(\d+)\s+\[slave\s+pointer", listing)]


def all_pointer_props(world):
    """The full property list of every slave pointer, as xinput prints it."""
    return {i: world.run(["xinput", "list-props", str(i)]).stdout for i in slave_pointers(world)}


def core_acceleration(world):
    return re.search(r"acceleration:\s+\S+\s+threshold:\s+\S+", world.run(["xset", "q"]).stdout).group(0)


def props_match(props, wanted):
    for name, values in wanted.items():
        have = props.get(name)
        if have is None or len(have) != len(values):
            return False
        if any(abs(float(h) - float(v)) > 1e-4 for h, v in zip(have, values)):
            return False
    return True


@ROOT_ONLY
class MouseSlowingTest(ProgramRuns):
    def check_driver(self, driver):
        world = self.start_world(outputs=1, pointer=driver)
        for case, magnification, user, xset, slowed, ratio, leave in SLOWING[driver]:
            with self.subTest(driver=driver, case=case):
                for name, values in user.items():
                    world.set_pointer_prop(name, *values)
                world.run(["xset", "m", *([xset] if isinstance(xset, str) else xset)])
                core, before = core_acceleration(world), all_pointer_props(world)
                run = self.start_lentora(world, {"profile.magnification.factor": str(magnification),
                                                 "profile.magnification.mouse_adjust": "1"})
                world.warp_pointer(300, 900)
                press_hotkey(world)
                wait_view(world, centred_view("DUMMY0"))
                harness.wait_until(lambda: props_match(world.pointer_props(), slowed), 5,
                                   f"the mouse slowed to {slowed}")
                # Devices with properties to slow by: the core control stays the user's.
                self.assertEqual(core_acceleration(world), core)

                for motion, frames, warp in MOTIONS:
                    if warp:
                        world.run(["xdotool", "mousemove", "700", "900"])
                        harness.wait_until(lambda: world.pointer_position() == (700, 900), 3, "the warp")
                    start = world.pointer_position()
                    end = world.move_pointer_device(100, 0, steps=frames, interval=0.008)
                    moved = (end[0] - start[0], end[1] - start[1])
                    self.assertAlmostEqual(moved[0], 100 * ratio, delta=max(5 * ratio, 1),
                                           msg=f"{motion}: {moved}")
                    self.assertEqual(moved[1], 0, motion)

                if leave == "hide":
                    press_hotkey(world)
                    wait_view(world, None)
                    self.assert_restored(world, before, core)
                if leave == "lost":
                    # The client of the view's window is the program's own connection (Qt's).
                    view = world.run(["xdotool", "search", "--onlyvisible", "--class",
                                      "Lentora_OverlayWindowClass"]).stdout.split()[0]
                    world.run(["xkill", "-id", view])
                    self.assertEqual(run.wait_exit(), 1, run.output())
                    self.assertIsNone(run.crash())
                    self.assertEqual(harness.log_texts(harness.read_log_lines(run.log_path))[-1], "END")
                else:
                    self.finish(run)
                self.assert_restored(world, before, core)

    def assert_restored(self, world, props, core):
        try:
            harness.wait_until(lambda: all_pointer_props(world) == props, 5, "the pointers' properties")
        except TimeoutError:
            pass  # the assertion below shows the difference
        self.assertEqual(all_pointer_props(world), props)
        self.assertEqual(core_acceleration(world), core)

    def test_libinput_mouse(self):
        self.check_driver("libinput")

    def test_evdev_mouse(self):
        self.check_driver("evdev")


# --- Monitors that come and go ----------------------------------------------------------------------

POS = {"DUMMY1": "1920x0", "DUMMY2": "3840x0"}


@ROOT_ONLY
@unittest.skipUnless(os.path.exists(STANDIN), "the game stand-in is not built")
class MonitorsTest(ProgramRuns):
    def switch(self, world, changes):
        for output, on in changes:
            world.output(output, on=on, pos=POS[output] if on else None)

    def assert_view(self, world, view_on, source_on, within=1.0):
        """The view placed on one display (within a second) and showing another one's middle enlarged."""
        client = centred_view(view_on)
        wait_view(world, client, timeout=within)
        src = shifted(source_rect(200), display_x(source_on))
        try:
            harness.wait_until(lambda: not wrong_view_points(grab(world, client), client, src)[0], 5,
                               f"the view to show {source_on}", interval=0.1)
        except TimeoutError:
            pass  # the assertions below say what is wrong
        wrong, checked = wrong_view_points(grab(world, client), client, src)
        self.assertGreater(checked, 800)
        self.assertEqual(wrong[:10], [], f"{len(wrong)} of {checked} points are not {source_on} enlarged")

    def test_the_view_and_its_source_follow_outputs_that_come_and_go(self):
        world = self.start_world(outputs=3, pointer=None)
        # Different blocks on DUMMY0 and DUMMY1 (the pattern is in screen coordinates).
        for output in ("DUMMY0", "DUMMY1"):
            self.addCleanup(Standin(world, output).stop)
        stored = {"profile.src.display": "DUMMY1", "profile.target.display": "DUMMY2"}
        run = self.start_lentora(world, stored)
        press_hotkey(world)
        self.assert_view(world, "DUMMY2", "DUMMY1", within=10)
        steps = [
            # (what changes, the view's display, the source's display)
            ([("DUMMY2", False)], "DUMMY0", "DUMMY1"),
            ([("DUMMY2", True)], "DUMMY2", "DUMMY1"),
            ([("DUMMY1", False)], "DUMMY2", "DUMMY0"),
            ([("DUMMY1", True)], "DUMMY2", "DUMMY1"),
            ([("DUMMY1", False), ("DUMMY2", False)], "DUMMY0", "DUMMY0"),
            ([("DUMMY1", True), ("DUMMY2", True)], "DUMMY2", "DUMMY1"),
        ]
        for changes, view_on, source_on in steps:
            with self.subTest(changes=changes):
                self.switch(world, changes)
                self.assert_view(world, view_on, source_on)
        saved = self.finish(run)
        self.assertEqual({k: saved.get(k) for k in stored}, stored)

    def test_outputs_absent_at_start_keep_their_names_and_are_used_when_they_come(self):
        world = self.start_world(outputs=3, pointer=None)
        for output in ("DUMMY0", "DUMMY1"):
            self.addCleanup(Standin(world, output).stop)
        self.switch(world, [("DUMMY1", False), ("DUMMY2", False)])
        stored = {"profile.src.display": "DUMMY1", "profile.target.display": "DUMMY2"}
        run = self.start_lentora(world, stored)
        press_hotkey(world)
        self.assert_view(world, "DUMMY0", "DUMMY0", within=10)
        self.switch(world, [("DUMMY1", True), ("DUMMY2", True)])
        self.assert_view(world, "DUMMY2", "DUMMY1")
        saved = self.finish(run)
        self.assertEqual({k: saved.get(k) for k in stored}, stored)


# --- The Profile page's display lists over AT-SPI ---------------------------------------------------

# The view in the top-right corner of its display, the main window in the bottom-left of the first.
PLACED = {"profile.target.offset": "[30000, -30000]", "ui.window.rect": "[0, 430, 1100, 650]",
          "app.first_start": "0"}


def corner_view(name):
    x = display_x(name)
    return (x + 1152, 0, x + 1920, 432)


@ROOT_ONLY
class ProfilePageDisplaysTest(AtspiTestCase):
    """AtspiTestCase's session (a bus, the accessibility bus, pyatspi) over the X world, not Xvfb."""

    @classmethod
    def setUpClass(cls):
        if "pyatspi" in sys.modules:
            raise unittest.SkipTest("one AT-SPI test module a process (CTest runs each on its own)")
        cls.world = XorgWorld(outputs=3, pointer=None).start()
        cls.bus = cls.launcher = None
        try:
            cls.server = harness.XServer(cls.world.display)  # the world's to stop, not this one's
            cls.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            cls.address = cls.bus.stdout.readline().strip()
            cls.bus.stdout.close()
            env = cls.world.env(dict(os.environ, DBUS_SESSION_BUS_ADDRESS=cls.address))
            cls.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # pyatspi finds the buses through these when it is first imported.
            os.environ["DISPLAY"] = cls.world.display
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = cls.address
            time.sleep(0.5)
            import pyatspi
            cls.pyatspi = pyatspi
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for p in (cls.launcher, cls.bus):
            if p is not None:
                p.terminate()
                p.wait()
        cls.world.stop()

    def finish(self, run):
        saved = self.stop_and_read_config(run)
        self.assertIsNone(run.crash())
        assert_no_unexpected_errors(self, run)
        return saved

    def open_list(self, selector):
        """Opens a selector's list as a keyboard user does, the focus given over AT-SPI; returns the
        names it offers, in order."""
        box = selector.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        # No window manager: the keyboard goes to the window under the pointer.
        self.xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))
        action = selector.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("SetFocus"))
        harness.wait_until(lambda: selector.getState().contains(self.pyatspi.STATE_FOCUSED), 5, "the focus")
        self.xdotool("key", "space")

        def offered():
            return [n.name for n in self.nodes(self.application())
                    if n.getRoleName() == "list item" and n.name.startswith("DUMMY") and self.showing(n)]
        return harness.wait_until(offered, 5, "the selector's list")

    def test_an_output_connected_while_the_page_is_open_can_be_chosen(self):
        world = self.world
        for output in ("DUMMY1", "DUMMY2"):
            world.output(output, on=False)
        stored = dict(PLACED, **{"profile.src.display": "DUMMY2", "profile.target.display": "DUMMY1"})

        # The page open while both stored outputs are gone: the view falls back, the names stay.
        run = self.start(stored)
        self.find("slider", "Magnification")
        self.hotkey()
        self.wait_view(corner_view("DUMMY0"))
        self.assertIsNone(self.lookup("combo box", "Display", showing=True), "a selector with one display")
        time.sleep(1.2)  # the page polls the magnifier twice a second; nothing may be written meanwhile
        saved = self.finish(run)
        self.assertEqual((saved["profile.src.display"], saved["profile.target.display"]), ("DUMMY2", "DUMMY1"))

        # DUMMY2 plugged in while the page is open: the source goes back to it by itself, the view stays
        # on the first display until DUMMY2 is chosen for it.
        self.sandbox.clear_logs()
        run = self.start(stored)
        self.find("slider", "Magnification")
        self.hotkey()
        self.wait_view(corner_view("DUMMY0"))
        world.output("DUMMY2", pos=POS["DUMMY2"])
        self.find("combo box", "Source", showing=True)
        selector = self.find("combo box", "Display", showing=True)
        self.assertEqual(self.view_rect(), corner_view("DUMMY0"))
        names = self.open_list(selector)
        self.assertEqual(names, ["DUMMY0", "DUMMY2"])
        # The selector shows the first display, which the view falls back to.
        self.xdotool("key", *["Down"] * names.index("DUMMY2"), "Return")
        self.wait_view(corner_view("DUMMY2"), timeout=2)
        saved = self.finish(run)
        self.assertEqual((saved["profile.src.display"], saved["profile.target.display"]), ("DUMMY2", "DUMMY2"))


if __name__ == "__main__":
    unittest.main()
