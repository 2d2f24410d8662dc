"""What the web engine benchmarks share: a private desktop (X server, session
bus, window manager), the demo site with pages that report their own events,
fresh homes, process trees and their memory and CPU, and the side-by-side table.

Times are taken by the site's server when a page's report arrives, on this
process's monotonic clock, so the programs measured need no instrumentation.
"""

import http.server
import os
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
from harness import PageHandler, enter_private_network  # noqa: E402,F401

# Where tavoren's build looks for its portal and game; the floors are pointed
# at the same pages.
SITE = ("127.0.0.1", 8631)
LANDING_PATH = "/hot_update/url_redirect/jump9.html"
SCREEN = (1600, 900)
REPORT_PATH = "/__report"
LOAD_TIMEOUT = 60.0


def site_url(path):
    return f"http://{SITE[0]}:{SITE[1]}{path}"


def landing_url(ver):
    return site_url(f"{LANDING_PATH}?type=0&ver={ver}")


class Site:
    """Serves demo/ and pages of the benchmark's own. Each page named in
    `reporting` gets a script that reports its window `load` event; a page may
    report more (`report(name, value)` in its own script), and the arrival of
    its request is reported as "request". A report carries the
    token the server was armed with when it served the page, so a late report
    of an earlier run is never counted."""

    def __init__(self, reporting, pages=None):
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._token = None
        self._reports = {}  # name -> [(monotonic time, value)]
        self.pages = dict(pages or {})
        root = os.path.join(REPO, "demo")
        for path in reporting:
            if path not in self.pages:
                with open(os.path.join(root, path.lstrip("/")), encoding="utf-8") as f:
                    self.pages[path] = f.read()
        self._reporting = set(reporting)
        site = self

        class Handler(PageHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def do_GET(self):
                now = time.monotonic()
                path, _, query = self.path.partition("?")
                if path == REPORT_PATH:
                    site._receive(query, now)
                    self.send_response(204)
                    self.end_headers()
                elif path in site.pages:
                    if path in site._reporting:
                        site._record("request", "", now)
                    self.send_html(site._page(path))
                else:
                    super().do_GET()

        self._httpd = http.server.ThreadingHTTPServer(SITE, Handler)
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()

    def arm(self, token):
        with self._lock:
            self._token = str(token)
            self._reports = {}

    def wait(self, name, timeout=LOAD_TIMEOUT, count=1):
        """The first `count` reports of `name` in this run, as (time, value)
        pairs, or None if they did not come in time."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while len(self._reports.get(name, [])) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._changed.wait(left)
            return self._reports[name][:count]

    def wait_loaded(self, timeout=LOAD_TIMEOUT, count=1):
        """The time of this run's `count`th page load, or None."""
        reports = self.wait("load", timeout, count)
        return reports[-1][0] if reports else None

    def _page(self, path):
        page = self.pages[path]
        if path not in self._reporting:
            return page
        with self._lock:
            token = self._token
        script = ("<script>function report(name, value) { "
                  f"fetch('{REPORT_PATH}?{token}&' + name + '=' + (value === undefined ? '' : value)); }}\n"
                  "addEventListener('load', function () { report('load'); });</script>\n")
        at = page.find("</head>")
        return page[:at] + script + page[at:] if at >= 0 else script + page

    def _receive(self, query, now):
        token, _, report = query.partition("&")
        name, _, value = report.partition("=")
        self._record(name, value, now, token)

    def _record(self, name, value, now, token=None):
        """Keeps a report of this run: one of the server's own (no token) or
        a page's with this run's token."""
        with self._changed:
            if token is None or token == self._token:
                self._reports.setdefault(name, []).append((now, value))
                self._changed.notify_all()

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


class Desktop:
    """A private X server, and as a desktop session has: a session bus
    (without one, each program would autolaunch one of its own through the X
    server) and a window manager (which decorates, places and focuses the
    windows). Either can be left out to see what it costs."""

    def __init__(self, bus=True, window_manager=True):
        self.servers = []
        self._home = tempfile.mkdtemp(prefix="tavoren-bench-session-")
        try:
            xvfb, number = start_server(["Xvfb", "-displayfd", "{fd}", "-screen", "0",
                                         f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"])
            self.servers.append(xvfb)
            self.env = {"DISPLAY": ":" + number}
            if bus:
                process, address = start_server(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"],
                                                env=dict(os.environ, HOME=self._home, **self.env))
                self.servers.append(process)
                self.env["DBUS_SESSION_BUS_ADDRESS"] = address
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_window_manager(self):
        env = dict(os.environ, HOME=self._home, **self.env)
        self.servers.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL, start_new_session=True))
        deadline = time.monotonic() + 10
        while "window id #" not in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]):
            if time.monotonic() > deadline:
                raise SystemExit("the window manager did not start")
            time.sleep(0.05)

    def run(self, argv):
        return subprocess.run(argv, env=dict(os.environ, **self.env), capture_output=True, text=True).stdout

    def close(self):
        for server in reversed(self.servers):
            end_tree(server)
        self.servers = []
        shutil.rmtree(self._home, ignore_errors=True)


