"""A real Xorg server (dummy video driver) with RandR monitors that come and go and an emulated USB
mouse that the real xf86-input-libinput or xf86-input-evdev driver reads, for end-to-end tests.

    with XorgWorld(outputs=3, pointer="libinput") as world:
        subprocess.run(["xrandr", "--listmonitors"], env=world.env())
        world.set_pointer_prop("libinput Accel Profile Enabled", 0, 1)  # flat: a unit is a pixel
        world.warp_pointer(1000, 500)
        world.move_pointer_device(100, 0, steps=10)   # REL_X frames as the mouse sends them -> (1100, 500)
        world.button(1, True); world.button(1, False)
        world.output("DUMMY2", on=False)              # unplug the third monitor

How it is put together, and why:
- Xorg runs in a private mount namespace (unshare -m). There a tmpfs over /run carries the udev
  database entry that libudev wants before it calls the device initialised, and tmpfs mounts over the
  xorg.conf.d directories keep the machine's InputClass sections (which would pick the driver) out;
  nothing of the machine's /run is touched. /tmp and the network namespace are shared, so the
  server's sockets (/tmp/.X11-unix/XN and the abstract one) are reached by any client outside.
- umockdev-run gives Xorg an emulated sysfs, udev and /dev/input node for the mouse, which
  config/udev picks up at start like a plugged-in device.
- The node is a pty this process holds the master of: writing struct input_event records there is
  the mouse moving. A small preload of ours (emulated_mouse_preload.c, compiled at run time with cc)
  answers the evdev ioctls and fixes fstat() on that pty, which umockdev 0.17 does not.

Debian packages: xserver-xorg-core xserver-xorg-video-dummy xserver-xorg-input-libinput
xserver-xorg-input-evdev umockdev x11-xserver-utils xinput libx11-6 util-linux gcc libc6-dev.

Environment:
  XORG_WORLD_KEEP=1   keep the world's directory (configuration, Xorg log) after stop
"""

import contextlib
import ctypes
import ctypes.util
import fcntl
import hashlib
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
PRELOAD_SOURCE = os.path.join(HERE, "emulated_mouse_preload.c")

MOUSE_NAME = "Test World Mouse"
MOUSE_BUS, MOUSE_VENDOR, MOUSE_PRODUCT, MOUSE_VERSION = 0x03, 0x1209, 0x4C54, 0x0001
EVENT_NODE = "input/event7"
EVENT_MAJOR, EVENT_MINOR = 13, 71

MODE = "1920x1080"
MODELINE = '"1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync'
# The framebuffer at start: room for three 1920x1080 monitors side by side. RandR grows and shrinks
# the screen from there as outputs come and go.
VIRTUAL = (5760, 1080)

# linux/input-event-codes.h
EV_SYN, EV_KEY, EV_REL = 0x00, 0x01, 0x02
SYN_REPORT = 0
REL_X, REL_Y, REL_WHEEL = 0x00, 0x01, 0x08
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 0x110, 0x111, 0x112
# X button numbers to evdev codes; 4 and 5 are the wheel, see wheel().
X_BUTTONS = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}

INPUT_EVENT = struct.Struct("@qqHHi")  # struct input_event where time_t and long are 64 bits

DIR_PREFIX = "xorg-world-"
_XORG_ERROR = re.compile(r"^\[\s*[\d.]+\] \(EE\)")

START_TIMEOUT = 20.0
STOP_TIMEOUT = 10.0
CLIENT_TIMEOUT = 10.0

DRIVERS = ("libinput", "evdev")


class XorgWorldError(RuntimeError):
    """Something of the world failed; the message names it and carries the end of Xorg's log."""


def _xorg_binary():
    # /usr/bin/Xorg is a wrapper script; the server itself lives here on Debian.
    for path in ("/usr/lib/xorg/Xorg", shutil.which("Xorg")):
        if path and os.access(path, os.X_OK):
            return path
    return None


