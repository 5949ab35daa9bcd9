#!/usr/bin/env python3
"""Whole-program start under Xvfb (the xcb platform), side by side with a yardstick that has
the same furniture and nothing else (bench_furnished_window: MDI area, five menus, five
toolbars with the style's icons, three status panels with a one-second clock, a tray icon with
a menu, a local socket listening). Each run has a fresh home with its own XDG_RUNTIME_DIR;
runs are interleaved, so load changes hit every contender alike.

Contenders: the yardstick; Quillory with no schedule events; Quillory with 10,000 events and
the Schedule window recorded as open (minimized). The home holds the data folder an earlier
start made, as a user's does.

Figures (medians): wall time from process start to "shown"; CPU time (user + system, all
threads) from the start to 2 s after "shown", which also counts work done after the window
is up; peak memory (VmHWM) 2 s after "shown".

    bench/app/furnished_bench.py --build build [--runs 11] [--events 10000]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "schedule"))
import app_bench  # noqa: E402
import schedule_app_bench  # noqa: E402


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    return server, ":" + display


def one_start(build, program, display, data_folder, events):
    home = tempfile.mkdtemp(prefix="quillory-furnished-")
    try:
        env = app_bench.environment(home)
        env.update({"QT_QPA_PLATFORM": "xcb", "DISPLAY": display})
        if events is not None:
            subprocess.run([os.path.join(build, "bench/schedule/bench_seed_schedule_home"), env["QUILLORY_HOME"],
                            "0", str(events)], env=env, check=True)
            shutil.copytree(data_folder, os.path.join(env["QUILLORY_HOME"], "Datas"))
        began = time.monotonic()
        process = app_bench.start(program, env)
        shown = app_bench.wait_for(process, "quillory.window: shown")
        time.sleep(2.0)
        cpu = app_bench.cpu_seconds(process.pid)
        peak_kib = app_bench.status_value(process.pid, "VmHWM")
        app_bench.end(process)
        return shown - began, cpu, peak_kib
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--events", type=int, default=10000)
    args = parser.parse_args()
    quillory = os.path.join(args.build, "src/app/quillory")
    furnished = os.path.join(args.build, "bench/app/bench_furnished_window")
    server, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="quillory-furnished-")
    try:
        data_folder = os.path.join(work, "Datas")
        schedule_app_bench.made_data_folder(args.build, quillory, data_folder)
        contenders = {
            "yardstick": (furnished, None),
            "quillory, no events": (quillory, 0),
            f"quillory, {args.events:,} events": (quillory, args.events),
        }
        figures = {name: [] for name in contenders}
        print(f"before: {app_bench.load_average()}")
        for _ in range(args.runs):
            for name, (program, events) in contenders.items():
                figures[name].append(one_start(args.build, program, display, data_folder, events))
        medians = {name: [statistics.median(run[i] for run in runs) for i in range(3)]
                   for name, runs in figures.items()}
        for name, (shown, cpu, peak) in medians.items():
            print(f"{name:28} shown {shown * 1000:6.0f} ms, CPU to shown + 2 s {cpu * 1000:6.0f} ms, "
                  f"peak {peak / 1024:6.1f} MiB")
        yard, none, many = medians.values()
        print(f"quillory / yardstick: shown {none[0] / yard[0]:.2f} (target 1.2), CPU {none[1] / yard[1]:.2f}, "
              f"peak {none[2] / yard[2]:.2f} (target 1.3)")
        print(f"{args.events:,} events / none: shown {many[0] / none[0]:.2f} (target 1.2), CPU {many[1] / none[1]:.2f}, "
              f"peak {many[2] / none[2]:.2f}; {args.runs} runs; {app_bench.load_average()}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        server.terminate()
        server.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
