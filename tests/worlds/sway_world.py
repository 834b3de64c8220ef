"""A Wayland desktop for end-to-end tests of X11 programs: headless sway with XWayland.

Everything runs in a private mount and network namespace as an unprivileged uid (sway refuses root). The
namespace gives XWayland its own /tmp/.X11-unix and abstract socket space, so its :N never clashes with
other X servers on the machine. The headless seat has no input devices of its own: wayvnc's virtual
pointer and keyboard stand in, driven by the small RFB client below over a unix socket, so no traffic
leaves the machine or even the namespace.

    with SwayWorld(width=1920, height=1080) as world:
        logo = world.run(["xlogo", "-title", "logo"])
        world.wait_window(title="logo")
        world.swaymsg('[title="^logo$"] fullscreen enable')
        world.pointer_move(100, 100)
        world.click()
        world.tap("Control_L", "a")
        width, height, rgb = world.screenshot()

Needs root and the Debian packages sway, xwayland, grim, wayvnc and x11-xserver-utils (xhost); util-linux
provides unshare, nsenter, setpriv and prlimit.
"""

import glob
import json
import os
import pwd
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

START_TIMEOUT = 30.0
STOP_TIMEOUT = 10.0
COMMAND_TIMEOUT = 15.0

# nobody/nogroup on Debian: a uid no other process of the tests runs as.
DEFAULT_UID = 65534
DEFAULT_GID = 65534

PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


class WorldError(RuntimeError):
    """Something in the world failed to start or answer; the message names it and carries the logs' tails."""


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something truthy; raises TimeoutError naming what was awaited."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


# Runs as root inside the fresh namespaces and holds them open. It sweeps every process of its network
# namespace when asked to (SIGTERM) or when its stdin closes. The latter also happens when the test
# process dies without stopping the world; then it removes the world's files and stale X lock too.
_HOLDER = r"""
import fcntl, glob, os, re, shutil, signal, socket, struct, subprocess, sys, time
root, uid = sys.argv[1], int(sys.argv[2])
subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777,size=1m,nosuid,nodev", "tmpfs", "/tmp/.X11-unix"],
               check=True)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack("16sH22x", fcntl.ioctl(s, 0x8913, struct.pack("16sH22x", b"lo", 0)))[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sH22x", b"lo", flags | 1))
s.close()
me = os.getpid()
ns = os.readlink("/proc/self/ns/net")

def sweep_processes():
    for _ in range(20):
        found = False
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == me:
                continue
            try:
                if os.readlink(f"/proc/{name}/ns/net") == ns:
                    os.kill(int(name), signal.SIGKILL)
                    found = True
            except OSError:
                pass
        if not found:
            break
        time.sleep(0.05)

def sweep(*_):
    sweep_processes()
    os._exit(0)

def orphaned(*_):
    sweep_processes()
    shutil.rmtree(root, ignore_errors=True)
    for lock in glob.glob("/tmp/.X*-lock"):
        try:
            if os.stat(lock).st_uid == uid:
                with open(lock) as f:
                    pid = int(re.search(r"\d+", f.read()).group())
                for _ in range(40):  # a killed sway may take a moment to die; a zombie holds no lock
                    try:
                        with open(f"/proc/{pid}/stat") as f:
                            dead = f.read().rsplit(")", 1)[1].split()[0] in "ZX"
                    except (OSError, IndexError):
                        dead = True
                    if dead:
                        os.unlink(lock)
                        break
                    time.sleep(0.05)
        except (OSError, AttributeError):
            pass
    os._exit(0)

signal.signal(signal.SIGTERM, sweep)
sys.stdout.write("ready\n")
sys.stdout.flush()
while sys.stdin.buffer.read(4096):
    pass
if os.path.exists(os.path.join(root, "stopping")):
    sweep()
orphaned()
"""


def _end(process, timeout, sig=signal.SIGTERM):
    """Stops one of our own children: sig, a bounded wait, then SIGKILL. Returns its exit status."""
    if process.poll() is None:
        try:
            process.send_signal(sig)
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def _tail(path, lines=30):
    try:
        with open(path, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 16384))
            text = f.read().decode("utf-8", "replace")
    except OSError as e:
        return f"({path}: {e})"
    return "\n".join(text.splitlines()[-lines:]) or "(empty)"


