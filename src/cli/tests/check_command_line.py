#!/usr/bin/env python3
"""palkeep's command line as a shell runs it: no display, no Qt platform, nothing on screen.

    check_command_line.py PALKEEP VERSION
"""
import os
import subprocess
import sys
import tempfile
import time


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


SERVICE = "drive_c/Program Files (x86)/Microsoft Internet Gaming Zone"


def make_list(prefix, changed=None):
    """A friends list in the prefix, where the service keeps it; the path of the list."""
    common = os.path.join(prefix, SERVICE, "common")
    os.makedirs(common, exist_ok=True)
    path = os.path.join(common, "Friends.txt")
    with open(path, "wb") as f:
        f.write(b"Ann\r\n")
    if changed is not None:
        os.utime(path, (changed, changed))
    return path


def check_places(palkeep, env, check):
    """Each launcher's prefix, as it makes it, in a home of its own; and the lists not used."""
    for relative in ("Games/Heroic/Prefixes/default/Zone Game", "Games/Heroic/Prefixes/default/Zone Game/pfx",
                     "Games/Heroic/Prefixes/zone/pfx",
                     "snap/steam/common/.local/share/Steam/steamapps/compatdata/4242/pfx",
                     ".cxoffice/Zone", ".local/share/wineprefixes/zone"):
        with tempfile.TemporaryDirectory() as home:
            listed = make_list(os.path.join(home, relative))
            r = run(palkeep, ["--where"], dict(env, HOME=home))
            check(f"--where finds the list in ~/{relative}",
                  r.returncode == 0 and r.stdout.startswith(f"Friends file: {listed}\n"))

    with tempfile.TemporaryDirectory() as home:
        # An old list in ~/.wine; the ones the service changed lately in launchers' prefixes.
        now = int(time.time())
        old = make_list(os.path.join(home, ".wine"), now - 2 * 365 * 86400)
        lutris = make_list(os.path.join(home, "Games/zone"), now - 60)
        steam = make_list(os.path.join(home, ".local/share/Steam/steamapps/compatdata/7/pfx"), now - 3600)
        r = run(palkeep, ["--where"], dict(env, HOME=home, TZ="UTC0"))
        when = time.strftime("%Y-%m-%d %H:%M", time.gmtime(now - 60))
        check("--where uses ~/.wine's list and names the newer ones, newest first, with when and why",
              r.returncode == 0 and r.stdout.startswith(f"Friends file: {old}\n")
              and f"Other friends lists, not used:\n  {lutris} (last changed {when}): in another Wine prefix" in r.stdout
              and r.stdout.index(lutris) < r.stdout.index(steam))
        check("--where does not claim the service reads ~/.wine's list when it is installed elsewhere too",
              "reads its list there" not in r.stdout and "palkeep cannot tell which one you start" in r.stdout)

    with tempfile.TemporaryDirectory() as home:
        # ~/.wine leads to a drive that is not mounted; a file where a folder should be.
        gone = f"/mnt/palkeep-not-mounted-{os.getpid()}/wine"
        os.symlink(gone, os.path.join(home, ".wine"))
        r = run(palkeep, ["--where"], dict(env, HOME=home))
        check("--where names ~/.wine as a link to where it leads",
              r.returncode == 1
              and r.stdout.startswith(f"No friends file found: {home}/.wine is a link to {gone}, which is not there")
              and "no drive is mounted at /mnt" in r.stdout and "no Wine prefix holds" not in r.stdout)
        os.remove(os.path.join(home, ".wine"))
        with open(os.path.join(home, ".wine"), "w"):
            pass
        r = run(palkeep, ["--where"], dict(env, HOME=home))
        check("--where says that ~/.wine is a file", r.returncode == 1
              and f"{home}/.wine is a file, where a folder should be" in r.stdout)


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
        check_places(palkeep, env, check)

        r = run(palkeep, ["--help"], env)
        check("--help exits 0", r.returncode == 0)
        check("--help prints the usage", r.stdout.startswith("Usage: palkeep [--code-page=N] [FILE]\n") and "WINEPREFIX" in r.stdout)
        check("--help prints nothing on standard error", r.stderr == "")
        check("--help names every launcher's folders",
              all(folder in r.stdout for folder in (
                  "~/Games/*/", "~/Games/Heroic/Prefixes/*/[pfx/]", "~/Games/Heroic/Prefixes/default/*/[pfx/]",
                  "~/.local/share/bottles/bottles/*/", "~/.var/app/com.usebottles.bottles/data/bottles/bottles/*/",
                  "~/.PlayOnLinux/wineprefix/*/", "~/.steam/steam/steamapps/compatdata/*/pfx/",
                  "~/.local/share/Steam/steamapps/compatdata/*/pfx/",
                  "~/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/",
                  "~/snap/steam/common/.local/share/Steam/steamapps/", "~/.cxoffice/*/",
                  "~/.local/share/wineprefixes/*/")))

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
