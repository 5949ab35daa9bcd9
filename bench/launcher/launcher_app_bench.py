#!/usr/bin/env python3
"""Whole-program idle figures with the Schedule and the Launcher windows minimized, 1,000 events
each: CPU share and wake-ups per second over 60 s in the tray. The connection detector and both
events timers ride the one-second tick, so they add no wake-up of their own.

    bench/launcher/launcher_app_bench.py --build build [--idle-seconds 60]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schedule"))
import app_bench  # noqa: E402
import schedule_app_bench  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--idle-seconds", type=int, default=60)
    args = parser.parse_args()
    quillory = os.path.join(args.build, "src/app/quillory")
    home, env = schedule_app_bench.fresh_home(args.build, seeded=True, start_minimized=True)
    try:
        subprocess.run([os.path.join(args.build, "bench/launcher/bench_seed_launcher_home"), env["QUILLORY_HOME"]],
                       env=env, check=True)
        print(f"before: {app_bench.load_average()}")
        process = app_bench.start(quillory, env)
        app_bench.wait_for(process, "quillory.window: in tray")
        # Past the start and the first two birthday ticks (every 10 s): the first writes its first
        # date, the second runs the day's check (a worker thread that finds nobody).
        time.sleep(23)
        app_bench.report_idle("idle in the tray, Schedule and Launcher windows minimized", args.idle_seconds,
                              *app_bench.measure_idle(process, args.idle_seconds), wakeup_limit=1.05)
        app_bench.end(process)
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
