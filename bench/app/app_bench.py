#!/usr/bin/env python3
"""Whole-process figures of Quillory's shell, side by side with a minimal Qt Widgets program.

start-up: median wall time from process start to the main window shown ("shown" on the
          diagnostic log), and the median peak memory (VmHWM) one second later, each as a
          ratio to the minimal program that shows one QMainWindow; a fresh home every run,
          whose settings store holds only "no tip of the day" (bench_seed_app_home): the
          first run's tip is a modal dialog nothing could close from here.
idle:     CPU time and wake-ups (voluntary context switches of all threads) over 60 s with
          the program sitting in the tray (offscreen there is no tray: minimized instead).

    bench/app/app_bench.py --build build [--runs 11] [--idle-seconds 60]
"""
import argparse
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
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


def seed(build, env, start_minimized):
    subprocess.run([os.path.join(build, "bench/app/bench_seed_app_home"), "1" if start_minimized else "0"],
                   env=env, check=True)


def start(program, env):
    process = subprocess.Popen([program], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               text=True, bufsize=1)
    # The log is read on a thread of its own, so that waiting for a line can time out.
    process.log_lines = queue.Queue()

    def read():
        for line in process.stderr:
            process.log_lines.put((time.monotonic(), line))

    threading.Thread(target=read, daemon=True).start()
    return process


def wait_for(process, marker, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        try:
            when, line = process.log_lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            end(process)
            raise RuntimeError(f"no '{marker}' from {process.args[0]} within {timeout} s")
        if marker in line:
            return when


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
    """Voluntary context switches of each thread, as {thread id: (name, count)}: each is the
    thread going to sleep, so their rate is the rate of wake-ups. (Involuntary ones are
    preemption by other work.)"""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        counts[task] = (name, int(line.split()[1]))
        except FileNotFoundError:
            pass
    return counts


def wakeups(before, after, seconds):
    """Total wake-ups per second between two context_switches() readings, and the rate of
    each thread that woke. A thread that started in between counts from zero; one that ended
    is left out (its last count is gone with it)."""
    per_thread = {task: (name, (count - before.get(task, (name, 0))[1]) / seconds)
                  for task, (name, count) in after.items()}
    busy = ", ".join(f"{name} {rate:.2f}" for name, rate in
                     sorted(per_thread.values(), key=lambda item: -item[1]) if rate > 0)
    return sum(rate for _, rate in per_thread.values()), busy


def end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def one_start(build, program, seeded):
    home = tempfile.mkdtemp(prefix="quillory-bench-")
    try:
        env = environment(home)
        if seeded:
            seed(build, env, start_minimized=False)
        began = time.monotonic()
        process = start(program, env)
        shown = wait_for(process, "quillory.window: shown")
        time.sleep(1.0)
        peak_kib = status_value(process.pid, "VmHWM")
        end(process)
        return shown - began, peak_kib
    finally:
        shutil.rmtree(home, ignore_errors=True)


def idle(build, quillory, seconds):
    home = tempfile.mkdtemp(prefix="quillory-idle-")
    try:
        env = environment(home)
        seed(build, env, start_minimized=True)
        process = start(quillory, env)
        wait_for(process, "quillory.window: in tray")
        # Past the start and the first birthday tick (10 s), which writes its first date.
        time.sleep(12)
        return measure_idle(process, seconds)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def measure_idle(process, seconds):
    """CPU share, wake-ups per second (total and by thread) and thread count of a running
    program over the next `seconds`; the program is ended afterwards."""
    try:
        cpu0, switches0, t0 = cpu_seconds(process.pid), context_switches(process.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, switches1, t1 = cpu_seconds(process.pid), context_switches(process.pid), time.monotonic()
        threads = len(switches1)
    finally:
        end(process)
    rate, by_thread = wakeups(switches0, switches1, t1 - t0)
    return 100.0 * (cpu1 - cpu0) / (t1 - t0), rate, by_thread, threads


def load_average():
    return "load average {:.2f} {:.2f} {:.2f}".format(*os.getloadavg())


def report_idle(what, seconds, cpu_percent, rate, by_thread, threads, wakeup_limit=1.2):
    print(f"{what} over {seconds} s: CPU {cpu_percent:.3f} % of one core (limit 0.1), "
          f"{rate:.2f} wake-ups/s (limit {wakeup_limit}), {threads} threads; by thread: {by_thread or 'none'}; "
          f"{load_average()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--idle-seconds", type=int, default=60)
    args = parser.parse_args()
    quillory = os.path.join(args.build, "src/app/quillory")
    minimal = os.path.join(args.build, "bench/app/bench_minimal_window")

    print(f"before: {load_average()}")
    times = {"quillory": [], "minimal": []}
    peaks = {"quillory": [], "minimal": []}
    for _ in range(args.runs):  # interleaved, so load changes hit both alike
        for name, program in (("quillory", quillory), ("minimal", minimal)):
            seconds, peak = one_start(args.build, program, seeded=name == "quillory")
            times[name].append(seconds)
            peaks[name].append(peak)
    t_q, t_m = statistics.median(times["quillory"]), statistics.median(times["minimal"])
    p_q, p_m = statistics.median(peaks["quillory"]), statistics.median(peaks["minimal"])
    print(f"start-up to shown ({args.runs} runs, median): quillory {t_q * 1000:.0f} ms, "
          f"minimal {t_m * 1000:.0f} ms, ratio {t_q / t_m:.2f} (limit 1.5)")
    print(f"peak memory (VmHWM, median): quillory {p_q / 1024:.1f} MiB, minimal {p_m / 1024:.1f} MiB, "
          f"ratio {p_q / p_m:.2f} (limit 1.5); {load_average()}")
    if args.idle_seconds > 0:
        report_idle("idle in tray", args.idle_seconds, *idle(args.build, quillory, args.idle_seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