def _require_tools(pointer):
    needed = {
        "unshare": "util-linux",
        "setpriv": "util-linux",
        "xrandr": "x11-xserver-utils",
        "xinput": "xinput",
    }
    if pointer:
        needed.update({"umockdev-run": "umockdev", "cc": "gcc"})
    missing = [f"{tool} (package {package})" for tool, package in needed.items() if not shutil.which(tool)]
    if not _xorg_binary():
        missing.append("Xorg (package xserver-xorg-core)")
    for module, package in (("drivers/dummy_drv.so", "xserver-xorg-video-dummy"),
                            ("input/libinput_drv.so", "xserver-xorg-input-libinput"),
                            ("input/evdev_drv.so", "xserver-xorg-input-evdev")):
        wanted = module.startswith("drivers/") or module == f"input/{pointer}_drv.so"
        if wanted and not os.path.exists(os.path.join("/usr/lib/xorg/modules", module)):
            missing.append(f"{module} (package {package})")
    if missing:
        raise XorgWorldError("the X world needs " + ", ".join(missing))


def _cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    path = os.path.join(base, "lentora-test-worlds")
    try:
        os.makedirs(path, exist_ok=True)
        return path
    except OSError:
        path = os.path.join(tempfile.gettempdir(), f"lentora-test-worlds-{os.getuid()}")
        os.makedirs(path, exist_ok=True)
        return path


def compile_preload():
    """Builds the preload once per source and device identity; returns the path of the .so."""
    defines = [f'-DMOUSE_NAME="{MOUSE_NAME}"', f"-DMOUSE_BUS={MOUSE_BUS}", f"-DMOUSE_VENDOR={MOUSE_VENDOR}",
               f"-DMOUSE_PRODUCT={MOUSE_PRODUCT}", f"-DMOUSE_VERSION={MOUSE_VERSION}",
               f"-DMOUSE_MAJOR={EVENT_MAJOR}"]
    with open(PRELOAD_SOURCE, "rb") as source:
        key = hashlib.sha256(source.read() + " ".join(defines).encode()).hexdigest()[:16]
    target = os.path.join(_cache_dir(), f"emulated_mouse_preload-{key}.so")
    if os.path.exists(target):
        return target
    # Built under a private name and renamed, so that parallel worlds never load half a file.
    partial = f"{target}.{os.getpid()}.tmp"
    result = subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-Wall", "-o", partial, PRELOAD_SOURCE, "-ldl",
                             *defines], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        with contextlib.suppress(OSError):
            os.unlink(partial)
        raise XorgWorldError(f"compiling {PRELOAD_SOURCE} failed:\n{result.stderr}")
    os.replace(partial, target)
    return target


def _umockdev_description():
    event = f"/devices/virtual/input/input7/{os.path.basename(EVENT_NODE)}"
    product = f"{MOUSE_BUS:x}/{MOUSE_VENDOR:x}/{MOUSE_PRODUCT:x}/{MOUSE_VERSION:x}"
    return f"""P: {event}
N: {EVENT_NODE}
E: DEVNAME=/dev/{EVENT_NODE}
E: ID_INPUT=1
E: ID_INPUT_MOUSE=1
E: ID_BUS=usb
E: MAJOR={EVENT_MAJOR}
E: MINOR={EVENT_MINOR}
E: SUBSYSTEM=input
E: TAGS=:seat:
A: dev={EVENT_MAJOR}:{EVENT_MINOR}

P: /devices/virtual/input/input7
E: EV=7
E: KEY=70000 0 0 0 0
E: REL=103
E: ID_INPUT=1
E: ID_INPUT_MOUSE=1
E: NAME="{MOUSE_NAME}"
E: PRODUCT={product}
E: PROP=0
E: SUBSYSTEM=input
A: name={MOUSE_NAME}
A: phys=lentora-test-world/input0
A: properties=0
A: capabilities/ev=7
A: capabilities/key=70000 0 0 0 0
A: capabilities/rel=103
A: capabilities/abs=0
A: id/bustype={MOUSE_BUS:04x}
A: id/vendor={MOUSE_VENDOR:04x}
A: id/product={MOUSE_PRODUCT:04x}
A: id/version={MOUSE_VERSION:04x}
"""


