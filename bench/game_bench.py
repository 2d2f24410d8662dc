#!/usr/bin/env python3
"""What the player feels of the game window, each figure side by side with its
floor or peer in one alternating run:

  handoff  hand-off -> game page `load`: tavoren, its launcher on the portal,
           told by its command service to start a game; against the floor,
           a bare web view on the same engine that is shown and sent from a
           blank page to the same game page.
  fps      frames per second (requestAnimationFrame) of a canvas game page
           and of a WebGL page: in tavoren's game window against the same
           pages in `chromium --app` with a window of the same size.
  hidden   CPU of the whole process tree while a game page animates, shown,
           then hidden to the tray.
  return   summed PSS after a game and a return to the launcher, against
           before the game was opened.
"""

import argparse
import math
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import time

import benchlib
from benchlib import Contender, Home

LAUNCHER_PORT = 3581
GAME_PATH = "/playgame_1.html"
# The game window at its normal size on the benchmark's screen, which has no
# panel: nine tenths of the screen, centred; its browser below the 45-pixel
# title bar inside a 2-pixel frame.
GAME_WINDOW = (80, 45, 1439, 809)
GAME_VIEW = "0,47,1439x760"
# The title bar's buttons, centres in the window.
HIDE_BUTTON = (1439 - 2 - 422 + 170 + 40, 2 + 18 + 12)
BACK_BUTTON = (1439 - 2 - 422 + 0 + 40, 2 + 18 + 12)
SETTLE = 2.0
FPS_SECONDS = 5
CPU_SECONDS = 10.0

# An animated canvas, busy enough to be a game: it reports the frames it drew
# in each second.
FRAME_COUNTER = """
var frames = 0, since = 0;
function counted(now) {
  if (!since) since = now;
  frames++;
  if (now - since >= 1000) { report('fps', (frames * 1000 / (now - since)).toFixed(1)); frames = 0; since = now; }
}
"""
CANVAS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>canvas</title></head>
<body style="margin:0;overflow:hidden;background:#000"><canvas id="c"></canvas><script>
""" + FRAME_COUNTER + """
var c = document.getElementById('c'), g = c.getContext('2d');
c.width = innerWidth; c.height = innerHeight;
var sprites = [];
for (var i = 0; i < 400; i++)
  sprites.push({x: Math.random() * c.width, y: Math.random() * c.height,
                dx: Math.random() * 4 - 2, dy: Math.random() * 4 - 2, hue: i % 360});
function frame(now) {
  g.fillStyle = '#101018'; g.fillRect(0, 0, c.width, c.height);
  for (var s of sprites) {
    s.x = (s.x + s.dx + c.width) % c.width; s.y = (s.y + s.dy + c.height) % c.height;
    g.fillStyle = 'hsl(' + s.hue + ',80%,60%)';
    g.beginPath(); g.arc(s.x, s.y, 6, 0, 6.283); g.fill();
  }
  counted(now);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>"""
WEBGL_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>webgl</title></head>
<body style="margin:0;overflow:hidden;background:#000"><canvas id="c"></canvas><script>
""" + FRAME_COUNTER + """
var c = document.getElementById('c');
c.width = innerWidth; c.height = innerHeight;
var gl = c.getContext('webgl');
if (!gl) {
  report('nowebgl');
} else {
  var vs = gl.createShader(gl.VERTEX_SHADER);
  gl.shaderSource(vs, 'attribute vec2 p; uniform float t; void main() {' +
    ' float a = t + p.x * 6.283; gl_Position = vec4(0.8 * cos(a), 0.8 * sin(a) * p.y, 0.0, 1.0); }');
  gl.compileShader(vs);
  var fs = gl.createShader(gl.FRAGMENT_SHADER);
  gl.shaderSource(fs, 'precision mediump float; uniform float t;' +
    ' void main() { gl_FragColor = vec4(0.5 + 0.5 * sin(t), 0.6, 0.9, 1.0); }');
  gl.compileShader(fs);
  var prog = gl.createProgram(); gl.attachShader(prog, vs); gl.attachShader(prog, fs);
  gl.linkProgram(prog); gl.useProgram(prog);
  var points = [];
  for (var i = 0; i < 3000; i++) points.push(i / 3000, (i % 7) / 7);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(points), gl.STATIC_DRAW);
  var at = gl.getAttribLocation(prog, 'p');
  gl.enableVertexAttribArray(at); gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
  var t = gl.getUniformLocation(prog, 't');
  var frame = function (now) {
    gl.clearColor(0.05, 0.05, 0.1, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform1f(t, now / 1000); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 3000);
    counted(now);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
</script></body></html>"""
PAGES = {"/bench/canvas.html": CANVAS_PAGE, "/bench/webgl.html": WEBGL_PAGE}


def jumpto(address):
    """Asks the launcher's command service to open an address, as a plug-in
    of the portal does: UTF-16LE fields joined by '#'. The service drops the
    first 18 characters of the address (the plug-ins send the hand-off form),
    and the hand-off form that is left starts the game with any address."""
    request = ("jumpto#client://loadgame|client://loadgame|" + address).encode("utf-16-le")
    with socket.create_connection(("127.0.0.1", LAUNCHER_PORT), timeout=10) as connection:
        connection.sendall(request)


def wait_command_service(timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        try:
            socket.create_connection(("127.0.0.1", LAUNCHER_PORT), timeout=1).close()
            return
        except OSError:
            if time.monotonic() > deadline:
                raise SystemExit("the launcher's command service did not answer")
            time.sleep(0.05)


def click(desktop, window_point):
    x, y = GAME_WINDOW[0] + window_point[0], GAME_WINDOW[1] + window_point[1]
    desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])


