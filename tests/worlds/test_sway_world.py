"""Checks that the sway world is what the Wayland-session tests take it for: XWayland serving X11 clients,
the compositor's picture of them, and input from wayvnc reaching them. Needs root; run with
python3 -m unittest tests/worlds/test_sway_world.py."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sway_world import SwayWorld, WorldError, wait_until

RED = (255, 0, 0)
BLUE = (0, 0, 255)

TOOLS = ("sway", "Xwayland", "grim", "wayvnc", "xhost", "xlogo", "xev", "xinput", "xdotool", "xdpyinfo",
         "xrandr", "xwd")


class EventLog:
    """The stdout of an X client that reports events (xev, xinput test-xi2), collected in a file."""

    def __init__(self, test, world, argv):
        self.file = tempfile.TemporaryFile()
        test.addCleanup(self.file.close)
        self.process = world.run(argv, stdout=self.file, stderr=subprocess.DEVNULL)

    def text(self):
        self.file.seek(0)
        return self.file.read().decode("utf-8", "replace")

    def events(self):
        """(name, detail) of every event, for both xev's and test-xi2's way of printing them."""
        found = []
        for block in re.split(r"\n(?=\S)", self.text()):
            name = re.match(r"(?:EVENT type \d+ \((\w+)\)|(\w+) event,)", block)
            if name:
                detail = re.search(r"detail: (\d+)|keycode \d+ \(keysym (0x[0-9a-f]+)|button (\d+)", block)
                value = next((int(v, 0) for v in detail.groups() if v), None) if detail else None
                found.append((name.group(1) or name.group(2), value))
        return found

    def wait_for(self, event, timeout=10.0):
        return wait_until(lambda: event in self.events(), timeout, f"{event} in {self.text()[-2000:]}")

    def wait_listening(self, poke, event, timeout=5.0):
        """Repeats poke until event shows: test-xi2 selects its events a while after it starts, and tells
        no one when."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            poke()
            try:
                return self.wait_for(event, timeout=0.3)
            except TimeoutError:
                pass
        raise TimeoutError(f"{event} never came to {self.process.args[-3:]}: {self.text()[-2000:]}")


