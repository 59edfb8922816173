#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one benchmark program of two or more builds in turns (A B A B ...) and
prints each figure's median and spread per build, so a change is read against
the build before it on the same machine at the same time.

  bench/compare.py --bench latency_bench --x --rounds 3 build-main build

--x runs each under an X server of its own (bench/under-x.sh); --filter passes
a --benchmark_filter; --env NAME=VALUE sets an input (VELKO_STREAM_SECONDS,
VELKO_ROUNDS, VELKO_IDLE_LINES, VELKO_PEER). Each run's own summary lines are
printed as they come, headed by the build and the round.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATE = re.compile(r"^\d{4}-\d\d-\d\dT")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run(build, args, env, out_path):
    program = os.path.join(os.path.abspath(build), "bench", args.bench)
    command = [program, "--benchmark_format=console",
               "--benchmark_out_format=json", "--benchmark_out=" + out_path]
    if args.filter:
        command.append("--benchmark_filter=" + args.filter)
    if args.x:
        command = [os.path.join(HERE, "under-x.sh")] + command
    done = subprocess.run(command, env=env, cwd=tempfile.gettempdir(),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = [l for l in done.stdout.splitlines()
             if ":" in l and not DATE.match(l)
             and not l.startswith((" ", "BM_", "Run on", "CPU Caches", "Load Average", "Running ",
                                   "***WARNING", "QStandardPaths", "Qt platform"))]
    if done.returncode != 0 or not os.path.exists(out_path):
        lines += done.stdout.splitlines()[-5:]
        return lines, {}, done.returncode or 1
    with open(out_path) as f:
        report = json.load(f)
    os.remove(out_path)
    return lines, report, done.returncode


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--bench", required=True, help="benchmark program in BUILD/bench/")
    p.add_argument("--filter", help="--benchmark_filter regex")
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--x", action="store_true", help="under a real X server (Xvfb)")
    p.add_argument("--env", action="append", default=[], metavar="NAME=VALUE")
    p.add_argument("builds", nargs="+", help="build folders, run in this order each round")
    args = p.parse_args()

    env = dict(os.environ)
    for item in args.env:
        name, _, value = item.partition("=")
        env[name] = value

    # The same folder may be given twice (a check of the spread): each is a build of its own.
    labels = [chr(ord("A") + i) for i in range(len(args.builds))]
    for label, build in zip(labels, args.builds):
        print(f"{label}: {build}")
    # figures[benchmark][counter][label] = [value of each round]
    figures = {}
    print(f"load average at the start: {load_average()}")
    with tempfile.TemporaryDirectory() as tmp:
        for r in range(1, args.rounds + 1):
            for label, build in zip(labels, args.builds):
                out = os.path.join(tmp, "out.json")
                lines, report, code = run(build, args, env, out)
                for line in lines:
                    print(f"[{label} round {r}] {line}")
                if code != 0:
                    print(f"[{label} round {r}] exit status {code}", file=sys.stderr)
                for b in report.get("benchmarks", []):
                    if b.get("error_occurred"):
                        print(f"[{label} round {r}] {b['name']}: {b.get('error_message')}")
                        continue
                    for key, value in b.items():
                        if key in ("name", "run_name", "run_type", "label", "time_unit",
                                   "family_index", "per_family_instance_index", "repetitions",
                                   "repetition_index", "threads", "iterations"):
                            continue
                        if isinstance(value, (int, float)):
                            figures.setdefault(b["name"], {}).setdefault(key, {}) \
                                .setdefault(label, []).append(float(value))
    print(f"load average at the end: {load_average()}")
    print()
    print(f"median (min - max) of {args.rounds} rounds, builds in turns: " + " ".join(labels))
    for name, counters in figures.items():
        print(name)
        for key, by_label in counters.items():
            cells = []
            for label in labels:
                v = by_label.get(label, [])
                if v:
                    cells.append(f"{label}: {statistics.median(v):.4g} "
                                 f"({min(v):.4g} - {max(v):.4g})")
                else:
                    cells.append(f"{label}: -")
            print(f"  {key:28} " + "   ".join(cells))


if __name__ == "__main__":
    main()
