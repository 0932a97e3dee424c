#!/usr/bin/env bash
# The start-ups of bench/windows-startup.sh counted in requests to the Wine server instead of
# milliseconds: what each program's main thread asks of the server from its start until its
# first "MS-Palkeep" box is found and it is ended (medians, leaving out the uncounted first
# round). Under Wine most of a start-up's time is these round trips; unlike the time, their
# number hardly moves from run to run or with the machine's load.
#   bench/windows/requests.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-win64}
runs=${2:-5}
prefix=$(realpath -m "$build/wineprefix")
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
log=$(mktemp)

# Made (once) and left stopped, so that the server below, which logs every request, is its only one.
scripts/wine.sh start "$prefix"
scripts/wine.sh stop "$prefix"
WINEPREFIX=$prefix "$wineserver" -f -p -d1 2>"$log" &
server=$!
trap 'WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; wait $server || true; rm -f "$log"' EXIT
sleep 1

windows() { echo "Z:$(realpath "$1" | tr / '\\')"; }
scripts/wine.sh run "$prefix" "$build/bench/windows/startup.exe" "$runs" \
  "$(windows "$build/bench/windows/floor.exe")" "$(windows "$build/bench/windows/floor_manifest.exe")" \
  "$(windows "$build/palkeep.exe")" >/dev/null
WINEPREFIX=$prefix "$wineserver" -k
wait $server || true

python3 - "$log" <<'EOF'
import collections, re, statistics, sys

image_of_pid, pid_of_tid, requests = {}, {}, collections.Counter()
started = {}  # the image a thread's new_process request named, until its reply gives the pid
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"([0-9a-f]{4}): (\w+)\((.*)", line)
    if not m:
        continue
    tid, name, rest = m.groups()
    if rest.startswith(" "):  # a request, not a reply
        requests[tid] += 1
        image = re.search(r'imagepath=L"([^"]*)"', rest)
        if name == "new_process" and image:
            started[tid] = image.group(1).split("\\")[-1]
    elif name == "new_process" and tid in started:
        image_of_pid[re.search(r"pid=([0-9a-f]+)", rest).group(1)] = started.pop(tid)
    elif name == "init_first_thread":
        found = re.search(r"pid=([0-9a-f]+), tid=([0-9a-f]+)", rest)
        pid_of_tid[found.group(2)] = found.group(1)

counts = collections.defaultdict(list)  # in the order started
for tid, pid in pid_of_tid.items():
    if image_of_pid.get(pid, "startup.exe") != "startup.exe":
        counts[image_of_pid[pid]].append(requests[tid])
programs = ["floor.exe", "floor_manifest.exe", "palkeep.exe"]
median = {p: statistics.median(counts[p][1:]) for p in programs}  # the first round is uncounted
print(f"{len(counts['palkeep.exe']) - 1} runs each, in turn, under Wine")
print("| program | requests to the Wine server, start to first message box (median) |\n|---|---|")
for p in programs:
    print(f"| {p} | {median[p]:.0f} |")
for p in programs[:-1]:
    print(f"| palkeep / {p} | {median['palkeep.exe'] / median[p]:.3f} |")
EOF
