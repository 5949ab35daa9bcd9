#!/usr/bin/env python3
"""Start-up of the archive tool beside unzip: `quillory-archive --help` and `unzip -h`, run
interleaved (so load changes hit both alike), wall time and CPU time (user + system, steadier on
a busy machine) per run; prints median and minimum of each and the ratios.

    bench/backup/tool_start.py [--tool build/tools/quillory-archive] [--runs 200]
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import time


def one_run(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    began = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = time.perf_counter() - began
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(here, "..", "..", "build", "tools", "quillory-archive"))
    parser.add_argument("--runs", type=int, default=200)
    args = parser.parse_args()
    contenders = {"quillory-archive --help": [args.tool, "--help"], "unzip -h": ["unzip", "-h"]}
    walls = {name: [] for name in contenders}
    cpus = {name: [] for name in contenders}
    for name, command in contenders.items():  # one warm-up each: the page cache, the loader
        one_run(command)
    for _ in range(args.runs):
        for name, command in contenders.items():
            wall, cpu = one_run(command)
            walls[name].append(wall)
            cpus[name].append(cpu)
    for name in contenders:
        print(f"{name:26} wall median {statistics.median(walls[name]) * 1000:6.2f} ms, "
              f"min {min(walls[name]) * 1000:6.2f} ms; CPU median {statistics.median(cpus[name]) * 1000:6.2f} ms")
    tool, unzip = contenders
    print(f"ratio (tool / unzip): wall median {statistics.median(walls[tool]) / statistics.median(walls[unzip]):.2f}, "
          f"wall min {min(walls[tool]) / min(walls[unzip]):.2f}; {args.runs} runs each; "
          "load average {:.2f} {:.2f} {:.2f}".format(*os.getloadavg()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