@unittest.skipUnless(os.geteuid() == 0, "the sway world needs root")
@unittest.skipUnless(all(shutil.which(t) for t in TOOLS), "needs " + " ".join(TOOLS))
class SwayWorldTest(unittest.TestCase):

    def start_world(self, **kwargs):
        world = SwayWorld(**kwargs)
        world.start()
        self.addCleanup(self.assert_gone, world)
        self.addCleanup(world.stop)
        return world

    def assert_gone(self, world):
        self.assertEqual(world.leftover_pids(), [])
        self.assertIsNone(world.root)
        try:  # another X server, or world, may rightly hold the same number by now
            with open(f"/tmp/.X{world.x_display[1:]}-lock") as f:
                self.assertNotEqual(int(f.read().strip(" \n\0")), world.sway_pid)
        except FileNotFoundError:
            pass

    def fullscreen_client(self, world, argv, title):
        process = world.run(argv, stderr=subprocess.DEVNULL)
        world.wait_window(title=title)
        world.fullscreen(title)
        wait_until(lambda: world.wait_window(title=title).get("fullscreen_mode") == 1, 5, f"{title} full screen")
        return process

    def test_xwayland_serves_x11_clients_at_the_asked_size(self):
        for width, height in ((1920, 1080), (1024, 768)):
            with self.subTest(size=f"{width}x{height}"):
                world = self.start_world(width=width, height=height)
                xrandr = world.check_output(["xrandr"]).decode()
                self.assertRegex(xrandr, rf"XWAYLAND\d+ connected {width}x{height}\+0\+0")
                self.assertEqual({o[:8] for o in re.findall(r"^(\S+) connected", xrandr, re.M)}, {"XWAYLAND"})
                self.assertIn("xwayland-pointer", world.check_output(["xinput", "list"]).decode())
                # Root clients inside the world are let in too.
                info = world.check_output(["xdpyinfo"], as_user=False).decode()
                self.assertIn(f"dimensions:    {width}x{height} pixels", info)
                # Rootless: the root window holds no picture to read.
                with self.assertRaisesRegex(WorldError, "BadMatch"):
                    world.check_output(["xwd", "-root", "-silent"])
                shot_width, shot_height, rgb = world.screenshot()
                self.assertEqual((shot_width, shot_height, len(rgb)), (width, height, width * height * 3))

    def test_full_screen_x11_window_shows_in_screenshot(self):
        world = self.start_world()
        self.fullscreen_client(world, ["xlogo", "-title", "logo", "-bg", "#ff0000", "-fg", "#0000ff"], "logo")

        def painted():
            shot = world.screenshot()
            rgb = shot[2]
            pixels = [tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3 * 97)]
            red, blue = pixels.count(RED) / len(pixels), pixels.count(BLUE) / len(pixels)
            # xlogo paints its background before the logo: a shot may catch it in between.
            return (red, blue, shot) if red > 0.5 and blue > 0.05 else None

        red, blue, shot = wait_until(painted, 5, "the red and blue logo window on screen")
        self.assertAlmostEqual(red + blue, 1.0, delta=0.02)  # nothing else: no bar, no borders
        for corner in ((0, 0), (1919, 0), (0, 1079), (1919, 1079)):
            self.assertEqual(world.pixel(*corner, shot=shot), RED, corner)

    def test_vnc_pointer_and_keys_reach_the_x11_window(self):
        world = self.start_world()
        xev = EventLog(self, world, ["xev", "-name", "probe", "-event", "keyboard", "-event", "button"])
        world.wait_window(title="probe")
        world.fullscreen("probe")

        world.pointer_move(300, 200)
        wait_until(lambda: world.check_output(["xdotool", "getmouselocation"]).startswith(b"x:300 y:200 "), 5,
                   "XWayland's pointer at 300,200")
        cases = (
            (lambda: world.click(1), ("ButtonPress", 1)),
            (lambda: world.click(3), ("ButtonPress", 3)),
            (lambda: world.click(5), ("ButtonPress", 5)),  # wheel down
            (lambda: world.tap("a"), ("KeyPress", 0x61)),
            (lambda: world.tap("Shift_L", "A"), ("KeyPress", 0x41)),
            (lambda: world.tap("Return"), ("KeyPress", 0xff0d)),
        )
        for act, event in cases:
            with self.subTest(event=event):
                act()
                xev.wait_for(event)

    def test_raw_keys_reach_a_root_listener_only_while_an_x11_window_has_focus(self):
        # What a global hotkey built on XI2 raw events can count on under XWayland.
        world = self.start_world()
        raw = EventLog(self, world, ["xinput", "test-xi2", "--root"])
        EventLog(self, world, ["xev", "-name", "probe", "-event", "keyboard"])
        world.wait_window(title="probe")
        world.fullscreen("probe")

        raw.wait_listening(lambda: world.tap("a"), ("RawKeyPress", 38))  # while xev has the focus

        world.swaymsg("workspace 2")  # empty: no X11 surface has keyboard focus
        world.tap("c")  # keycode 54
        world.sync_input()
        world.swaymsg("workspace 1")
        world.tap("e")  # keycode 26
        raw.wait_for(("RawKeyPress", 26))
        self.assertNotIn(("RawKeyPress", 54), raw.events())

    def test_xtest_keys_reach_x11_clients_whatever_sway_focuses(self):
        world = self.start_world()
        raw = EventLog(self, world, ["xinput", "test-xi2", "--root"])
        xev = EventLog(self, world, ["xev", "-name", "probe", "-event", "keyboard"])
        world.wait_window(title="probe")
        world.fullscreen("probe")

        raw.wait_listening(lambda: world.check_output(["xdotool", "key", "b"]), ("RawKeyPress", 56))
        xev.wait_for(("KeyPress", 0x62))

        world.swaymsg("workspace 2")
        world.check_output(["xdotool", "key", "d"])
        raw.wait_for(("RawKeyPress", 40))


if __name__ == "__main__":
    unittest.main()
