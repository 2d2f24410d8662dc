#!/usr/bin/env python3
"""Start-up time and memory of tavoren against the engine's floor.

Both programs run in turn on the same private X server, each with a fresh home,
and show the same portal landing page served from demo/. A script injected into
that page reports its window `load` event back to the server; the time from
starting the program to that report is the start-up time. Two seconds later the
proportional set size (PSS) of the program's whole process tree, web engine
helpers included, is its memory.
"""

import argparse
import http.server
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from harness import PageHandler, enter_private_network  # noqa: E402

# Where tavoren's build looks for its portal; the floor is pointed at the same page.
PORTAL = ("127.0.0.1", 8631)
LANDING_PATH = "/hot_update/url_redirect/jump9.html"
LOADED_PATH = "/__loaded"
SCREEN = "1600x900x24"
LOAD_TIMEOUT = 60.0
SETTLE = 2.0


class Portal:
    """Serves the demo site, with a report of the `load` event in the landing
    page. Each report carries the token of the run that served the page, so a
    late report from an earlier run is never counted."""

    def __init__(self, root):
        self._lock = threading.Lock()
        self._token = None
        self._loaded_at = None
        self._loaded = threading.Event()
        with open(os.path.join(root, LANDING_PATH.lstrip("/")), encoding="utf-8") as f:
            landing = f.read()
        portal = self

        class Handler(PageHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def do_GET(self):
                now = time.monotonic()
                path, _, query = self.path.partition("?")
                if path == LOADED_PATH:
                    portal._report(query, now)
                    self.send_response(204)
                    self.end_headers()
                elif path == LANDING_PATH:
                    self.send_html(portal._landing(landing))
                else:
                    super().do_GET()


        self._httpd = http.server.ThreadingHTTPServer(PORTAL, Handler)
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def arm(self, token):
        with self._lock:
            self._token = token
            self._loaded_at = None
            self._loaded.clear()

    def wait_loaded(self, timeout):
        """The monotonic time of this run's report, or None."""
        if not self._loaded.wait(timeout):
            return None
        with self._lock:
            return self._loaded_at

    def _landing(self, page):
        with self._lock:
            token = self._token
        script = ("<script>addEventListener('load', function () { "
                  f"fetch('{LOADED_PATH}?{token}'); }});</script>\n")
        at = page.find("</head>")
        return page[:at] + script + page[at:] if at >= 0 else script + page

    def _report(self, token, now):
        with self._lock:
            if token == self._token and self._loaded_at is None:
                self._loaded_at = now
                self._loaded.set()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def start_server(argv, env=None):
    """Starts a server that writes where to reach it to the file descriptor
    named "{fd}" in its argv; returns the process and that line."""
    read_fd, write_fd = os.pipe()
    process = subprocess.Popen([arg.format(fd=write_fd) for arg in argv], env=env, pass_fds=[write_fd],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        line = f.readline().strip()
    if not line:
        end_tree(process)
        raise SystemExit(f"{argv[0]} did not start")
    return process, line


def start_desktop(servers, home):
    """An X server and a session bus, as a desktop session has; without the
    bus each program would autolaunch one of its own through the X server.
    Returns the environment that reaches them; the servers are added to
    `servers` as they start."""
    xvfb, number = start_server(["Xvfb", "-displayfd", "{fd}", "-screen", "0", SCREEN, "-nolisten", "tcp"])
    servers.append(xvfb)
    desktop = {"DISPLAY": ":" + number}
    bus, address = start_server(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"],
                                env=dict(os.environ, HOME=home, **desktop))
    servers.append(bus)
    desktop["DBUS_SESSION_BUS_ADDRESS"] = address
    return desktop


def read_processes():
    """pid -> (parent pid, session id) of every live process; zombies have
    ended and are left out."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] != "Z":
            table[int(name)] = (int(fields[1]), int(fields[3]))
    return table


def process_tree(root):
    """The root and every live process descended from it or left in its
    session (the programs are started as session leaders, so a helper whose
    parent ended is still found)."""
    table = read_processes()
    tree = {pid for pid, (_, session) in table.items() if session == root}
    tree.add(root)
    grew = True
    while grew:
        more = {pid for pid, (parent, _) in table.items() if parent in tree} - tree
        tree |= more
        grew = bool(more)
    return tree & table.keys()


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass  # the process ended meanwhile
    return 0


def end_tree(process):
    """Asks the process group to end, then kills whatever of the tree is
    left after 10 s, including helpers that left the group."""
    tree = process_tree(process.pid)
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    deadline = time.monotonic() + 10
    while alive := tree & read_processes().keys():
        if time.monotonic() > deadline:
            raise SystemExit(f"processes {sorted(alive)} would not end")
        for pid in alive:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # ended meanwhile
        time.sleep(0.05)
    process.wait()


class Program:
    """One of the two programs and what its runs measured."""

    def __init__(self, name, command):
        self.name = name
        self.command = command  # ver -> argv
        self.load_ms = []
        self.pss_mib = []
        self.processes = []


def run_once(program, argv, desktop, portal, token):
    """One start of a program: (load time in ms, PSS in MiB, processes)."""
    home = tempfile.mkdtemp(prefix="tavoren-bench-home-")
    try:
        env = dict(os.environ, **desktop, HOME=home, QT_QPA_PLATFORM="xcb",
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
                   TMPDIR=os.path.join(home, "tmp"))
        env.pop("WAYLAND_DISPLAY", None)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(env["TMPDIR"])
        output_path = os.path.join(home, "output.txt")
        with open(output_path, "wb") as output:
            portal.arm(token)
            started = time.monotonic()
            process = subprocess.Popen(argv, env=env, stdout=output, stderr=output,
                                       stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                loaded = portal.wait_loaded(LOAD_TIMEOUT)
                if loaded is None or process.poll() is not None:
                    with open(output_path, "rb") as f:
                        tail = f.read()[-3000:].decode("utf-8", "replace")
                    why = "exited" if process.poll() is not None else f"did not load the page in {LOAD_TIMEOUT:.0f} s"
                    raise SystemExit(f"{program.name} {why}; its output ends with:\n{tail}")
                time.sleep(SETTLE)
                tree = process_tree(process.pid)
                pss = sum(pss_kib(pid) for pid in tree)
            finally:
                end_tree(process)
        return (loaded - started) * 1000.0, pss / 1024.0, len(tree)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def landing_url(ver):
    return f"http://{PORTAL[0]}:{PORTAL[1]}{LANDING_PATH}?type=0&ver={ver}"


def print_table(tavoren, floor, out):
    def row(label, who, values, fmt):
        cells = "".join(f"{v:>10{fmt}}" for v in values)
        out.write(f"{label:<16}{who:<9}{cells}\n")

    def summary(values):
        return [statistics.median(values), min(values), max(values)]

    out.write(f"{'':<25}{'median':>10}{'min':>10}{'max':>10}\n")
    for label, field, fmt in (("start->load ms", "load_ms", ".0f"), ("PSS MiB", "pss_mib", ".1f")):
        t = summary(getattr(tavoren, field))
        f = summary(getattr(floor, field))
        row(label, tavoren.name, t, fmt)
        row("", floor.name, f, fmt)
        row("", "ratio", [a / b for a, b in zip(t, f)], ".2f")
        row("", "diff", [a - b for a, b in zip(t, f)], fmt)
    row("processes", tavoren.name, summary(tavoren.processes), ".0f")
    row("", floor.name, summary(floor.processes), ".0f")


def main():
    default_bin = os.path.join(REPO, "build", "bin")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="starts of each program (default 7)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed starts of each program first, so neither pays for a cold disk cache (default 1)")
    parser.add_argument("--tavoren", default=os.path.join(default_bin, "tavoren"), help="the program")
    parser.add_argument("--floor", default=os.path.join(default_bin, "bench-minimal-webview"),
                        help="the one-web-view program")
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    for path in (args.tavoren, args.floor):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")

    enter_private_network()
    if os.environ.get("TAVOREN_E2E_NETNS") != "1":
        sys.stderr.write("note: not root, so no private network; port 8631 must be free\n")

    tavoren = Program("tavoren", lambda ver: [os.path.abspath(args.tavoren)])
    floor = Program("floor", lambda ver: [os.path.abspath(args.floor), landing_url(ver)])
    try:
        portal = Portal(os.path.join(REPO, "demo"))
    except OSError as error:
        raise SystemExit(f"cannot serve the portal on {PORTAL[0]}:{PORTAL[1]}: {error}")
    session_home = tempfile.mkdtemp(prefix="tavoren-bench-session-")
    servers = []
    try:
        desktop = start_desktop(servers, session_home)
        load_before = os.getloadavg()[0]
        token = 0
        for index in range(args.warmup + args.runs):
            # Alternate which program goes first, so neither always follows the other.
            order = (tavoren, floor) if index % 2 == 0 else (floor, tavoren)
            for program in order:
                token += 1
                load_ms, pss_mib, count = run_once(program, program.command(random.randint(0, 32767)),
                                                   desktop, portal, str(token))
                warm = index < args.warmup
                sys.stderr.write(f"{'warm-up' if warm else f'run {index - args.warmup + 1}'}: {program.name:<8}"
                                 f"{load_ms:8.0f} ms {pss_mib:8.1f} MiB in {count} processes\n")
                if not warm:
                    program.load_ms.append(load_ms)
                    program.pss_mib.append(pss_mib)
                    program.processes.append(count)
    finally:
        for server in reversed(servers):
            end_tree(server)
        portal.close()
        shutil.rmtree(session_home, ignore_errors=True)
    # Other work on the machine slows both programs; the load says how much.
    sys.stdout.write(f"{args.runs} runs each after {args.warmup} warm-up, {SCREEN} Xvfb, page {LANDING_PATH}, "
                     f"load average {load_before:.2f} before, {os.getloadavg()[0]:.2f} after\n")
    print_table(tavoren, floor, sys.stdout)


if __name__ == "__main__":
    main()