# libudev calls a device initialised only when udevd's database has an entry for it.
UDEV_DB_ENTRY = """I:1000000
E:ID_INPUT=1
E:ID_INPUT_MOUSE=1
E:ID_BUS=usb
G:seat
Q:seat
V:1
"""

# Runs as root in the fresh mount namespace; ends up as umockdev-run (or Xorg) with this pid.
INNER_SCRIPT = r"""set -eu
ulimit -c 0
mount -t tmpfs -o mode=0755 xorg-world-run /run
mkdir -p /run/udev/data /run/lock /run/shm /run/user
chmod 1777 /run/lock /run/shm
cp "$WORLD_DIR/udev-db" "/run/udev/data/c$EVENT_MAJMIN"
for dir in /usr/share/X11/xorg.conf.d /etc/X11/xorg.conf.d; do
  if [ -d "$dir" ]; then mount -t tmpfs -o mode=0755 xorg-world-conf "$dir"; fi
done
if [ -n "$WORLD_PTY" ]; then
  exec umockdev-run -d "$WORLD_DIR/mouse.umockdev" -- sh "$WORLD_DIR/start-x.sh"
fi
exec sh "$WORLD_DIR/start-x.sh"
"""

# Runs inside the umockdev testbed: points the emulated node at our pty, then becomes Xorg.
START_X_SCRIPT = r"""set -eu
if [ -n "$WORLD_PTY" ]; then
  ln -sfn "$WORLD_PTY" "$UMOCKDEV_DIR/dev/$EVENT_NODE"
  mkdir -p "$UMOCKDEV_DIR/dev/.ptymap"
  ln -sfn "$EVENT_MAJMIN" "$UMOCKDEV_DIR/dev/.ptymap/$(printf %s "$WORLD_PTY" | tr / _)"
  export LD_PRELOAD="$WORLD_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
fi
exec "$XORG" -displayfd 3 -config "$WORLD_DIR/xorg.conf" -logfile "$WORLD_DIR/Xorg.log" \
  -noreset -nolisten tcp -keeptty -sharevts -novtswitch 3>"$WORLD_DIR/displayfd"
"""


def _xorg_conf(pointer):
    if pointer:
        input_class = f"""
Section "InputClass"
    Identifier "world pointer"
    MatchIsPointer "on"
    MatchDevicePath "/dev/input/event*"
    Driver "{pointer}"
EndSection
"""
    else:
        input_class = ""
    return f"""# Written by xorg_world.py.
Section "ServerFlags"
    Option "AutoAddDevices" "{'on' if pointer else 'off'}"
    Option "AutoEnableDevices" "on"
    Option "AutoAddGPU" "off"
    Option "DontVTSwitch" "on"
    Option "BlankTime" "0"
    Option "StandbyTime" "0"
    Option "SuspendTime" "0"
    Option "OffTime" "0"
EndSection
{input_class}
Section "Device"
    Identifier "world dummy"
    Driver "dummy"
    VideoRam 131072
EndSection

Section "Monitor"
    Identifier "world monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline {MODELINE}
EndSection

Section "Screen"
    Identifier "world screen"
    Device "world dummy"
    Monitor "world monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "{MODE}"
        Virtual {VIRTUAL[0]} {VIRTUAL[1]}
    EndSubSection
EndSection
"""


