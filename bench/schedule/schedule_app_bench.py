#!/usr/bin/env python3
"""Whole-program figures with a Schedule window holding 1,000 events, minimized.

start-up: median wall time from process start to the main window shown, side by side (runs
          interleaved) with the minimal Qt Widgets program of bench/app; the ratio is the figure.
          The home also holds the data folder with its empty tables, as made by an earlier
          start, since a user with 1,000 events has run the program before (--no-data-folder:
          without it, so the start makes it before reopening the Schedule window).
idle:     CPU share and wake-ups per second over 60 s in the tray with that window minimized.

    bench/schedule/schedule_app_bench.py --build build [--runs 11] [--idle-seconds 60] [--no-data-folder]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import app_bench  # noqa: E402  the program-start and idle measurements of the shell


def made_data_folder(build, quillory, into):
    """The data folder a first start of the program leaves behind, copied to `into`."""
    home = tempfile.mkdtemp(prefix="quillory-schedule-bench-")
    try:
        env = app_bench.environment(home)
        app_bench.seed(build, env, start_minimized=False)
        process = app_bench.start(quillory, env)
        app_bench.wait_for(process, "quillory.window: shown")
        time.sleep(1)  # the empty tables are made once the window is up
        app_bench.end(process)
        shutil.copytree(os.path.join(env["QUILLORY_HOME"], "Datas"), into)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def fresh_home(build, seeded, data_folder=None, start_minimized=False):
    home = tempfile.mkdtemp(prefix="quillory-schedule-bench-")
    env = app_bench.environment(home)
    if seeded:
        subprocess.run([os.path.join(build, "bench/schedule/bench_seed_schedule_home"), env["QUILLORY_HOME"],
                        "1" if start_minimized else "0"], env=env, check=True)
    if data_folder:
        shutil.copytree(data_folder, os.path.join(env["QUILLORY_HOME"], "Datas"))
    return home, env


def start_seconds(build, program, seeded, data_folder=None):
    home, env = fresh_home(build, seeded, data_folder)
    try:
        began = time.monotonic()
        process = app_bench.start(program, env)
        shown = app_bench.wait_for(process, "quillory.window: shown")
        app_bench.end(process)
        return shown - began
    finally:
        shutil.rmtree(home, ignore_errors=True)


def idle(build, quillory, seconds, data_folder):
    home, env = fresh_home(build, seeded=True, data_folder=data_folder, start_minimized=True)
    try:
        process = app_bench.start(quillory, env)
        app_bench.wait_for(process, "quillory.window: in tray")
        # Past the start and the first birthday tick (10 s), which writes its first date.
        time.sleep(12)
        return app_bench.measure_idle(process, seconds)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--no-data-folder", action="store_true")
    args = parser.parse_args()
    quillory = os.path.join(args.build, "src/app/quillory")
    minimal = os.path.join(args.build, "bench/app/bench_minimal_window")

    work = tempfile.mkdtemp(prefix="quillory-schedule-bench-")
    try:
        data_folder = None
        if not args.no_data_folder:
            data_folder = os.path.join(work, "Datas")
            made_data_folder(args.build, quillory, data_folder)
        print(f"before: {app_bench.load_average()}")
        times = {"quillory": [], "minimal": []}
        for _ in range(args.runs):
            times["quillory"].append(start_seconds(args.build, quillory, seeded=True, data_folder=data_folder))
            times["minimal"].append(start_seconds(args.build, minimal, seeded=False))
        t_q, t_m = statistics.median(times["quillory"]), statistics.median(times["minimal"])
        print(f"start with 1,000 events{'' if data_folder else ', no data folder yet'}: {t_q * 1000:.0f} ms, "
              f"minimal Qt program {t_m * 1000:.0f} ms, ratio {t_q / t_m:.2f} (limit 2); "
              f"{app_bench.load_average()}")
        if args.idle_seconds > 0:
            app_bench.report_idle("idle in the tray, Schedule window minimized", args.idle_seconds,
                                  *idle(args.build, quillory, args.idle_seconds, data_folder))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
