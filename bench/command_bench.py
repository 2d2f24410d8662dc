#!/usr/bin/env python3
"""Runs the command server and the plain C echo floor in turns under the same
closed-loop load and prints medians, ranges and ratios, then measures what the
command server costs while its connections sit idle.

Every run gets a freshly started server, so that connections of an earlier
run cannot change the "count:N" reply of the next one. The two servers take
turns, the first of each pair alternating, and each round goes over every point
before the next starts, so that a busy moment of the machine falls on both
servers and on all points rather than on one.
"""

import argparse
import json
import os
import selectors
import signal
import socket
import statistics
import subprocess
import sys
import time
from pathlib import Path

REQUESTS = ("check", "echo")
CONCURRENCY = (1, 8, 64)
SERVERS = (("tavoren", "bench-command-server"), ("floor", "bench-echo-floor"))
TARGETS = ("bench-command-server", "bench-echo-floor", "bench-command-client")
# Bounds on what should take milliseconds, so that a broken server stops the
# run instead of hanging it.
START_LIMIT_S = 10
STOP_LIMIT_S = 10
REPLY_LIMIT_S = 10

HELLO_UTF16 = "hello".encode("utf-16-le")
HELLO_ECHO = "服务器：hello".encode("gbk")
CHECK_UTF16 = "check".encode("utf-16-le")
TICK_US = 1e6 / os.sysconf("SC_CLK_TCK")
SOURCE_DIR = Path(__file__).resolve().parent.parent