class _Xlib:
    """The few Xlib calls the world needs, through ctypes (the standard library has no X client)."""

    _lib = None

    @classmethod
    def lib(cls):
        if cls._lib is None:
            name = ctypes.util.find_library("X11") or "libX11.so.6"
            lib = ctypes.CDLL(name)
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            lib.XDefaultRootWindow.restype = ctypes.c_ulong
            lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
            lib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
            lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            cls._lib = lib
        return cls._lib

    @classmethod
    @contextlib.contextmanager
    def connection(cls, display):
        lib = cls.lib()
        dpy = lib.XOpenDisplay(display.encode())
        if not dpy:
            raise XorgWorldError(f"cannot open X display {display}")
        try:
            yield lib, dpy
        finally:
            lib.XCloseDisplay(dpy)


class XorgWorld:
    """Xorg with `outputs` dummy monitors (1920x1080, side by side from DUMMY0) and, unless pointer is
    None, an emulated mouse handled by the named X input driver ("libinput" or "evdev").

    Start and stop it in one thread: the server gets SIGTERM when the thread that started it ends."""

    mouse_name = MOUSE_NAME

    def __init__(self, outputs=1, pointer="libinput", start_timeout=START_TIMEOUT):
        if not 1 <= outputs <= 16:
            raise ValueError("the dummy driver has 16 outputs, DUMMY0 to DUMMY15")
        if pointer is not None and pointer not in DRIVERS:
            raise ValueError(f"pointer must be one of {DRIVERS} or None")
        self.outputs = outputs
        self.pointer = pointer
        self.start_timeout = start_timeout
        self.display = None
        self.dir = None
        self._process = None
        self._console = None
        self._master = None
        self._slave = None
        self._device_id = None
        self._write_lock = threading.Lock()

    # --- life cycle ---------------------------------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        if self._process is not None:
            raise XorgWorldError("this world is already running")
        _require_tools(self.pointer)
        preload = compile_preload() if self.pointer else ""
        _sweep_stale_dirs()
        self.dir = tempfile.mkdtemp(prefix=DIR_PREFIX)
        with open(os.path.join(self.dir, "owner"), "w", encoding="ascii") as f:
            f.write(_process_identity(os.getpid()))
        try:
            self._launch(preload)
            self._wait_display()
            if self.pointer:
                self._wait_mouse()
            self._arrange_outputs()
        except BaseException:
            self.stop()
            raise
        return self

    def _launch(self, preload):
        pty_name = ""
        if self.pointer:
            self._master, self._slave = os.openpty()
            _make_raw(self._slave)
            pty_name = os.ttyname(self._slave)
        files = {
            "xorg.conf": _xorg_conf(self.pointer),
            "mouse.umockdev": _umockdev_description(),
            "udev-db": UDEV_DB_ENTRY,
            "inner.sh": INNER_SCRIPT,
            "start-x.sh": START_X_SCRIPT,
        }
        for name, text in files.items():
            with open(os.path.join(self.dir, name), "w", encoding="utf-8") as out:
                out.write(text)
        env = {
            "PATH": os.environ.get("PATH", "/usr/sbin:/usr/bin:/sbin:/bin"),
            "HOME": self.dir,
            "TMPDIR": self.dir,  # umockdev-run's testbed goes here and is removed with the world
            "LANG": "C.UTF-8",
            "WORLD_DIR": self.dir,
            "WORLD_PTY": pty_name,
            "WORLD_PRELOAD": preload,
            "EVENT_NODE": EVENT_NODE,
            "EVENT_MAJMIN": f"{EVENT_MAJOR}:{EVENT_MINOR}",
            "XORG": _xorg_binary(),
        }
        self._console = open(os.path.join(self.dir, "console.log"), "wb")
        # --pdeathsig: should the test process die without stop(), the server goes with it (the
        # signal comes when the thread that started the world ends).
        self._process = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "unshare", "--mount", "--propagation", "private",
             "sh", os.path.join(self.dir, "inner.sh")],
            env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=self._console,
            stderr=subprocess.STDOUT, start_new_session=True)

    def _wait_display(self):
        path = os.path.join(self.dir, "displayfd")
        deadline = time.monotonic() + self.start_timeout
        while True:
            with contextlib.suppress(FileNotFoundError):
                with open(path, encoding="ascii") as f:
                    text = f.read()
                if text.endswith("\n"):
                    self.display = ":" + text.strip()
                    return
            if self._process.poll() is not None:
                self._fail(f"Xorg exited with status {self._process.returncode} before it was ready")
            if time.monotonic() >= deadline:
                self._fail(f"Xorg did not report a display within {self.start_timeout:.0f} s")
            time.sleep(0.05)

    def _wait_mouse(self):
        deadline = time.monotonic() + self.start_timeout
        while True:
            result = self.run(["xinput", "list", "--id-only", MOUSE_NAME], check=False)
            if result.returncode == 0 and result.stdout.strip().isdigit():
                self._device_id = int(result.stdout.strip())
                break
            if self._process.poll() is not None:
                self._fail("Xorg exited while waiting for the emulated mouse")
            if f'PreInit returned 2 for "{MOUSE_NAME}"' in self._xorg_log():
                self._fail(f"the {self.pointer} driver refused the emulated mouse")
            if time.monotonic() >= deadline:
                self._fail(f"the emulated mouse did not appear in `xinput list` ({self.pointer} driver)")
            time.sleep(0.05)
        driver = self.pointer_driver()
        if driver != self.pointer:
            self._fail(f"the emulated mouse was taken by the {driver} driver, not {self.pointer}")

    def _arrange_outputs(self):
        self.xrandr("--output", "DUMMY0", "--mode", MODE, "--pos", "0x0", "--primary")
        for index in range(1, self.outputs):
            self.output(f"DUMMY{index}", right_of=f"DUMMY{index - 1}")
        found = len(self.monitors())
        if found != self.outputs:
            self._fail(f"expected {self.outputs} monitors after arranging them, xrandr lists {found}")

    def stop(self, timeout=STOP_TIMEOUT):
        """Ends Xorg and everything started with it; safe to call more than once."""
        process, self._process = self._process, None
        if process is not None:
            group = process.pid
            if process.poll() is None:
                # umockdev-run passes SIGTERM on to Xorg, waits for it and removes its testbed.
                with contextlib.suppress(ProcessLookupError):
                    process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=timeout)
                except subprocess.TimeoutExpired:
                    pass
            deadline = time.monotonic() + timeout / 2
            while _group_alive(group) and time.monotonic() < deadline:
                time.sleep(0.02)
            if _group_alive(group):
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(group, signal.SIGKILL)
                deadline = time.monotonic() + timeout / 2
                while _group_alive(group) and time.monotonic() < deadline:
                    time.sleep(0.02)
            with contextlib.suppress(subprocess.TimeoutExpired):
                process.wait(timeout=1)
            self._remove_stale_server_files()
        for fd_name in ("_master", "_slave"):
            fd = getattr(self, fd_name)
            if fd is not None:
                with contextlib.suppress(OSError):
                    os.close(fd)
                setattr(self, fd_name, None)
        if self._console is not None:
            self._console.close()
            self._console = None
        if self.dir is not None:
            if os.environ.get("XORG_WORLD_KEEP") == "1":
                print(f"xorg_world: kept {self.dir}")
            else:
                shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None
        self._device_id = None
        self.display = None

    def _remove_stale_server_files(self):
        # A server that had to be killed leaves its lock and socket; a lock naming a dead pid is stale.
        if not self.display:
            return
        number = self.display.lstrip(":")
        lock = f"/tmp/.X{number}-lock"
        try:
            with open(lock, encoding="ascii") as f:
                owner = int(f.read().strip() or 0)
        except (OSError, ValueError):
            return
        if owner and not _pid_alive(owner):
            for path in (lock, f"/tmp/.X11-unix/X{number}"):
                with contextlib.suppress(OSError):
                    os.unlink(path)

    @property
    def pid(self):
        """The launcher's pid, which is also the process group of everything the world runs."""
        return self._process.pid if self._process else None

    @property
    def running(self):
        return self._process is not None and self._process.poll() is None

    def log_tail(self, lines=30):
        """Xorg's errors and the end of its log (and of the launcher's output), for error messages."""
        parts = []
        if self.dir:
            for name, count in (("Xorg.log", lines), ("console.log", 10)):
                with contextlib.suppress(OSError):
                    with open(os.path.join(self.dir, name), encoding="utf-8", errors="replace") as f:
                        text = f.read().splitlines()
                    # dbus is absent on purpose; its complaint is no clue.
                    errors = [line for line in text if _XORG_ERROR.match(line) and "dbus-core" not in line]
                    if errors and name == "Xorg.log":
                        parts.append(f"--- errors in {name}\n" + "\n".join(errors[-10:]))
                    if text:
                        parts.append(f"--- {name} (last {min(count, len(text))} lines)\n" + "\n".join(text[-count:]))
        return "\n".join(parts) or "(no log)"

    def _xorg_log(self):
        with contextlib.suppress(OSError):
            with open(os.path.join(self.dir, "Xorg.log"), encoding="utf-8", errors="replace") as f:
                return f.read()
        return ""

    def _fail(self, what, with_log=True):
        raise XorgWorldError(f"{what}\n{self.log_tail()}" if with_log else what)

    # --- X clients ----------------------------------------------------------------------------------

    def env(self, base_env=None):
        """An environment for X clients of this world: base_env (default os.environ) with DISPLAY set.
        The server runs without access control, so no XAUTHORITY is needed; a foreign one is dropped."""
        env = dict(os.environ if base_env is None else base_env)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        return env

    def run(self, argv, check=True, timeout=CLIENT_TIMEOUT, **kwargs):
        """Runs an X client against this world and returns its CompletedProcess (text output)."""
        kwargs.setdefault("capture_output", True)
        kwargs.setdefault("text", True)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        try:
            result = subprocess.run(argv, env=self.env(kwargs.pop("env", None)), timeout=timeout, **kwargs)
        except subprocess.TimeoutExpired:
            self._fail(f"{' '.join(argv)} did not finish within {timeout:.0f} s")
        if check and result.returncode != 0:
            # While the server runs, its log says nothing about a client's mistake.
            self._fail(f"{' '.join(argv)} failed with status {result.returncode}: {result.stderr.strip()}",
                       with_log=not self.running)
        return result

    # --- monitors -----------------------------------------------------------------------------------

    def xrandr(self, *args, check=True):
        return self.run(["xrandr", *args], check=check)

    def output(self, name, on=True, right_of=None, mode=MODE, pos=None):
        """Plugs (on=True) or unplugs a dummy output, as a RandR change like a real hotplug makes.
        A new output goes right of `right_of` (default: the right-most active one) unless pos="XxY";
        xrandr grows the screen for it."""
        if not on:
            self.xrandr("--output", name, "--off")
            return
        modes = self.run(["xrandr", "--query"]).stdout
        if not _output_has_mode(modes, name, mode):
            self.xrandr("--addmode", name, mode)
        placement = ["--pos", pos] if pos else ["--right-of", right_of or self._rightmost(exclude=name)]
        self.xrandr("--output", name, "--mode", mode, *placement)

    def _rightmost(self, exclude):
        monitors = [m for m in self.monitors() if m["name"] != exclude]
        if not monitors:
            raise XorgWorldError("no active monitor to place the new one beside; pass pos=")
        return max(monitors, key=lambda m: m["x"] + m["width"])["name"]

    def monitors(self):
        """The active monitors from `xrandr --listmonitors`: dicts of name, x, y, width, height."""
        text = self.xrandr("--listmonitors").stdout
        found = []
        for match in re.finditer(r"^\s*\d+:\s+\S+\s+(\d+)/\d+x(\d+)/\d+\+(-?\d+)\+(-?\d+)\s+(\S+)\s*$", text, re.M):
            width, height, x, y, name = match.groups()
            found.append({"name": name, "x": int(x), "y": int(y), "width": int(width), "height": int(height)})
        return found

    def screen_size(self):
        text = self.xrandr("--query").stdout
        match = re.search(r"current (\d+) x (\d+)", text)
        return int(match.group(1)), int(match.group(2))

    # --- the emulated mouse -------------------------------------------------------------------------

    @property
    def pointer_device_id(self):
        """The XInput id of the emulated mouse."""
        self._need_mouse()
        return self._device_id

    def pointer_props(self):
        """The emulated mouse's XInput properties: {name: [values as text]}."""
        text = self.run(["xinput", "list-props", str(self.pointer_device_id)]).stdout
        props = {}
        for match in re.finditer(r"^\s+(.+?) \(\d+\):\s*(.*)$", text, re.M):
            props[match.group(1)] = [v.strip() for v in match.group(2).split(",")] if match.group(2) else []
        return props

    def set_pointer_prop(self, name, *values):
        self.run(["xinput", "set-prop", str(self.pointer_device_id), name, *map(str, values)])

    def pointer_driver(self):
        """"libinput" or "evdev", from the properties only the respective driver sets."""
        props = self.run(["xinput", "list-props", str(self._device_id)]).stdout
        if "libinput Accel Speed" in props:
            return "libinput"
        if "Evdev Axis Inversion" in props or "Evdev Wheel Emulation" in props:
            return "evdev"
        return None

    def _need_mouse(self):
        if self.pointer is None:
            raise XorgWorldError("this world has no emulated mouse (pointer=None)")
        if self._process is None:
            raise XorgWorldError("the world is not running")

    def _send(self, events):
        """Writes one frame of (type, code, value) records and its SYN_REPORT, stamped with
        CLOCK_MONOTONIC: libinput asks for that clock (EVIOCSCLOCKID) and measures speed with it."""
        self._need_mouse()
        now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        sec, usec = divmod(now // 1000, 1_000_000)
        data = b"".join(INPUT_EVENT.pack(sec, usec, t, c, v) for t, c, v in [*events, (EV_SYN, SYN_REPORT, 0)])
        with self._write_lock:
            view = memoryview(data)
            deadline = time.monotonic() + 2.0
            while view:
                _, ready, _ = select.select([], [self._master], [], max(deadline - time.monotonic(), 0))
                if not ready:
                    self._fail("the X server stopped reading the emulated mouse")
                view = view[os.write(self._master, view):]

    def move_pointer_device(self, dx, dy, steps=1, interval=0.008, settle=True):
        """Relative motion as the mouse reports it: dx, dy device units split over `steps` frames
        `interval` seconds apart. With settle, waits until the pointer stops and returns its position."""
        before = self.pointer_position() if settle else None
        sent_x = sent_y = 0
        for step in range(1, steps + 1):
            x, y = dx * step // steps - sent_x, dy * step // steps - sent_y
            sent_x, sent_y = sent_x + x, sent_y + y
            events = [(EV_REL, REL_X, x)] if x else []
            events += [(EV_REL, REL_Y, y)] if y else []
            if events:
                self._send(events)
            if step < steps:
                time.sleep(interval)
        if settle:
            return self.wait_pointer_settled(changed_from=before if (dx or dy) else None)
        return None

    def wait_input_read(self, timeout=3.0):
        """Waits until the server has read every event written to the emulated mouse so far."""
        deadline = time.monotonic() + timeout
        while self._slave is not None and _unread_bytes(self._slave):
            if time.monotonic() >= deadline:
                self._fail(f"the X server did not read the emulated mouse's events within {timeout:.1f} s")
            time.sleep(0.005)

    def button(self, n, down):
        """Presses (down=True) or releases X button n: 1 left, 2 middle, 3 right."""
        if n not in X_BUTTONS:
            raise ValueError("the emulated mouse has buttons 1, 2 and 3; use wheel() for 4 and 5")
        self._send([(EV_KEY, X_BUTTONS[n], 1 if down else 0)])

    def click(self, n=1):
        self.button(n, True)
        time.sleep(0.02)
        self.button(n, False)

    def wheel(self, clicks):
        """Turns the wheel: positive is away from the user (X button 4), negative toward (button 5)."""
        for _ in range(abs(clicks)):
            self._send([(EV_REL, REL_WHEEL, 1 if clicks > 0 else -1)])
            time.sleep(0.01)

    # --- the pointer as X sees it -------------------------------------------------------------------

    def pointer_position(self):
        """The core pointer's root coordinates (x, y)."""
        with _Xlib.connection(self.display) as (lib, dpy):
            root = lib.XDefaultRootWindow(dpy)
            root_ret, child = ctypes.c_ulong(), ctypes.c_ulong()
            rx, ry, wx, wy, mask = (ctypes.c_int() for _ in range(5))
            lib.XQueryPointer(dpy, root, ctypes.byref(root_ret), ctypes.byref(child), ctypes.byref(rx),
                              ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
            return rx.value, ry.value

    def warp_pointer(self, x, y):
        """Puts the pointer at root (x, y), as a client can; not device motion."""
        with _Xlib.connection(self.display) as (lib, dpy):
            lib.XWarpPointer(dpy, 0, lib.XDefaultRootWindow(dpy), 0, 0, 0, 0, int(x), int(y))
            lib.XSync(dpy, 0)
        return self.wait_pointer_settled()

    def wait_pointer_settled(self, changed_from=None, quiet=0.1, timeout=3.0):
        """Waits until the server has read every event written so far and the pointer has then stayed
        put for `quiet` seconds; returns the position. Given changed_from, a position that has not
        left it yet is not taken as settled before `timeout` (the pointer may be held at an edge)."""
        deadline = time.monotonic() + timeout
        self.wait_input_read(timeout)
        last, since = self.pointer_position(), time.monotonic()
        while True:
            time.sleep(0.01)
            now = self.pointer_position()
            if now != last:
                last, since = now, time.monotonic()
                continue
            left = changed_from is None or now != tuple(changed_from)
            if (left and time.monotonic() - since >= quiet) or time.monotonic() >= deadline:
                return now


def _output_has_mode(query, name, mode):
    block = re.search(rf"^{re.escape(name)} .*?(?=^\S|\Z)", query, re.M | re.S)
    return bool(block and re.search(rf"^\s+{re.escape(mode)}\s", block.group(0), re.M))


def _group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _pid_alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def _make_raw(fd):
    # The bytes are input_event records: no line discipline may translate, drop or echo any of them.
    attrs = termios.tcgetattr(fd)
    attrs[0] &= ~(termios.IGNBRK | termios.BRKINT | termios.PARMRK | termios.ISTRIP | termios.INLCR
                  | termios.IGNCR | termios.ICRNL | termios.IXON | termios.IXOFF | termios.INPCK)
    attrs[1] &= ~termios.OPOST
    attrs[2] = (attrs[2] & ~(termios.CSIZE | termios.PARENB)) | termios.CS8
    attrs[3] &= ~(termios.ECHO | termios.ECHONL | termios.ICANON | termios.ISIG | termios.IEXTEN)
    attrs[6][termios.VMIN] = 1
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def _unread_bytes(slave):
    """Bytes written to the mouse that the server has not read yet."""
    return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]


def _process_identity(pid):
    """pid and start time, which together never name another process."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return f"{pid} {fields[19]}"
    except (OSError, IndexError):
        return ""


def _sweep_stale_dirs():
    # A test process killed outright cannot remove its world's directory; the next world does.
    base = tempfile.gettempdir()
    for name in os.listdir(base):
        if not name.startswith(DIR_PREFIX):
            continue
        path = os.path.join(base, name)
        try:
            with open(os.path.join(path, "owner"), encoding="ascii") as f:
                owner = f.read().strip()
        except OSError:
            continue
        if owner and _process_identity(int(owner.split()[0])) != owner:
            shutil.rmtree(path, ignore_errors=True)
