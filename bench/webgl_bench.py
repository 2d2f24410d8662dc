#!/usr/bin/env python3
"""Start-up time and memory of tavoren allowing WebGL on software OpenGL, against the build before it.

On the benchmark's private X server OpenGL is drawn in software (llvmpipe), so
at every start the newer build asks the OpenGL renderer's name and adds the
engine's software WebGL switch; the build before it does neither. Both start
as in startup_bench.py, taking turns on one desktop, each with a fresh home,
and show the portal landing page. After each start the script also reads from
the program's output whether the engine took the switch, so that the table is
known to compare what it says it does.
"""

import argparse
import os
import sys

import benchlib
from startup_bench import FIGURES, start_and_measure


def switch_in_effect(output):
    """1 if the engine started with its GPU blocklist ignored, as the switch
    makes it: Qt WebEngine 6.4 writes the switches it starts with on standard
    error."""
    with open(output, "rb") as f:
        return {"switch": int(b"ignore-gpu-blocklist" in f.read())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", required=True, help="tavoren built without the WebGL choice")
    parser.add_argument("--after", default=os.path.join(benchlib.REPO, "build", "bin", "tavoren"),
                        help="tavoren built with it (default build/bin/tavoren)")
    parser.add_argument("--runs", type=int, default=7, help="starts of each build (default 7)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="untimed starts of each build first, so neither pays for a cold disk cache (default 1)")
    args = parser.parse_args()
    if args.runs < 1 or args.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    for path in (args.before, args.after):
        if not os.access(path, os.X_OK):
            parser.error(f"not an executable: {path}")

    benchlib.enter_private_network()
    if os.environ.get("TAVOREN_E2E_NETNS") != "1":
        sys.stderr.write("note: not root, so no private network; port 8631 must be free\n")

    after = start_and_measure("after", lambda ver: [os.path.abspath(args.after)], switch_in_effect)
    before = start_and_measure("before", lambda ver: [os.path.abspath(args.before)], switch_in_effect)
    load_before, load_after = benchlib.run_alternating([after, before], args.runs, args.warmup,
                                                       [benchlib.LANDING_PATH])
    # Other work on the machine slows both builds; the load says how much.
    sys.stdout.write(f"{args.runs} runs each after {args.warmup} warm-up; load average {load_before:.2f} before, "
                     f"{load_after:.2f} after\n"
                     f"software WebGL switch in effect: after {sum(after.figures['switch'])}/{args.runs} starts, "
                     f"before {sum(before.figures['switch'])}/{args.runs}\n")
    benchlib.print_table(benchlib.side_by_side(after, before, FIGURES))


if __name__ == "__main__":
    main()