class Session:
    """One start of a program in a fresh home, ended on leaving."""

    def __init__(self, name, desktop, argv, **kwargs):
        self.name = name
        self.home = Home(desktop)
        self.started = time.monotonic()
        self.process = self.home.start(argv, **kwargs)

    def wait_loaded(self, site, count=1):
        loaded = site.wait_loaded(count=count)
        if loaded is None or self.process.poll() is not None:
            self.home.fail(self.name, "exited" if self.process.poll() is not None else f"did not load page {count}")
        return loaded

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            benchlib.end_tree(self.process)
        finally:
            self.home.close()


def open_game(session, site, address, loads_before=1):
    """Waits for the portal, hands `address` off; the time it was asked."""
    session.wait_loaded(site, loads_before)
    wait_command_service()
    time.sleep(SETTLE)
    asked = time.monotonic()
    jumpto(address)
    return asked


def bench_handoff(args):
    game = benchlib.site_url(GAME_PATH + "?server=1")

    def tavoren(site, desktop, token):
        with Session("tavoren", desktop, [args.tavoren]) as session:
            asked = open_game(session, site, game)
            return {"handoff_ms": (session.wait_loaded(site, 2) - asked) * 1000.0}

    def floor(site, desktop, token):
        argv = [args.floor, "--window", "1127x621", "--view", "486,195,605x365",
                benchlib.landing_url(random.randint(0, 32767)), "--then", game,
                "--then-window", f"{GAME_WINDOW[2]}x{GAME_WINDOW[3]}", "--then-view", GAME_VIEW]
        with Session("floor", desktop, argv, stdin=subprocess.PIPE) as session:
            session.wait_loaded(site)
            time.sleep(SETTLE)
            asked = time.monotonic()
            session.process.stdin.write(b"go\n")
            session.process.stdin.flush()
            return {"handoff_ms": (session.wait_loaded(site, 2) - asked) * 1000.0}

    ours, peer = Contender("tavoren", tavoren), Contender("floor", floor)
    return [ours, peer], lambda: benchlib.side_by_side(ours, peer, [("handoff_ms", "hand-off->load ms", ".0f")])


def median_fps(session, site, loads):
    """The median of the page's per-second frame rates after its first
    second; not a number if the page has no WebGL."""
    session.wait_loaded(site, loads)
    if site.wait("nowebgl", timeout=0):
        sys.stderr.write(f"{session.name} has no WebGL\n")
        return math.nan
    reports = site.wait("fps", count=FPS_SECONDS + 1)
    if reports is None:
        session.home.fail(session.name, "reported no frame rate")
    return statistics.median(float(value) for _, value in reports[1:])


