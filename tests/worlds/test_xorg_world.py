"""Checks that the X world is what the end-to-end tests take it for: monitors that come and go, and an
emulated mouse whose device motion reaches the pointer through the real X input drivers.

Run as root (the world mounts in a private namespace): python3 -m unittest -v test_xorg_world
"""

import os
import time
import unittest

from xorg_world import XorgWorld

START = (1000, 500)

# Per driver: the properties only that driver sets, and (settings, start, expected end) after the
# mouse reports +100 units on X and -100 on Y in ten frames. The settings are complete each time so
# that the cases do not depend on their order.
FLAT = {"libinput Accel Profile Enabled": (0, 1), "libinput Accel Speed": (0,)}
NO_PROFILE = {"Device Accel Profile": (-1,), "Device Accel Constant Deceleration": (1.0,)}
DRIVERS = {
    "libinput": {
        "own": ("libinput Accel Speed", "libinput Accel Profile Enabled"),
        "cases": [
            (FLAT, START, (1100, 400)),
            ({**FLAT, "libinput Accel Speed": (-0.5,)}, START, (1050, 450)),
            # Across the edge between DUMMY0 and DUMMY1.
            (FLAT, (1900, 500), (2000, 400)),
        ],
    },
    "evdev": {
        "own": ("Device Accel Constant Deceleration", "Evdev Wheel Emulation"),
        "cases": [
            (NO_PROFILE, START, (1100, 400)),
            ({**NO_PROFILE, "Device Accel Constant Deceleration": (2.0,)}, START, (1050, 450)),
            (NO_PROFILE, (1900, 500), (2000, 400)),
        ],
    },
}


def eventually(predicate, timeout=3.0):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.02)
    return True


def lock_owner(number):
    try:
        with open(f"/tmp/.X{number}-lock", encoding="ascii") as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def group_of(pid):
    try:
        return os.getpgid(pid)
    except ProcessLookupError:
        return None


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


@unittest.skipUnless(os.geteuid() == 0, "the X world needs root for its mount namespace")
class MonitorsTest(unittest.TestCase):
    def test_monitors_come_and_go_and_stop_leaves_nothing(self):
        with XorgWorld(outputs=3, pointer=None) as world:
            pgid, number, directory = world.pid, world.display.lstrip(":"), world.dir
            self.assertEqual([(m["name"], m["x"], m["width"]) for m in world.monitors()],
                             [("DUMMY0", 0, 1920), ("DUMMY1", 1920, 1920), ("DUMMY2", 3840, 1920)])
            self.assertEqual(world.screen_size(), (5760, 1080))

            world.run(["xrandr", "--output", "DUMMY2", "--off"])
            listing = world.run(["xrandr", "--listmonitors"]).stdout
            self.assertIn("Monitors: 2", listing)
            self.assertNotIn("DUMMY2", listing)
            self.assertEqual(world.screen_size(), (3840, 1080))

            world.output("DUMMY2")
            self.assertEqual([(m["name"], m["x"]) for m in world.monitors()],
                             [("DUMMY0", 0), ("DUMMY1", 1920), ("DUMMY2", 3840)])
        self.assertFalse(group_alive(pgid), "a process of the world outlived stop()")
        # Another server on this machine may take the freed display number at once; only a lock of
        # ours would be a leftover.
        owner = lock_owner(number)
        self.assertTrue(owner is None or group_of(owner) not in (None, pgid), f"a stale lock for :{number} is left")
        if owner is None:
            self.assertFalse(os.path.exists(f"/tmp/.X11-unix/X{number}"))
        self.assertFalse(os.path.exists(directory))


@unittest.skipUnless(os.geteuid() == 0, "the X world needs root for its mount namespace")
class EmulatedMouseTest(unittest.TestCase):
    def check_driver(self, driver):
        expected = DRIVERS[driver]
        with XorgWorld(outputs=2, pointer=driver) as world:
            listing = world.run(["xinput", "list"]).stdout
            self.assertIn(world.mouse_name, listing)
            props = world.pointer_props()
            for name in expected["own"]:
                self.assertIn(name, props)
            other = "evdev" if driver == "libinput" else "libinput"
            self.assertFalse(set(DRIVERS[other]["own"]) & set(props), f"{other} properties on a {driver} mouse")

            # Whatever the default acceleration makes of it, device motion moves the pointer.
            world.warp_pointer(*START)
            x, y = world.move_pointer_device(100, -100, steps=10)
            self.assertGreater(x, START[0])
            self.assertLess(y, START[1])

            for settings, start, end in expected["cases"]:
                with self.subTest(settings=settings, start=start):
                    for name, values in settings.items():
                        world.set_pointer_prop(name, *values)
                    world.warp_pointer(*start)
                    position = world.move_pointer_device(100, -100, steps=10)
                    self.assertAlmostEqual(position[0], end[0], delta=1)
                    self.assertAlmostEqual(position[1], end[1], delta=1)

            device = str(world.pointer_device_id)
            for button in (1, 2, 3):
                with self.subTest(button=button):
                    for down in (True, False):
                        world.button(button, down)
                        state = f"button[{button}]={'down' if down else 'up'}"
                        self.assertTrue(eventually(lambda: state in world.run(["xinput", "query-state", device]).stdout),
                                        f"xinput query-state never showed {state}")

    def test_libinput(self):
        self.check_driver("libinput")

    def test_evdev(self):
        self.check_driver("evdev")


if __name__ == "__main__":
    unittest.main()
