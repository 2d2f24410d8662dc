"""Runs the real program under Xvfb with a window manager and a portal served
on loopback, and observes it from outside: windows, requests, screenshots."""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SCREEN_W, SCREEN_H = 1600, 900
LAUNCHER_SIZE = (1127, 621)


def enter_private_network():
    """Re-runs this test in a network namespace of its own, so the portal can
    listen on the build's fixed loopback port without meeting anyone else."""
    if os.environ.get("TAVOREN_E2E_NETNS") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return
    env = dict(os.environ, TAVOREN_E2E_NETNS="1")
    os.execvpe("unshare", ["unshare", "--net", "--", sys.executable] + sys.argv, env)


def wait_until(condition, timeout=30.0, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(0.1)


def split_host(host):
    name, _, port = host.rpartition(":")
    return (name, int(port)) if name else (host, 80)


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files of a folder and pages of the caller's own, never cached,
    without logging."""

    def send_html(self, text):
        body = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def end_headers(self):
        # Every load must reach the server, so that the test sees it.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class PortalServer:
    """The operator's web server: serves a folder, answers some paths with
    pages of the test's own, and records every request path and its headers."""

    def __init__(self, host, root, pages=None):
        self.requests = []
        self.headers = []
        self.pages = dict(pages or {})
        lock = threading.Lock()
        server = self

        class Handler(PageHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def do_GET(self):
                with lock:
                    server.requests.append(self.path)
                    server.headers.append((self.path, dict(self.headers)))
                page = server.pages.get(self.path.split("?")[0])
                if page is None:
                    return super().do_GET()
                self.send_html(page)

        self.httpd = http.server.ThreadingHTTPServer(split_host(host), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def requested(self, predicate):
        return [p for p in list(self.requests) if predicate(p)]

    def headers_of(self, path):
        """The headers of each request of exactly this path, in order."""
        return [h for p, h in list(self.headers) if p == path]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Desktop:
    """An X server with its own session bus, a window manager and a tray."""

    def __init__(self):
        self.processes = []
        try:
            self.start_x_and_bus()
            self.start(["openbox", "--sm-disable"])
            wait_until(lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).find("window id") >= 0,
                       10, "the window manager")
            self.start_tray()
        except BaseException:
            self.close()
            raise

    def start_x_and_bus(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        # A session bus of its own, as a desktop has, instead of one autolaunched
        # through the X server that outlives the test.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def start_tray(self):
        """An XEmbed tray at the bottom right."""
        self.start(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                    "--height", "32", "--SetDockType", "true"])
        wait_until(lambda: self.run(["xprop", "-root", "-notype", "_NET_SYSTEM_TRAY_S0"]) or
                   self.run(["xdotool", "search", "--class", "trayer"]), 10, "the tray")

    def start(self, argv, **kwargs):
        p = subprocess.Popen(argv, env=kwargs.pop("env", self.env), start_new_session=True,
                             stdout=kwargs.pop("stdout", subprocess.DEVNULL),
                             stderr=kwargs.pop("stderr", subprocess.DEVNULL), **kwargs)
        self.processes.append(p)
        return p

    def run(self, argv):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True)
        return r.stdout

    def search(self, *argv):
        """xdotool search's window ids. A window that goes while it looks ends
        it with an X error and a partial answer: it is asked again then."""
        for _ in range(20):
            r = subprocess.run(["xdotool", "search"] + list(argv), env=self.env, capture_output=True, text=True)
            if "X Error" not in r.stderr:
                return r.stdout.split()
        raise AssertionError("xdotool search keeps failing: " + r.stderr)

    def visible_windows(self, name="^Tavoren$"):
        ids = self.search("--onlyvisible", "--name", name)
        return [w for w in ids if self.geometry(w)]

    def geometry(self, window):
        out = self.run(["xdotool", "getwindowgeometry", "--shell", window])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        if "WIDTH" not in values:
            return None
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def window_of_size(self, size):
        for w in self.visible_windows():
            g = self.geometry(w)
            if g and g[2:] == size:
                return w, g
        return None

    def click(self, x, y):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"])

    def keys(self, *argv):
        self.run(["xdotool"] + list(argv))

    def brightness(self, x, y, w, h):
        """Mean brightness (0..1) of a screen area."""
        out = subprocess.run(f"import -window root -crop {w}x{h}+{x}+{y} png:- | convert png:- -format '%[fx:mean]' info:",
                             shell=True, env=self.env, capture_output=True, text=True).stdout
        try:
            return float(out)
        except ValueError:
            return 0.0

    def wait_painted(self, geometry, timeout=30):
        """Waits until a window's area shows something other than black."""
        wait_until(lambda: self.brightness(*geometry) > 0.03, timeout, "the window to be painted")

    def screenshot(self, name):
        folder = os.environ.get("TAVOREN_ARTIFACTS", tempfile.gettempdir())
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".png")
        self.run(["import", "-window", "root", path])
        return path

    def close(self):
        for p in reversed(self.processes):
            stop_group(p)


