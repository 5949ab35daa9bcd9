#!/usr/bin/env python3
"""Whole-process figures of Quillory's shell, side by side with a minimal Qt Widgets program.

start-up: median wall time from process start to the main window shown ("shown" on the
          diagnostic log), and the median peak memory (VmHWM) one second later, each as a
          ratio to the minimal program that shows one QMainWindow; a fresh store every run.
idle:     CPU time and wake-ups (voluntary context switches of all threads) over 60 s with
          the program sitting in the tray (offscreen there is no tray: minimized instead).

    bench/app/app_bench.py --build build [--runs 11] [--idle-seconds 60]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def environment(home):
    env = dict(os.environ)
    for name in ("exe", "config", "state", "run"):
        os.makedirs(os.path.join(home, name), mode=0o700, exist_ok=True)
    env.update({
        "QUILLORY_HOME": os.path.join(home, "exe"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_STATE_HOME": os.path.join(home, "state"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "QT_QPA_PLATFORM": "offscreen",
        "QT_LOGGING_RULES": "quillory.window.info=true;qt.qpa.*=false",
    })
    return env


def start(program, env):
    return subprocess.Popen([program], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            text=True, bufsize=1)


def wait_for(process, marker, timeout=30):
    deadline = time.monotonic() + timeout
    for line in process.stderr:
        if marker in line:
            return time.monotonic()
        if time.monotonic() > deadline:
            break
    raise RuntimeError(f"no '{marker}' from the program")


def status_value(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime, all threads


def context_switches(pid):
    """Voluntary context switches of all threads: each is the process going to sleep, so
    their rate is the rate of wake-ups. (Involuntary ones are preemption by other work.)"""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def one_start(program):
    home = tempfile.mkdtemp(prefix="quillory-bench-")
    try:
        env = environment(home)
        began = time.monotonic()
        process = start(program, env)
        shown = wait_for(process, "quillory.window: shown")
        time.sleep(1.0)
        peak_kib = status_value(process.pid, "VmHWM")
        end(process)
        return shown - began, peak_kib
    finally:
        shutil.rmtree(home, ignore_errors=True)


def write_tray_settings(quillory, home, env):
    # A first start writes the defaults and leaves First Run behind; the second start then
    # follows "Start Minimized" into the tray (no tip dialog in this build's start).
    process = start(quillory, env)
    wait_for(process, "quillory.window: shown")
    end(process)


def idle(quillory, seconds):
    home = tempfile.mkdtemp(prefix="quillory-idle-")
    try:
        env = environment(home)
        write_tray_settings(quillory, home, env)
        process = start(quillory, env)
        wait_for(process, "quillory.window: in tray")
        # Past the start and the first birthday tick (10 s), which writes its first date.
        time.sleep(12)
        cpu0, switches0, t0 = cpu_seconds(process.pid), context_switches(process.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, switches1, t1 = cpu_seconds(process.pid), context_switches(process.pid), time.monotonic()
        threads = len(os.listdir(f"/proc/{process.pid}/task"))
        end(process)
        elapsed = t1 - t0
        return 100.0 * (cpu1 - cpu0) / elapsed, (switches1 - switches0) / elapsed, threads
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle-seconds", type=int, default=60)
    args = parser.parse_args()
    quillory = os.path.join(args.build, "src/app/quillory")
    minimal = os.path.join(args.build, "bench/app/bench_minimal_window")

    times = {"quillory": [], "minimal": []}
    peaks = {"quillory": [], "minimal": []}
    for _ in range(args.runs):  # interleaved, so load changes hit both alike
        for name, program in (("quillory", quillory), ("minimal", minimal)):
            seconds, peak = one_start(program)
            times[name].append(seconds)
            peaks[name].append(peak)
    t_q, t_m = statistics.median(times["quillory"]), statistics.median(times["minimal"])
    p_q, p_m = statistics.median(peaks["quillory"]), statistics.median(peaks["minimal"])
    print(f"start-up to shown ({args.runs} runs, median): quillory {t_q * 1000:.0f} ms, "
          f"minimal {t_m * 1000:.0f} ms, ratio {t_q / t_m:.2f} (limit 1.5)")
    print(f"peak memory (VmHWM, median): quillory {p_q / 1024:.1f} MiB, minimal {p_m / 1024:.1f} MiB, "
          f"ratio {p_q / p_m:.2f} (limit 1.5)")
    if args.idle_seconds > 0:
        cpu_percent, wakeups, threads = idle(quillory, args.idle_seconds)
        print(f"idle in tray over {args.idle_seconds} s: CPU {cpu_percent:.3f} % of one core (limit 0.1), "
              f"{wakeups:.2f} wake-ups/s (limit 1.2), {threads} threads")
    return 0


if __name__ == "__main__":
    sys.exit(main())