class Home:
    """A fresh home for one start of a program: its profile, caches and
    temporary files, removed afterwards."""

    def __init__(self, desktop):
        self.path = tempfile.mkdtemp(prefix="tavoren-bench-home-")
        self.env = dict(os.environ, **desktop.env, HOME=self.path, QT_QPA_PLATFORM="xcb",
                        XDG_CONFIG_HOME=os.path.join(self.path, ".config"),
                        XDG_DATA_HOME=os.path.join(self.path, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.path, ".cache"),
                        XDG_RUNTIME_DIR=os.path.join(self.path, "runtime"),
                        TMPDIR=os.path.join(self.path, "tmp"))
        self.env.pop("WAYLAND_DISPLAY", None)
        if not desktop.env.get("DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if os.geteuid() == 0:
            self.env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(self.env["TMPDIR"])
        self.output = os.path.join(self.path, "output.txt")

    def start(self, argv, **kwargs):
        with open(self.output, "wb") as output:
            return subprocess.Popen(argv, env=self.env, stdout=output, stderr=output, start_new_session=True,
                                    **{"stdin": subprocess.DEVNULL, **kwargs})

    def fail(self, who, why):
        with open(self.output, "rb") as f:
            tail = f.read()[-3000:].decode("utf-8", "replace")
        raise SystemExit(f"{who} {why}; its output ends with:\n{tail}")

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


def stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name, from the state
    on; None once the process has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    return stat[stat.rindex(")") + 2:].split()


def read_processes():
    """pid -> (parent pid, session id) of every live process; zombies have
    ended and are left out."""
    table = {}
    for name in os.listdir("/proc"):
        if name.isdigit() and (fields := stat_fields(name)) and fields[0] != "Z":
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


def tree_pss_mib(root):
    """The proportional set size summed over the process tree: shared pages
    split between the processes that map them, so the engine's code counts
    once, not once per process."""
    return sum(pss_kib(pid) for pid in process_tree(root)) / 1024.0


def tree_cpu_seconds(root):
    """User and system CPU time of every live process of the tree, all threads."""
    ticks = 0
    for pid in process_tree(root):
        if fields := stat_fields(pid):
            ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def tree_cpu_share(root, seconds):
    """The tree's CPU time over the next `seconds`, as a share of one core.
    Processes that start or end meanwhile are not fully counted; the caller
    measures a settled program."""
    before, started = tree_cpu_seconds(root), time.monotonic()
    time.sleep(seconds)
    return (tree_cpu_seconds(root) - before) / (time.monotonic() - started)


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


class Contender:
    """One of the programs compared, and the figures of its runs."""

    def __init__(self, name, run):
        self.name = name
        self.run = run  # (site, desktop, token) -> {figure: value}
        self.figures = {}


def alternate(contenders, runs, warmup, site, desktop):
    """Runs each contender `warmup` + `runs` times, taking turns and
    alternating which goes first, so that neither always follows the other
    nor meets the machine's slow moments alone. Warm-up runs (the first start
    from a cold disk cache pays for reading the engine's libraries) are not
    counted."""
    token = 0
    for index in range(warmup + runs):
        order = contenders if index % 2 == 0 else list(reversed(contenders))
        for contender in order:
            token += 1
            site.arm(token)
            figures = contender.run(site, desktop, token)
            warm = index < warmup
            shown = " ".join(f"{k}={v:.1f}" for k, v in figures.items())
            sys.stderr.write(f"{'warm-up' if warm else f'run {index - warmup + 1}'}: {contender.name:<10}{shown}\n")
            if not warm:
                for name, value in figures.items():
                    contender.figures.setdefault(name, []).append(value)


def run_alternating(contenders, runs, warmup, reporting, pages=None, **desktop_options):
    """Serves the site (pages named in `reporting` report their load), starts
    a desktop, runs the contenders in turn (see alternate) and takes both down;
    returns the load average before and after, which say how busy the machine
    was."""
    try:
        site = Site(reporting, pages)
    except OSError as error:
        raise SystemExit(f"cannot serve the site on {SITE}: {error}")
    try:
        desktop = Desktop(**desktop_options)
        try:
            before = load_average()
            alternate(contenders, runs, warmup, site, desktop)
        finally:
            desktop.close()
    finally:
        site.close()
    return before, load_average()


def print_table(comparisons, out=sys.stdout):
    """Median, min and max of two sets of values, their ratio and difference,
    for each comparison: (label, format, (name, values), (name, values))."""
    def row(label, who, values, fmt):
        cells = "".join(f"{v:>10{fmt}}" for v in values)
        out.write(f"{label:<20}{who:<10}{cells}\n")

    def summary(values):
        return [statistics.median(values), min(values), max(values)]

    out.write(f"{'':<30}{'median':>10}{'min':>10}{'max':>10}\n")
    for label, fmt, (name_a, values_a), (name_b, values_b) in comparisons:
        a, b = summary(values_a), summary(values_b)
        row(label, name_a, a, fmt)
        row("", name_b, b, fmt)
        row("", "ratio", [x / y if y else float("nan") for x, y in zip(a, b)], ".2f")
        row("", "diff", [x - y for x, y in zip(a, b)], fmt)


def side_by_side(ours, peer, figures):
    """Comparisons of the same figures of two contenders: (figure, label, format)."""
    return [(label, fmt, (ours.name, ours.figures[name]), (peer.name, peer.figures[name]))
            for name, label, fmt in figures]


def load_average():
    return os.getloadavg()[0]