def group_members(group):
    """The processes still alive in a process group."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            members.append(int(entry))
    return members


def stop_group(process):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    except ProcessLookupError:
        pass


class Program:
    """The program under test, with a home of its own, or with the given one,
    which is then left in place for the next start."""

    def __init__(self, desktop, binary, home=None):
        self.owns_home = home is None
        self.home = tempfile.mkdtemp(prefix="tavoren-home-") if home is None else home
        env = dict(desktop.env, HOME=self.home, QT_QPA_PLATFORM="xcb",
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local/share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        fd, self.stderr_path = tempfile.mkstemp(prefix="stderr-", suffix=".txt", dir=self.home)
        os.close(fd)
        self.stderr = open(self.stderr_path, "wb")
        self.process = desktop.start([binary], env=env, stderr=self.stderr)

    def output(self):
        if not os.path.exists(self.stderr_path):
            return self.kept_output
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        stop_group(self.process)
        self.stderr.close()
        if self.owns_home:
            # What it wrote stays readable without its home.
            self.kept_output = self.output()
            shutil.rmtree(self.home, ignore_errors=True)


def command(*argv, port=None, wait_ms=1000):
    """Runs tavoren-cmd; returns (exit status, reply)."""
    args = [os.environ["TAVOREN_CMD_BIN"], "--wait", str(wait_ms)]
    if port:
        args += ["--port", str(port)]
    r = subprocess.run(args + list(argv), capture_output=True, text=True, timeout=30)
    return r.returncode, r.stdout.rstrip("\n")


class ProgramTest(unittest.TestCase):
    """Each test gets a desktop, a portal server and the program."""

    binary = os.environ.get("TAVOREN_BIN")
    pages = {}
    desktop_class = Desktop

    def setUp(self):
        self.hosts = {k: os.environ[f"TAVOREN_{k.upper()}_HOST"] for k in ("portal", "resource", "game")}
        self.portal = PortalServer(self.hosts["portal"], os.environ["TAVOREN_DEMO"], self.pages)
        self.addCleanup(self.portal.close)
        self.desktop = self.desktop_class()
        self.addCleanup(self.desktop.close)

    def start_program(self, binary=None, home=None):
        program = Program(self.desktop, binary or self.binary, home)
        self.addCleanup(program.close)
        self.addCleanup(lambda: self.keep_output(program))
        return program

    @staticmethod
    def keep_output(program):
        # CTest shows it only when the test fails.
        sys.stderr.write("--- program output (tail) ---\n" + program.output()[-4000:] + "\n")

    def wait_launcher(self):
        return wait_until(lambda: self.desktop.window_of_size(LAUNCHER_SIZE), 60, "the launcher window")

    def wait_game_window(self):
        def game():
            for w in self.desktop.visible_windows():
                g = self.desktop.geometry(w)
                # The tray icon, its balloon and a question are windows of the program too.
                if g and g[2:] != LAUNCHER_SIZE and min(g[2:]) >= 200:
                    return w, g
            return None
        return wait_until(game, 60, "the game window")


def main():
    enter_private_network()
    unittest.main(verbosity=2)
