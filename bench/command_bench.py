#!/usr/bin/env python3
"""Runs the command server and the plain C echo floor side by side under the
same closed-loop load and prints one table, then measures what the command
server costs while its connections sit idle.

Every run gets a freshly started server, so that connections of an earlier
run cannot change the "count:N" reply of the next one.
"""

import argparse
import json
import os
import selectors
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

REQUESTS = ("check", "echo")
CONCURRENCY = (1, 8, 64)
# Bounds on what should take milliseconds, so that a broken server stops the
# run instead of hanging it.
START_LIMIT_S = 10
STOP_LIMIT_S = 10
REPLY_LIMIT_S = 10

HELLO_UTF16 = "hello".encode("utf-16-le")
HELLO_ECHO = "服务器：hello".encode("gbk")
CHECK_UTF16 = "check".encode("utf-16-le")
TICK_US = 1e6 / os.sysconf("SC_CLK_TCK")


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
        """User plus system time of the whole process, all threads, in clock ticks."""
        fields = Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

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
    before = server.cpu_ticks()
    result = run_client(client, server.port, kind, request, connections, args)
    ticks = server.cpu_ticks() - before
    result["cpu_us_per_req"] = ticks * TICK_US / result["all_requests"]
    return result


def measure(bin_dir, args):
    rows = []
    for request in REQUESTS:
        for connections in CONCURRENCY:
            row = {"request": request, "connections": connections}
            for kind, executable in (("tavoren", "bench-command-server"), ("floor", "bench-echo-floor")):
                print(f"  {request} x{connections} on {kind}...", file=sys.stderr, flush=True)
                row[kind] = run_server(bin_dir / executable, lambda server: loaded_run(
                    server, bin_dir / "bench-command-client", kind, request, connections, args))
            rows.append(row)
    return rows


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
        before = server.cpu_ticks()
        time.sleep(seconds)  # the idle window is the measurement itself
        after = server.cpu_ticks()
        check_count(connections[0], count)
        return after - before, threads
    finally:
        for connection in connections:
            connection.close()


def print_table(rows):
    header = (f"{'request':<8}{'conns':>6} | {'tavoren req/s':>13}{'p50 us':>9}{'p99 us':>9}{'cpu us':>8} | "
              f"{'floor req/s':>12}{'p50 us':>9}{'p99 us':>9}{'cpu us':>8} | {'ratio':>6}")
    print(header)
    print("-" * len(header))
    for row in rows:
        ours, floor = row["tavoren"], row["floor"]
        ratio = ours["req_per_s"] / floor["req_per_s"] if floor["req_per_s"] else float("nan")
        print(f"{row['request']:<8}{row['connections']:>6} | "
              f"{ours['req_per_s']:>13.0f}{ours['p50_us']:>9.1f}{ours['p99_us']:>9.1f}{ours['cpu_us_per_req']:>8.1f} | "
              f"{floor['req_per_s']:>12.0f}{floor['p50_us']:>9.1f}{floor['p99_us']:>9.1f}{floor['cpu_us_per_req']:>8.1f} | "
              f"{ratio:>6.2f}")
    print("ratio: tavoren / floor requests per second; cpu us: server CPU time per answered request")


def main():
    default_bin = Path(__file__).resolve().parent.parent / "build" / "bin"
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", type=Path, default=default_bin,
                        help="directory of bench-command-server, bench-echo-floor and bench-command-client")
    parser.add_argument("--seconds", type=float, default=5, help="measured time of each run")
    parser.add_argument("--warmup", type=float, default=1, help="unmeasured time before it")
    parser.add_argument("--idle-connections", type=int, default=100)
    parser.add_argument("--idle-seconds", type=float, default=10)
    args = parser.parse_args()
    for name in ("bench-command-server", "bench-echo-floor", "bench-command-client"):
        if not os.access(args.bin / name, os.X_OK):
            parser.error(f"{args.bin / name} not found; build it or pass --bin")

    load = os.getloadavg()
    print(f"{os.cpu_count()} CPUs, load average {load[0]:.2f} at start; "
          f"{args.warmup:g} s warm-up, {args.seconds:g} s measured per run", flush=True)
    print_table(measure(args.bin, args))

    ticks, threads = run_server(args.bin / "bench-command-server",
                                lambda server: idle_cost(server, args.idle_connections, args.idle_seconds))
    print(f"\nidle: {args.idle_connections} open connections for {args.idle_seconds:g} s "
          f"({threads} server threads): server CPU time {ticks} ticks = {ticks * TICK_US / 1000:.0f} ms "
          f"(utime+stime, {TICK_US / 1000:.0f} ms per tick)")


if __name__ == "__main__":
    main()