class Server:
    """One server process on a port of the system's choosing."""

    def __init__(self, executable):
        self.process = subprocess.Popen([str(executable), "0"], stdout=subprocess.PIPE, text=True)
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            if not selector.select(START_LIMIT_S):
                self.process.kill()
                raise RuntimeError(f"{executable.name} did not start listening")
        line = self.process.stdout.readline()
        if not line.startswith("listening on 127.0.0.1:"):
            self.process.kill()
            raise RuntimeError(f"{executable.name}: unexpected first line {line!r}")
        self.port = int(line.rsplit(":", 1)[1])

    def cpu_ticks(self):
        """User and system time of the whole process, all threads, in clock ticks."""
        fields = Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]), int(fields[12])

    def threads(self):
        for line in Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
            if line.startswith("Threads:"):
                return int(line.split()[1])
        raise RuntimeError("no thread count in /proc status")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(STOP_LIMIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise RuntimeError(f"server {self.process.pid} did not stop within {STOP_LIMIT_S} s")


def run_server(executable, work):
    server = Server(executable)
    try:
        return work(server)
    finally:
        server.stop()


def run_client(client, port, kind, request, connections, args):
    command = [str(client), "--port", str(port), "--server", kind, "--request", request,
               "--connections", str(connections), "--seconds", str(args.seconds), "--warmup", str(args.warmup)]
    done = subprocess.run(command, capture_output=True, text=True,
                          timeout=args.warmup + args.seconds + 3 * REPLY_LIMIT_S)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def loaded_run(server, client, kind, request, connections, args):
    """The client's figures plus the server's CPU time per answered request,
    which the load of other processes on the machine disturbs far less than
    the request rate."""
    user_before, system_before = server.cpu_ticks()
    result = run_client(client, server.port, kind, request, connections, args)
    user_after, system_after = server.cpu_ticks()
    user_ticks = user_after - user_before
    result["cpu_us_per_req"] = (user_ticks + system_after - system_before) * TICK_US / result["all_requests"]
    result["user_us_per_req"] = user_ticks * TICK_US / result["all_requests"]
    return result


def measure(bin_dir, args):
    """Per point (request, connections) and server, the list of its runs."""
    points = [(request, connections) for request in args.requests for connections in args.connections]
    runs = {point: {kind: [] for kind, _ in SERVERS} for point in points}
    for index in range(args.runs):
        order = SERVERS if index % 2 == 0 else SERVERS[::-1]
        for request, connections in points:
            for kind, executable in order:
                print(f"  {index + 1}/{args.runs}: {request} x{connections} on {kind}...",
                      file=sys.stderr, flush=True)
                runs[request, connections][kind].append(run_server(bin_dir / executable, lambda server: loaded_run(
                    server, bin_dir / "bench-command-client", kind, request, connections, args)))
    return runs


def exchange(connection, request, reply_length):
    connection.sendall(request)
    reply = b""
    while len(reply) < reply_length:
        piece = connection.recv(reply_length - len(reply))
        if not piece:
            raise RuntimeError("the server closed a connection")
        reply += piece
    return reply


def check_count(connection, expected):
    reply = exchange(connection, CHECK_UTF16, len(f"count:{expected}"))
    if reply != f"count:{expected}".encode():
        raise RuntimeError(f"check replied {reply!r} with {expected} connections open")


def idle_cost(server, count, seconds):
    """CPU ticks the server spends while `count` open connections send nothing."""
    connections = []
    try:
        for _ in range(count):
            connection = socket.create_connection(("127.0.0.1", server.port), timeout=REPLY_LIMIT_S)
            connections.append(connection)
            # Once a connection has been answered its thread is serving it.
            if exchange(connection, HELLO_UTF16, len(HELLO_ECHO)) != HELLO_ECHO:
                raise RuntimeError("unexpected echo reply")
        check_count(connections[-1], count)
        threads = server.threads()
        before = sum(server.cpu_ticks())
        time.sleep(seconds)  # the idle window is the measurement itself
        after = sum(server.cpu_ticks())
        check_count(connections[0], count)
        return after - before, threads
    finally:
        for connection in connections:
            connection.close()


def spread(values, digits):
    """Median and range of a list of figures, e.g. "41200 (39800-43100)"."""
    return (f"{statistics.median(values):.{digits}f} "
            f"({min(values):.{digits}f}-{max(values):.{digits}f})")


def print_tables(runs):
    metrics = (("req_per_s", "requests per second", 0),
               ("p50_us", "median round trip, us", 1),
               ("p99_us", "99th percentile round trip, us", 1),
               ("cpu_us_per_req", "server CPU time per answered request, us", 1),
               # The system part, the sockets and the threads, should be the same for both
               # servers; the user part is their own work.
               ("user_us_per_req", "of which user time, us", 2))
    for key, title, digits in metrics:
        header = (f"{'request':<8}{'conns':>6} | {'tavoren median (min-max)':>28} | "
                  f"{'floor median (min-max)':>28} | {'ratio':>5} {'(pairs min-max)':>15}")
        print(f"\n{title}")
        print(header)
        print("-" * len(header))
        for (request, connections), by_server in runs.items():
            ours = [run[key] for run in by_server["tavoren"]]
            floor = [run[key] for run in by_server["floor"]]
            pairs = [a / b if b else float("nan") for a, b in zip(ours, floor)]
            median_floor = statistics.median(floor)
            ratio = statistics.median(ours) / median_floor if median_floor else float("nan")
            print(f"{request:<8}{connections:>6} | {spread(ours, digits):>28} | {spread(floor, digits):>28} | "
                  f"{ratio:>5.2f} {f'({min(pairs):.2f}-{max(pairs):.2f})':>15}")
    print("\nratio: median of tavoren / median of the floor; pairs: the same for the two servers' "
          "back-to-back runs of each round")


def build(build_dir):
    """Configures (once) and builds the three programs; returns their directory."""
    # Its output goes with the progress lines, leaving standard output to the tables.
    if not (build_dir / "CMakeCache.txt").exists():
        subprocess.run(["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTAVOREN_BUILD_GUI=OFF"],
                       check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", *TARGETS], check=True, stdout=sys.stderr)
    return build_dir / "bin"


def list_of(kind, allowed=None):
    def parse(text):
        values = [kind(item) for item in text.split(",")]
        if allowed is not None and any(value not in allowed for value in values):
            raise argparse.ArgumentTypeError(f"choose from {', '.join(map(str, allowed))}")
        return values
    return parse


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", type=Path,
                        help="directory of bench-command-server, bench-echo-floor and bench-command-client; "
                             "without it they are built in build-bench/ of the source tree")
    parser.add_argument("--runs", type=int, default=5, help="runs of each server at each point")
    parser.add_argument("--seconds", type=float, default=2, help="measured time of each run")
    parser.add_argument("--warmup", type=float, default=0.5, help="unmeasured time before it")
    parser.add_argument("--requests", type=list_of(str, REQUESTS), default=list(REQUESTS),
                        help="comma-separated, default check,echo")
    parser.add_argument("--connections", type=list_of(int), default=list(CONCURRENCY),
                        help="comma-separated, default 1,8,64")
    parser.add_argument("--idle-connections", type=int, default=100, help="0 skips the idle test")
    parser.add_argument("--idle-seconds", type=float, default=10)
    args = parser.parse_args()
    if args.runs < 1 or any(n < 1 for n in args.connections):
        parser.error("need at least one run and one connection")

    bin_dir = args.bin if args.bin else build(SOURCE_DIR / "build-bench")
    for name in TARGETS:
        if not os.access(bin_dir / name, os.X_OK):
            parser.error(f"{bin_dir / name} not found; build it or leave out --bin")

    load = os.getloadavg()
    print(f"{os.cpu_count()} CPUs, load average {load[0]:.2f} at start; {args.runs} runs of each server "
          f"per point, {args.warmup:g} s warm-up and {args.seconds:g} s measured each", flush=True)
    print_tables(measure(bin_dir, args))
    print(f"load average {os.getloadavg()[0]:.2f} at the end")

    if args.idle_connections > 0:
        ticks, threads = run_server(bin_dir / "bench-command-server",
                                    lambda server: idle_cost(server, args.idle_connections, args.idle_seconds))
        print(f"\nidle: {args.idle_connections} open connections for {args.idle_seconds:g} s "
              f"({threads} server threads): server CPU time {ticks} ticks = {ticks * TICK_US / 1000:.0f} ms "
              f"(utime+stime, {TICK_US / 1000:.0f} ms per tick)")


if __name__ == "__main__":
    main()
