#!/usr/bin/env python3
"""Start-up time and memory of tavoren against the engine's floor.

Both programs run in turn on the same private desktop (X server, session bus,
window manager), each with a fresh home, and show the same portal landing page
served from demo/, whose window `load` event is reported back to the server;
the time from starting the program to that report is the start-up time. Two
seconds later the proportional set size (PSS) of the program's whole process
tree, web engine helpers included, is its memory.
"""

import argparse
import atexit
import os
import random
import sys
import time

import benchlib
from benchlib import Contender, Home

# The launcher: its window, and where its browser lies in it.
LAUNCHER_WINDOW = "1127x621"
LAUNCHER_VIEW = "486,195,605x365"
SETTLE = 2.0
# What start_and_measure measures, as the table shows it.
FIGURES = [("request_ms", "start->request ms", ".0f"), ("load_ms", "start->load ms", ".0f"), ("pss_mib", "PSS MiB", ".1f"), ("processes", "processes", ".0f")]


def start_and_measure(name, argv, inspect=None, warm_profile=False):
    """A contender that starts `argv(ver)` and measures its start-up;
    `inspect(output)`, if given, adds figures read from the settled program's
    output file. With `warm_profile` every start after the first finds the
    home, profile and cache the one before left, as a player's does."""
    kept = None

    def run(site, desktop, token):
        nonlocal kept
        home = kept or Home(desktop)
        if warm_profile and not kept:
            kept = home
            atexit.register(home.close)
        try:
            started = time.monotonic()
            process = home.start(argv(random.randint(0, 32767)))
            try:
                loaded = site.wait_loaded()
                if loaded is None or process.poll() is not None:
                    home.fail(name, "exited" if process.poll() is not None else "did not load the page")
                time.sleep(SETTLE)
                requested = site.wait("request")[0][0]
                figures = {"request_ms": (requested - started) * 1000.0, "load_ms": (loaded - started) * 1000.0, "pss_mib": benchlib.tree_pss_mib(process.pid),
                           "processes": len(benchlib.process_tree(process.pid))}
                if inspect:
                    figures.update(inspect(home.output))
                return figures
            finally:
                benchlib.end_tree(process)
        finally:
            if home is not kept:
                home.close()
    return Contender(name, run)


def main():
    default_bin = os.path.join(benchlib.REPO, "build", "bin")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="starts of each program (default 7)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed starts of each program first, so neither pays for a cold disk cache (default 1)")
    parser.add_argument("--tavoren", default=os.path.join(default_bin, "tavoren"), help="the program")
    parser.add_argument("--floor", default=os.path.join(default_bin, "bench-minimal-webview"),
                        help="the web view program")
    parser.add_argument("--against", metavar="TAVOREN",
                        help="compare with another build of tavoren instead of the floor, to measure one change alone")
    parser.add_argument("--floor-window", choices=("launcher", "view"), default="launcher",
                        help="the floor's window: the launcher's size with the view where the launcher has its "
                             "browser (default), or only as large as the view")
    parser.add_argument("--no-window-manager", action="store_true", help="a bare X server, without openbox")
    parser.add_argument("--no-bus", action="store_true", help="no session bus")
    parser.add_argument("--profile", choices=("fresh", "warm"), default="warm",
                        help="each program keeps its home, profile and cache from one start to the next, as a "
                             "player's does (default), or every start has a fresh one, as a first start does")
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    for path in (args.tavoren, args.against or args.floor):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")

    benchlib.enter_private_network()
    if os.environ.get("TAVOREN_E2E_NETNS") != "1":
        sys.stderr.write("note: not root, so no private network; port 8631 must be free\n")

    floor_window = ["--window", LAUNCHER_WINDOW, "--view", LAUNCHER_VIEW] if args.floor_window == "launcher" else []
    warm = args.profile == "warm"
    tavoren = start_and_measure("tavoren", lambda ver: [os.path.abspath(args.tavoren)], warm_profile=warm)
    if args.against:
        floor = start_and_measure("against", lambda ver: [os.path.abspath(args.against)], warm_profile=warm)
    else:
        floor = start_and_measure("floor", lambda ver: [os.path.abspath(args.floor), *floor_window,
                                                        benchlib.landing_url(ver)], warm_profile=warm)
    load_before, load_after = benchlib.run_alternating(
        [tavoren, floor], args.runs, args.warmup, [benchlib.LANDING_PATH],
        bus=not args.no_bus, window_manager=not args.no_window_manager)
    # Other work on the machine slows both programs; the load says how much.
    sys.stdout.write(f"{args.runs} runs each after {args.warmup} warm-up; window manager "
                     f"{'no' if args.no_window_manager else 'openbox'}, session bus {'no' if args.no_bus else 'yes'}, "
                     f"floor window {args.floor_window}, {args.profile} profile; load average {load_before:.2f} before, {load_after:.2f} after\n")
    benchlib.print_table(benchlib.side_by_side(tavoren, floor, FIGURES))


if __name__ == "__main__":
    main()