def bench_fps(args):
    chromium = shutil.which("chromium")
    if not chromium:
        raise SystemExit("fps needs chromium (apt-get install chromium)")

    # Tavoren's game page is its second page, after the portal.
    def contender(name, start, loads):
        def run(site, desktop, token):
            figures = {}
            for page in PAGES:
                site.arm(f"{token}{page}")
                with start(site, desktop, benchlib.site_url(page)) as session:
                    figures[page] = median_fps(session, site, loads)
            return figures
        return Contender(name, run)

    def tavoren(site, desktop, address):
        session = Session("tavoren", desktop, [args.tavoren])
        try:
            open_game(session, site, address)
        except BaseException:
            session.__exit__(None, None, None)
            raise
        return session

    def chromium_app(site, desktop, address):
        # Its profile goes to the fresh home's configuration folder.
        return Session("chromium", desktop, [
            chromium, f"--app={address}", "--no-first-run", "--no-default-browser-check", "--password-store=basic",
            f"--window-position={GAME_WINDOW[0]},{GAME_WINDOW[1]}", f"--window-size={GAME_WINDOW[2]},{GAME_WINDOW[3]}",
            *args.chromium_flag] + (["--no-sandbox"] if os.geteuid() == 0 else []))

    ours, peer = contender("tavoren", tavoren, 2), contender("chromium", chromium_app, 1)
    return [ours, peer], lambda: benchlib.side_by_side(
        ours, peer, [(page, page.rpartition("/")[2].replace(".html", " fps"), ".1f") for page in PAGES])


def bench_hidden(args):
    def run(site, desktop, token):
        with Session("tavoren", desktop, [args.tavoren]) as session:
            open_game(session, site, benchlib.site_url("/bench/canvas.html"))
            session.wait_loaded(site, 2)
            time.sleep(SETTLE)
            shown = benchlib.tree_cpu_share(session.process.pid, CPU_SECONDS)
            click(desktop, HIDE_BUTTON)
            time.sleep(SETTLE)
            hidden = benchlib.tree_cpu_share(session.process.pid, CPU_SECONDS)
        return {"hidden": hidden * 100, "shown": shown * 100}

    ours = Contender("tavoren", run)
    return [ours], lambda: [("CPU % of a core", ".1f", ("hidden", ours.figures["hidden"]),
                             ("shown", ours.figures["shown"]))]


def bench_return(args):
    def run(site, desktop, token):
        with Session("tavoren", desktop, [args.tavoren]) as session:
            session.wait_loaded(site)
            time.sleep(SETTLE)
            before = benchlib.tree_pss_mib(session.process.pid)
            open_game(session, site, benchlib.site_url(GAME_PATH + "?server=1"))
            session.wait_loaded(site, 2)
            time.sleep(SETTLE)
            playing = benchlib.tree_pss_mib(session.process.pid)
            click(desktop, BACK_BUTTON)
            session.wait_loaded(site, 3)
            time.sleep(SETTLE)
            after = benchlib.tree_pss_mib(session.process.pid)
        return {"before": before, "in game": playing, "after": after}

    ours = Contender("tavoren", run)
    return [ours], lambda: [("PSS MiB", ".1f", ("after", ours.figures["after"]), ("before", ours.figures["before"])),
                            ("", ".1f", ("in game", ours.figures["in game"]), ("before", ours.figures["before"]))]


BENCHES = {"handoff": bench_handoff, "fps": bench_fps, "hidden": bench_hidden, "return": bench_return}


def main():
    default_bin = os.path.join(benchlib.REPO, "build", "bin")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
    parser.add_argument("bench", choices=BENCHES)
    parser.add_argument("--runs", type=int, default=5, help="runs of each contender (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="uncounted runs of each first (default 1)")
    parser.add_argument("--tavoren", default=os.path.join(default_bin, "tavoren"), help="the program")
    parser.add_argument("--floor", default=os.path.join(default_bin, "bench-minimal-webview"),
                        help="the web view program")
    parser.add_argument("--chromium-flag", action="append", default=[],
                        help="a switch for chromium in the fps bench (repeatable)")
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    args.tavoren, args.floor = os.path.abspath(args.tavoren), os.path.abspath(args.floor)

    benchlib.enter_private_network()
    contenders, comparisons = BENCHES[args.bench](args)
    load_before, load_after = benchlib.run_alternating(contenders, args.runs, args.warmup,
                                                       [benchlib.LANDING_PATH, GAME_PATH, *PAGES], PAGES)
    sys.stdout.write(f"{args.bench}: {args.runs} runs each after {args.warmup} warm-up; load average "
                     f"{load_before:.2f} before, {load_after:.2f} after\n")
    benchlib.print_table(comparisons())


if __name__ == "__main__":
    main()
