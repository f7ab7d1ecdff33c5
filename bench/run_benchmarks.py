#!/usr/bin/env python3
"""Runs every benchmark program (bench_*) of a build tree's bench/ folder and prints one table of
the figures they report on their FIGURE lines (BenchFigure.h). Each program's whole output is kept
in bench/logs/<name>.log. Benchmarks never fail the run: a program that fails or reports nothing
gets a row saying so.

    run_benchmarks.py BUILD_DIR [NAME...]
"""
import os
import subprocess
import sys
import time

COLUMNS = ("what", "ours", "peer", "ratio", "reach")
TIMEOUT_S = 1800


def discover(bench_dir, names):
    programs = sorted(
        entry for entry in os.listdir(bench_dir)
        if entry.startswith("bench_") and os.access(os.path.join(bench_dir, entry), os.X_OK)
        and os.path.isfile(os.path.join(bench_dir, entry)))
    return [p for p in programs if not names or p in names]


def run(bench_dir, program, log_dir):
    log_path = os.path.join(log_dir, program + ".log")
    started = time.monotonic()
    with open(log_path, "wb") as log:
        try:
            done = subprocess.run([os.path.join(bench_dir, program)], cwd=bench_dir, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=TIMEOUT_S)
            output, status = done.stdout, done.returncode
        except subprocess.TimeoutExpired as expired:
            output, status = expired.stdout or b"", "timed out"
        log.write(output)
    rows = []
    for line in output.decode("utf-8", "replace").splitlines():
        fields = line.split("\t")
        if fields[0] == "FIGURE" and len(fields) == 6:
            rows.append(fields[1:])
    if status != 0 or not rows:
        rows.append([program, "failed (%s)" % status if status != 0 else "no figures", "", "", ""])
    return rows, time.monotonic() - started, log_path


def print_table(rows):
    widths = [max(len(row[i]) for row in rows + [list(COLUMNS)]) for i in range(len(COLUMNS))]
    line = lambda row: "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
    print(line(COLUMNS))
    print(line(["-" * width for width in widths]))
    for row in rows:
        print(line(row))


def main():
    bench_dir = os.path.abspath(os.path.join(sys.argv[1], "bench"))
    log_dir = os.path.join(bench_dir, "logs")
    os.makedirs(log_dir, exist_ok=True)
    rows = []
    for program in discover(bench_dir, sys.argv[2:]):
        print("running %s ..." % program, end="", flush=True)
        figures, seconds, log_path = run(bench_dir, program, log_dir)
        print(" %.0f s, output in %s" % (seconds, log_path), flush=True)
        rows += figures
    print()
    print_table(rows)


if __name__ == "__main__":
    main()
