#!/usr/bin/env python3
"""Start-up time and peak memory of palkeep against the floor, a bare Qt Widgets program
that opens one window and shows one message box.

Both start alternately on Qt's offscreen platform, palkeep with a full 100-name friends
file; each run ends the moment its first message box shows (a preloaded library reports
that moment). Prints the medians and the ratios palkeep / floor measured in this run.

usage: bench/startup.py [BUILD_DIR] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 40
programs = {"palkeep": os.path.join(build, "palkeep"), "floor": os.path.join(build, "bench", "floor")}
preload = os.path.abspath(os.path.join(build, "bench", "libfirstbox.so"))


def start_once(program, env):
    """Milliseconds from spawning to the first message box, and peak memory in MiB."""
    started = time.monotonic_ns()
    child = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    shown = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0 or not shown.strip():
        sys.exit(f"{program} ended with {child.returncode} before showing a message box")
    return (int(shown) - started) / 1e6, usage.ru_maxrss / 1024


def main():
    with tempfile.TemporaryDirectory() as prefix:
        folder = os.path.join(prefix, "drive_c", "program files", "microsoft internet gaming zone", "common")
        os.makedirs(folder)
        with open(os.path.join(folder, "Friends.txt"), "wb") as friends:
            friends.write(b"".join(b"Friend number %d\r\n" % i for i in range(1, 101)))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LD_PRELOAD=preload, WINEPREFIX=prefix,
                   XDG_RUNTIME_DIR=prefix)

        results = {name: ([], []) for name in programs}
        for name, program in programs.items():  # one warm-up each, not counted
            start_once(program, env)
        for _ in range(runs):
            for name, program in programs.items():
                ms, mib = start_once(program, env)
                results[name][0].append(ms)
                results[name][1].append(mib)

    median = {name: (statistics.median(ms), statistics.median(mib)) for name, (ms, mib) in results.items()}
    print(f"{runs} runs each, alternating, offscreen platform")
    print("| program | start to first message box (median) | peak memory (median) |")
    print("|---|---|---|")
    for name in programs:
        print(f"| {name} | {median[name][0]:.1f} ms | {median[name][1]:.1f} MiB |")
    print(f"| palkeep / floor | {median['palkeep'][0] / median['floor'][0]:.3f} "
          f"| {median['palkeep'][1] / median['floor'][1]:.3f} |")


if __name__ == "__main__":
    main()
