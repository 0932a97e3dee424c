#!/usr/bin/env python3
"""Traces the store suite's saves with strace and checks, below the program's own file seam,
that each scratch file reaches fsync before it is renamed over the friends file (or swapped
with it), and that the friends file's folder reaches fsync after the rename."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
call = re.compile(r'^(\w+)\((.*)\)\s+=\s+(-?\d+)')
quoted = re.compile(r'"((?:[^"\\]|\\.)*)"')


def main(suite):
    if not shutil.which("strace"):
        print("skipped: strace is not installed (Debian package strace)")
        return SKIP
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "trace")
        # LeakSanitizer cannot run under ptrace; the suite's own run checks for leaks.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        subprocess.run(["strace", "-qq", "-o", log, "-e", "trace=openat,linkat,fsync,rename,renameat2,close", suite,
                        "--test-case=a save replaces the file whole*,a save makes its calls in order*"], check=True, stdout=subprocess.DEVNULL, env=env)
        lines = open(log).read().splitlines()

    open_fds = {}      # descriptor -> path
    synced = set()     # paths whose descriptor reached fsync
    pending = None     # the friends folder that still has to be flushed after a rename
    saves = 0
    for line in lines:
        m = call.match(line)
        if not m:
            continue
        name, args, result = m.group(1), m.group(2), int(m.group(3))
        if name == "openat" and result >= 0:
            open_fds[result] = quoted.search(args).group(1)
        elif name == "linkat" and result == 0:
            # A file made without a name gets it here, from its descriptor's /proc entry.
            source, target = quoted.findall(args)[:2]
            fd = re.match(r'/proc/self/fd/(\d+)$', source)
            if fd:
                open_fds[int(fd.group(1))] = target
        elif name == "close":
            open_fds.pop(int(args), None)
        elif name == "fsync" and result == 0:
            synced.add(open_fds.get(int(args)))
        elif name in ("rename", "renameat2") and result == 0:
            source, target = quoted.findall(args)[:2]
            if ".palkeep-" not in source:
                continue
            if pending:
                print(f"folder {pending} was not flushed after its rename")
                return 1
            if source not in synced:
                print(f"scratch file {source} was renamed before it reached fsync")
                return 1
            pending = os.path.dirname(target)
            synced.discard(pending)  # only a flush after this rename counts
            saves += 1
        if pending and pending in synced:
            pending = None
    if pending:
        print(f"folder {pending} was not flushed after its rename")
        return 1
    if saves == 0:
        print("no save was traced")
        return 1
    print(f"{saves} saves: each scratch file and each friends folder reached fsync in order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
