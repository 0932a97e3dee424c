#!/usr/bin/env python3
"""palkeep's command line as a shell runs it: no display, no Qt platform, nothing on screen.

    check_command_line.py PALKEEP VERSION
"""
import os
import subprocess
import sys
import tempfile


def run(palkeep, args, env, cwd=None):
    return subprocess.run([palkeep, *args], env=env, cwd=cwd, capture_output=True, text=True, timeout=60)


def check_no_display(palkeep, env, home, check):
    """Windows wanted with no display at all: one line that says so and what to do, exit 1."""
    env = {k: v for k, v in env.items() if k != "QT_QPA_PLATFORM"}
    for args in ([], ["Friends.txt"], ["--", "x"]):
        for display in ({}, {"DISPLAY": "", "WAYLAND_DISPLAY": ""}):
            r = run(palkeep, args, {**env, **display}, cwd=home)
            what = f"palkeep {' '.join(args)} with no display{' (set empty)' if display else ''}"
            check(f"{what} exits 1", r.returncode == 1)
            check(f"{what} says why on one line and what to do",
                  r.stdout == "" and r.stderr.count("\n") == 1 and r.stderr.startswith("palkeep: no display")
                  and "on a desktop" in r.stderr and "palkeep --where" in r.stderr)
    check("no file is made without a display", os.listdir(home) == [])


def main(palkeep, version):
    failures = []
    checks = []

    def check(what, condition):
        checks.append(what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as home:
        # No display and no platform: were a window tried, Qt would abort.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "WINEPREFIX")}
        env["HOME"] = home
        env["QT_QPA_PLATFORM"] = "xcb"

        check_no_display(palkeep, env, home, check)

        r = run(palkeep, ["--help"], env)
        check("--help exits 0", r.returncode == 0)
        check("--help prints the usage", r.stdout.startswith("Usage: palkeep [--code-page=N] [FILE]\n") and "WINEPREFIX" in r.stdout)
        check("--help prints nothing on standard error", r.stderr == "")

        r = run(palkeep, ["--version"], env)
        check("--version", r.returncode == 0 and r.stderr == ""
              and r.stdout.startswith(f"palkeep {version}\nCopyright \u00a9 2026 Palkeep developers\nLicense: MIT"))

        r = run(palkeep, ["--help", "--version"], env)
        check("--help --version prints the usage", r.returncode == 0 and r.stdout.startswith("Usage: palkeep"))
        r = run(palkeep, ["--version", "--help"], env)
        check("--version --help prints the version", r.returncode == 0 and r.stdout.startswith("palkeep "))

        # Output that cannot be written is a failure, said on standard error.
        for option in ("--help", "--version"):
            with open("/dev/full", "w") as full:
                r = subprocess.run([palkeep, option], env=env, stdout=full, stderr=subprocess.PIPE, text=True,
                                   timeout=60)
            check(f"{option} to a full device exits 1", r.returncode == 1 and "write error" in r.stderr)

        r = run(palkeep, ["--frobnicate"], env)
        check("an unknown option exits 2", r.returncode == 2)
        check("an unknown option names itself on standard error",
              r.stdout == "" and r.stderr.startswith("palkeep: unrecognized option '--frobnicate'\n"))

        r = run(palkeep, ["--where"], env)
        check("--where with no friends file exits 1", r.returncode == 1)
        check("--where says where it looked",
              r.stdout.startswith("No friends file found.\n")
              and f"{home}/.wine/drive_c/Program Files/Microsoft Internet Gaming Zone/common/Friends.txt: no such folder"
              in r.stdout
              and f"{home}/.wine/drive_c/Program Files (x86)/Microsoft Internet Gaming Zone/common/Friends.txt" in r.stdout)

        renv = dict(env, WINEPREFIX="wine")
        r = run(palkeep, ["--where"], renv)
        check("a relative WINEPREFIX is said once, with no empty paths",
              r.returncode == 1 and r.stdout.count("WINEPREFIX") == 1
              and len([line for line in r.stdout.splitlines() if not line.startswith("Code page: ")]) == 1
              and ": no such folder" not in r.stdout)

        r = run(palkeep, ["--where", "--code-page=1251"], renv)
        check("--where names the code page --code-page chose",
              "\nCode page: Windows-1251 (Cyrillic), from --code-page=1251\n" in r.stdout)
        r = run(palkeep, ["--where"], dict(renv, LC_ALL="", LC_CTYPE="", LANG="C.UTF-8"))
        check("--where names the locale's code page", "\nCode page: Windows-1252 (Western), from LANG=C.UTF-8\n" in r.stdout)
        r = run(palkeep, ["--code-page=437"], env)
        check("an unknown code page exits 2 with one line",
              r.returncode == 2 and r.stdout == "" and r.stderr.count("\n") == 1
              and r.stderr.startswith("palkeep: unknown code page '437'"))

        common = os.path.join(home, ".wine/drive_c/Program Files (x86)/Microsoft Internet Gaming Zone/common")
        os.makedirs(common)
        with open(os.path.join(common, "Friends.txt"), "wb") as f:
            f.write(b"Ann\r\n")
        r = run(palkeep, ["--where"], env)
        check("--where finds the file under Program Files (x86)",
              r.returncode == 0 and r.stdout.startswith(f"Friends file: {common}/Friends.txt\n"))

        # Something that is not a friends file in its place is named, and is no success.
        for name, make in (("a folder", os.mkdir), ("a FIFO (named pipe)", os.mkfifo),
                           ("a link to a file that is gone", lambda p: os.symlink(p + ".gone", p))):
            odd = os.path.join(home, "odd.txt")
            make(odd)
            r = run(palkeep, ["--where", odd], env)
            check(f"--where on {name} says so and exits 1", r.returncode == 1 and f"{odd} is {name}" in r.stdout)
            os.rmdir(odd) if os.path.isdir(odd) and not os.path.islink(odd) else os.remove(odd)

        r = run(palkeep, ["--where", "mine.txt"], env, cwd=home)
        check("--where FILE takes FILE relative to the current folder",
              r.returncode == 1 and f"{home}/mine.txt: its folder, no friends file (used)" in r.stdout)

    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