def parse_ppm(data):
    """(width, height, RGB bytes) of a binary PPM (P6, maxval 255), as grim writes it."""
    tokens = []
    pos = 0
    while len(tokens) < 4:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        if start == pos:
            raise ValueError("truncated PPM header")
        tokens.append(data[start:pos])
    if tokens[0] != b"P6" or tokens[3] != b"255":
        raise ValueError(f"not an 8-bit P6 PPM: {b' '.join(tokens)!r}")
    width, height = int(tokens[1]), int(tokens[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError(f"PPM of {width}x{height} holds {len(pixels)} bytes of pixels")
    return width, height, pixels


# --- keysyms ---------------------------------------------------------------------------------------------

KEYSYMS = {
    "BackSpace": 0xff08, "Tab": 0xff09, "Return": 0xff0d, "Escape": 0xff1b, "Delete": 0xffff,
    "Home": 0xff50, "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54,
    "Page_Up": 0xff55, "Page_Down": 0xff56, "End": 0xff57, "Insert": 0xff63, "Menu": 0xff67,
    "KP_Add": 0xffab, "KP_Subtract": 0xffad, "KP_Enter": 0xff8d,
    "Shift_L": 0xffe1, "Shift_R": 0xffe2, "Control_L": 0xffe3, "Control_R": 0xffe4,
    "Caps_Lock": 0xffe5, "Alt_L": 0xffe9, "Alt_R": 0xffea, "Super_L": 0xffeb, "Super_R": 0xffec,
    "space": 0x20, "plus": 0x2b, "minus": 0x2d, "equal": 0x3d, "comma": 0x2c, "period": 0x2e,
    "slash": 0x2f, "0": 0x30,
}
KEYSYMS.update({f"F{n}": 0xffbe + n - 1 for n in range(1, 13)})

# sway binds this to mark that input got through (sync_input), so tests must not use it. It is in the default
# us keymap, which wayvnc needs to find a keycode for it.
SYNC_KEY = "XF86TouchpadOff"
KEYSYMS[SYNC_KEY] = 0x1008ffb1


def keysym(key):
    """An X keysym from a number, a name in KEYSYMS or a single character."""
    if isinstance(key, int):
        return key
    if key in KEYSYMS:
        return KEYSYMS[key]
    if len(key) == 1:
        code = ord(key)
        # Latin-1 keysyms equal their code points; the rest live in the Unicode keysym range.
        return code if 0x20 <= code <= 0xff else 0x01000000 + code
    raise ValueError(f"unknown keysym name {key!r}")


# --- RFB -------------------------------------------------------------------------------------------------


class RfbClient:
    """Just enough of RFB 3.8 (security None) to send pointer and key events; no framebuffer traffic."""

    def __init__(self, sock, timeout=5.0):
        self.sock = sock
        sock.settimeout(timeout)
        version = self._read(12)
        if not version.startswith(b"RFB 003."):
            raise WorldError(f"not an RFB server: {version!r}")
        sock.sendall(b"RFB 003.008\n")
        count = self._read(1)[0]
        if count == 0:
            reason = self._read(struct.unpack(">I", self._read(4))[0])
            raise WorldError(f"RFB server refused the connection: {reason!r}")
        types = self._read(count)
        if 1 not in types:
            raise WorldError(f"RFB server wants security types {list(types)}, not None")
        sock.sendall(b"\x01")
        if struct.unpack(">I", self._read(4))[0] != 0:
            raise WorldError("RFB security handshake failed")
        sock.sendall(b"\x01")  # shared: other viewers may stay connected
        self.width, self.height = struct.unpack(">HH", self._read(4))
        self._read(16)
        self.name = self._read(struct.unpack(">I", self._read(4))[0]).decode("utf-8", "replace")
        sock.setblocking(False)

    @classmethod
    def connect_unix(cls, path, timeout=5.0):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.settimeout(timeout)
            sock.connect(path)
            return cls(sock, timeout)
        except BaseException:
            sock.close()
            raise

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise WorldError("RFB server closed the connection")
            data += chunk
        return data

    def _send(self, message):
        # The server sends nothing unasked except bells and clipboard text; drop those so its buffer never
        # fills up.
        try:
            while self.sock.recv(65536):
                pass
        except (BlockingIOError, InterruptedError):
            pass
        self.sock.setblocking(True)
        try:
            self.sock.sendall(message)
        finally:
            self.sock.setblocking(False)

    def pointer(self, x, y, buttons):
        self._send(struct.pack(">BBHH", 5, buttons, x, y))

    def key(self, sym, down):
        self._send(struct.pack(">BBxxI", 4, 1 if down else 0, sym))

    def close(self):
        self.sock.close()


# --- the world -------------------------------------------------------------------------------------------


class SwayWorld:
    """Headless sway + XWayland + wayvnc in a private namespace, run as an unprivileged uid."""

    def __init__(self, width=1920, height=1080, uid=DEFAULT_UID, gid=DEFAULT_GID, vnc=True,
                 sway_config="", sway_debug=False, start_timeout=START_TIMEOUT, base_dir="/tmp"):
        self.width, self.height = width, height
        self.uid, self.gid = uid, gid
        self.vnc = vnc
        self.sway_config = sway_config
        self.sway_debug = sway_debug
        self.start_timeout = start_timeout
        self.base_dir = base_dir
        try:
            self.user = pwd.getpwuid(uid).pw_name
        except KeyError:
            self.user = str(uid)
        self.root = self.home = self.runtime_dir = None
        self.x_display = self.wayland_display = self.swaysock = None
        self.start_seconds = self.stop_seconds = None
        self._holder = self._sway = self._wayvnc = self._rfb = None
        self.netns = None
        self.sway_pid = None
        self._children = []
        self._buttons = 0
        self._pointer = (0, 0)

    # --- life ---

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    @property
    def sway_log(self):
        return os.path.join(self.root, "sway.log")

    @property
    def wayvnc_log(self):
        return os.path.join(self.root, "wayvnc.log")

    @property
    def _sync_marker(self):
        return os.path.join(self.runtime_dir, "input-synced")

    @property
    def vnc_socket(self):
        return os.path.join(self.runtime_dir, "vnc.sock")

    def logs(self, lines=30):
        """The tails of sway's and wayvnc's logs, for error messages."""
        if not self.root:
            return ""
        parts = [f"--- sway log ({self.sway_log}) ---\n{_tail(self.sway_log, lines)}"]
        if os.path.exists(self.wayvnc_log):
            parts.append(f"--- wayvnc log ---\n{_tail(self.wayvnc_log, lines)}")
        return "\n".join(parts)

    def _fail(self, what):
        return WorldError(f"{what}\n{self.logs()}")

    def start(self):
        if os.geteuid() != 0:
            raise WorldError("SwayWorld needs root: it makes namespaces and drops to an unprivileged uid")
        for tool in ("unshare", "nsenter", "setpriv", "prlimit", "sway", "Xwayland", "grim", "xhost") + (
                ("wayvnc",) if self.vnc else ()):
            if shutil.which(tool) is None:
                raise WorldError(f"{tool} is not installed")
        began = time.monotonic()
        deadline = began + self.start_timeout
        try:
            self._start(deadline)
        except BaseException as e:
            logs = self.logs()
            try:
                self.stop()
            except WorldError as stop_error:
                e.add_note(str(stop_error))
            if isinstance(e, WorldError):
                raise
            raise WorldError(f"the sway world did not start: {e}\n{logs}") from e
        self.start_seconds = time.monotonic() - began

    def _left(self, deadline):
        return max(deadline - time.monotonic(), 0.1)

    def _start(self, deadline):
        self.root = tempfile.mkdtemp(prefix="sway-world-", dir=self.base_dir)
        os.chmod(self.root, 0o755)  # the world's user must reach its home below
        self.home = os.path.join(self.root, "home")
        self.runtime_dir = os.path.join(self.root, "run")
        for path in (self.home, self.runtime_dir):
            os.mkdir(path, 0o700)
            os.chown(path, self.uid, self.gid)
        config = os.path.join(self.root, "sway.config")
        with open(config, "w") as f:
            # force: XWayland starts with sway instead of on its first client, so it is up when start() ends.
            f.write(f"xwayland force\n"
                    f"output * mode {self.width}x{self.height} position 0 0 scale 1\n"
                    f"default_border none\n"
                    f"default_floating_border none\n"
                    f"focus_follows_mouse yes\n"
                    f"bindsym {SYNC_KEY} exec touch {self._sync_marker}\n"
                    f"{self.sway_config}\n")
        os.chmod(config, 0o644)

        # The mount point has to exist outside for the private tmpfs to cover it.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        self._holder = subprocess.Popen(
            ["prlimit", "--core=0", "--", "unshare", "--mount", "--net", "--propagation", "private", "--",
             sys.executable, "-c", _HOLDER, self.root, str(self.uid)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self._holder.stdout], [], [], self._left(deadline))
        line = self._holder.stdout.readline() if ready else b""
        if line != b"ready\n":
            _end(self._holder, 2)
            err = self._holder.stderr.read().decode("utf-8", "replace")
            raise WorldError(f"could not make the private namespace (unshare): {err.strip() or 'no answer'}")
        self.netns = os.readlink(f"/proc/{self._holder.pid}/ns/net")

        sway_env = dict(self._base_env(), WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS="1")
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"):
            sway_env.pop(key, None)
        with open(self.sway_log, "wb") as log:
            self._sway = self._spawn(["sway", "-c", config] + (["-d"] if self.sway_debug else []),
                                     sway_env, True, self.home, False,
                                     dict(stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL))
        self.sway_pid = self._sway.pid

        x_sockets = f"/proc/{self._holder.pid}/root/tmp/.X11-unix"

        def sockets():
            if self._sway.poll() is not None:
                raise self._fail(f"sway exited with status {self._sway.returncode} while starting")
            ipc = glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock"))
            wayland = [p for p in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                       if not p.endswith(".lock")]
            x = [n for n in os.listdir(x_sockets) if re.fullmatch(r"X\d+", n)]
            return (ipc[0], os.path.basename(wayland[0]), x[0]) if ipc and wayland and x else None

        try:
            ipc, wayland, x = wait_until(sockets, self._left(deadline), "sway's IPC, Wayland and X sockets")
        except TimeoutError as e:
            raise self._fail(str(e)) from None
        self.swaysock, self.wayland_display, self.x_display = ipc, wayland, ":" + x[1:]

        # Connecting blocks until XWayland answers, so this is also the wait for it. Root clients inside
        # the world are let in too; only the world's own user gets MIT-SHM with the server, though.
        try:
            self.check_output(["xhost", f"+si:localuser:{pwd.getpwuid(0).pw_name}"],
                              timeout=self._left(deadline))
        except (WorldError, subprocess.TimeoutExpired) as e:
            raise self._fail(f"XWayland on {self.x_display} did not answer: {e}") from None

        outputs = json.loads(self.swaymsg("-t", "get_outputs", "-r"))
        modes = [(o.get("current_mode") or {}) for o in outputs if o.get("active")]
        if [(m.get("width"), m.get("height")) for m in modes] != [(self.width, self.height)]:
            raise self._fail(f"sway's output is {modes}, not {self.width}x{self.height}")

        if self.vnc:
            with open(self.wayvnc_log, "wb") as log:
                self._wayvnc = self._spawn(["wayvnc", "--unix-socket", self.vnc_socket], self._base_env(),
                                           True, self.home, False,
                                           dict(stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL))

            def connected():
                if self._wayvnc.poll() is not None:
                    raise self._fail(f"wayvnc exited with status {self._wayvnc.returncode} while starting")
                if not os.path.exists(self.vnc_socket):
                    return None
                try:
                    return RfbClient.connect_unix(self.vnc_socket, timeout=self._left(deadline))
                except (ConnectionRefusedError, FileNotFoundError):
                    return None

            try:
                self._rfb = wait_until(connected, self._left(deadline), "wayvnc's socket")
            except TimeoutError as e:
                raise self._fail(str(e)) from None
            if (self._rfb.width, self._rfb.height) != (self.width, self.height):
                raise self._fail(f"wayvnc serves {self._rfb.width}x{self._rfb.height}, "
                                 f"not {self.width}x{self.height}")

    def stop(self):
        """Ends everything the world started and removes its files; safe to call twice or after a failed start."""
        began = time.monotonic()
        for process in reversed(self._children):
            _end(process, 3)
        self._children.clear()
        if self._rfb:
            self._rfb.close()
            self._rfb = None
        if self._wayvnc:
            _end(self._wayvnc, 3)
            self._wayvnc = None
        if self._sway:
            # SIGTERM lets sway take XWayland down itself and remove its lock file.
            _end(self._sway, STOP_TIMEOUT)
            self._sway = None
        if self._holder:
            # The holder sweeps what is left of the namespace and exits; the marker tells it the files are
            # taken care of here.
            with open(os.path.join(self.root, "stopping"), "w"):
                pass
            self._holder.stdin.close()
            if _end(self._holder, STOP_TIMEOUT, signal.SIGTERM) is None:
                raise WorldError(f"the namespace holder {self._holder.pid} did not exit")
            self._holder.stdout.close()
            self._holder.stderr.close()
            self._holder = None
        if self.netns:
            left = self.leftover_pids()
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            if left:
                raise WorldError(f"processes {left} were still in the world's namespace after it stopped")
        self._remove_stale_x_lock()
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
        self.stop_seconds = time.monotonic() - began

    def leftover_pids(self):
        """Processes in the world's network namespace (only ever the world's own); none once it stopped."""
        if not self.netns:
            return []
        pids = []
        for name in os.listdir("/proc"):
            if name.isdigit():
                try:
                    if os.readlink(f"/proc/{name}/ns/net") == self.netns:
                        pids.append(int(name))
                except OSError:
                    pass
        return pids

    def _remove_stale_x_lock(self):
        # The lock lives in the shared /tmp; sway removes it on a clean exit, a killed one leaves it behind.
        if not self.x_display:
            return
        lock = f"/tmp/.X{self.x_display[1:]}-lock"
        try:
            with open(lock) as f:
                pid = int(re.search(r"\d+", f.read()).group())
            if os.stat(lock).st_uid == self.uid and not os.path.exists(f"/proc/{pid}"):
                os.unlink(lock)
        except (OSError, AttributeError):
            pass

    # --- processes inside ---

    def _base_env(self):
        # What a login manager would add to a sway session, which sway itself does not set.
        env = {"PATH": PATH, "HOME": self.home, "USER": self.user, "LOGNAME": self.user,
               "XDG_RUNTIME_DIR": self.runtime_dir, "LANG": os.environ.get("LANG", "C.UTF-8"),
               "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "sway",
               "WAYLAND_DISPLAY": self.wayland_display, "DISPLAY": self.x_display, "SWAYSOCK": self.swaysock}
        return {k: v for k, v in env.items() if v is not None}

    def env(self, extra=None):
        """The environment a process inside gets: the world's displays and dirs, then extra (None deletes)."""
        env = self._base_env()
        for key, value in (extra or {}).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def _spawn(self, argv, env, as_user, cwd, allow_core, popen_kwargs):
        if self._holder is None or self._holder.poll() is not None:
            raise WorldError("the sway world is not running")
        # --wd: entering a mount namespace resets the working directory to its root.
        command = ["nsenter", f"--target={self._holder.pid}", "--mount", "--net", f"--wd={cwd}", "--"]
        if not allow_core:
            command += ["prlimit", "--core=0", "--"]
        if as_user:
            command += ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--"]
        popen_kwargs.setdefault("stdin", subprocess.DEVNULL)
        return subprocess.Popen(command + [str(a) for a in argv], env=env, **popen_kwargs)

    def run(self, argv, env=None, as_user=True, cwd=None, allow_core=False, **popen_kwargs):
        """Starts argv inside the world (as its uid unless as_user=False) and returns its Popen.

        The Popen's pid is the program's own (nsenter, prlimit and setpriv exec into it), so wait, kill
        and signals work as usual. stdin defaults to /dev/null; cwd to the world's home. stop() ends
        whatever is still running."""
        process = self._spawn(argv, self.env(env), as_user, cwd or (self.home if as_user else os.getcwd()),
                              allow_core, popen_kwargs)
        self._children.append(process)
        return process

    def check_output(self, argv, timeout=COMMAND_TIMEOUT, env=None, as_user=True, input=None):
        """Runs argv inside the world to its end and returns its stdout (bytes); raises WorldError on failure."""
        process = self.run(argv, env=env, as_user=as_user, stdin=subprocess.PIPE if input else None,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(input, timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise WorldError(f"{' '.join(map(str, argv))} did not finish within {timeout:.0f} s") from None
        finally:
            if process in self._children:
                self._children.remove(process)
        if process.returncode != 0:
            raise WorldError(f"{' '.join(map(str, argv))} exited with status {process.returncode}: "
                             f"{(err or out).decode('utf-8', 'replace').strip()}")
        return out

    def give(self, path):
        """Hands a file or tree the test made over to the world's uid, so programs inside may use it."""
        os.chown(path, self.uid, self.gid)
        for top, dirs, files in os.walk(path):
            for name in dirs + files:
                os.chown(os.path.join(top, name), self.uid, self.gid, follow_symlinks=False)

    # --- sway ---

    def swaymsg(self, *args, timeout=COMMAND_TIMEOUT):
        """swaymsg's output (str); a failed command raises WorldError with sway's answer."""
        try:
            return self.check_output(["swaymsg", *args], timeout=timeout).decode("utf-8", "replace")
        except WorldError as e:
            raise self._fail(f"swaymsg {' '.join(args)}: {e}") from None

    def windows(self):
        """The views in sway's tree (dicts as get_tree gives them), X11 ones with shell 'xwayland'."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and not node.get("nodes") and \
                    not node.get("floating_nodes") and node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree", "-r")))
        return found

    def wait_window(self, title=None, x11_class=None, timeout=10.0):
        """The first view whose title (and X11 class, if given) match exactly, once sway shows it."""
        def match():
            for view in self.windows():
                props = view.get("window_properties") or {}
                if title is not None and view.get("name") != title:
                    continue
                if x11_class is not None and props.get("class") != x11_class:
                    continue
                return view
            return None
        try:
            return wait_until(match, timeout, f"a window titled {title!r} class {x11_class!r}", 0.1)
        except TimeoutError as e:
            seen = [(v.get("name"), (v.get("window_properties") or {}).get("class")) for v in self.windows()]
            raise self._fail(f"{e}; sway shows {seen}") from None

    def fullscreen(self, title):
        """Makes the view with this exact title full screen (and focused)."""
        pattern = re.escape(title).replace('"', '\\"')
        self.swaymsg(f'[title="^{pattern}$"] fullscreen enable, focus')

    # --- screen ---

    def screenshot(self):
        """(width, height, RGB bytes) of the whole output, as the compositor shows it (no cursor)."""
        data = self.check_output(["grim", "-t", "ppm", "-"])
        try:
            return parse_ppm(data)
        except ValueError as e:
            raise WorldError(f"grim wrote no usable picture: {e}") from None

    def pixel(self, x, y, shot=None):
        """The (r, g, b) at x, y of shot, or of a fresh screenshot."""
        width, height, rgb = shot or self.screenshot()
        if not (0 <= x < width and 0 <= y < height):
            raise ValueError(f"{x},{y} is outside the {width}x{height} screen")
        i = (y * width + x) * 3
        return tuple(rgb[i:i + 3])

    # --- input (asynchronous: poll for the effect) ---

    def _vnc(self):
        if self._rfb is None:
            raise WorldError("this world has no wayvnc (vnc=False) or is not running")
        if self._wayvnc.poll() is not None:
            raise self._fail(f"wayvnc exited with status {self._wayvnc.returncode}")
        return self._rfb

    def pointer_move(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise ValueError(f"{x},{y} is outside the {self.width}x{self.height} screen")
        self._pointer = (x, y)
        self._vnc().pointer(x, y, self._buttons)

    def button(self, button, down):
        """Presses or releases X button 1-8 (4/5 wheel up/down) where the pointer is."""
        if not 1 <= button <= 8:
            raise ValueError(f"no RFB button {button}")
        bit = 1 << (button - 1)
        self._buttons = self._buttons | bit if down else self._buttons & ~bit
        self._vnc().pointer(*self._pointer, self._buttons)

    def click(self, button=1):
        self.button(button, True)
        self.button(button, False)

    def key(self, key, down):
        """Presses or releases one key by keysym (number, KEYSYMS name or character).

        wayvnc picks the keycode and the shift level from the keysym: "A" arrives as Shift+a, while a
        held Shift_L does not turn "a" into "A". Other modifiers (Control_L, Alt_L, Super_L) hold as sent."""
        self._vnc().key(keysym(key), down)

    def sync_input(self, timeout=5.0):
        """Returns once sway has handled every pointer and key event sent so far.

        sway runs a binding on a key no test uses; wayvnc sends all events in order on one connection, so
        when the binding has run, sway has seen (and passed on, or not) everything before it. X clients
        may still be reading their share."""
        try:
            os.unlink(self._sync_marker)
        except FileNotFoundError:
            pass
        self.tap(SYNC_KEY)
        try:
            wait_until(lambda: os.path.exists(self._sync_marker), timeout, "sway to handle the sent input")
        except TimeoutError as e:
            raise self._fail(str(e)) from None

    def tap(self, *keys):
        """Presses keys in order and releases them in reverse: tap("Control_L", "Alt_L", "m")."""
        for key in keys:
            self.key(key, True)
        for key in reversed(keys):
            self.key(key, False)
