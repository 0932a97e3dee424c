#!/usr/bin/env python3
"""How long `palkeep --where` takes to search many launchers' Wine prefixes.

    python3 bench/where.py BUILD_DIR [PREFIXES] [RUNS]

Makes a home of its own holding PREFIXES Wine prefixes (2000 by default), spread over every
launcher's folder palkeep searches, each with the folders a fresh Wine prefix has in drive C;
every other one has the gaming service installed with a friends list. Then times RUNS (5 by
default) runs of `palkeep --where` and prints the median and the slowest, in seconds.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

LAUNCHERS = [
    ("Games", ""),
    ("Games/Heroic/Prefixes", ""),
    ("Games/Heroic/Prefixes/default", "pfx"),
    (".local/share/bottles/bottles", ""),
    (".var/app/com.usebottles.bottles/data/bottles/bottles", ""),
    (".PlayOnLinux/wineprefix", ""),
    (".local/share/Steam/steamapps/compatdata", "pfx"),
    (".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata", "pfx"),
    ("snap/steam/common/.local/share/Steam/steamapps/compatdata", "pfx"),
    (".cxoffice", ""),
    (".local/share/wineprefixes", ""),
]

# What wineboot makes in drive C, in short.
WINE_FOLDERS = [
    "Program Files/Common Files", "Program Files/Internet Explorer", "Program Files/Windows Media Player",
    "Program Files/Windows NT", "Program Files (x86)/Common Files", "Program Files (x86)/Internet Explorer",
    "Program Files (x86)/Windows Media Player", "Program Files (x86)/Windows NT", "ProgramData/Microsoft",
    "users/Public", "windows/system32", "windows/syswow64",
]
SERVICE = "Program Files (x86)/Microsoft Internet Gaming Zone/common"


def make_home(home, count):
    for n in range(count):
        folder, inside = LAUNCHERS[n % len(LAUNCHERS)]
        prefix = os.path.join(home, folder, f"prefix-{n:05d}", inside)
        drive = os.path.join(prefix, "drive_c")
        for sub in WINE_FOLDERS:
            os.makedirs(os.path.join(drive, sub))
        if n % 2 == 0:
            common = os.path.join(drive, SERVICE)
            os.makedirs(common)
            with open(os.path.join(common, "Friends.txt"), "wb") as f:
                f.write(b"Ann\r\n")


def main(build, count, runs):
    palkeep = os.path.join(build, "palkeep")
    with tempfile.TemporaryDirectory() as home:
        make_home(home, count)
        env = {k: v for k, v in os.environ.items() if k not in ("WINEPREFIX", "DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = home
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            r = subprocess.run([palkeep, "--where"], env=env, capture_output=True, text=True, timeout=120)
            times.append(time.perf_counter() - start)
            if r.returncode != 0 or not r.stdout.startswith("Friends file: "):
                print("palkeep --where found no friends file:\n" + r.stdout + r.stderr, file=sys.stderr)
                return 1
        print(f"--where over {count} prefixes: median {statistics.median(times):.3f} s, "
              f"slowest {max(times):.3f} s ({runs} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 2000,
                  int(sys.argv[3]) if len(sys.argv) > 3 else 5))
