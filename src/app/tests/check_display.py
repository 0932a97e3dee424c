#!/usr/bin/env python3
"""palkeep started where a display is named but cannot be had: one line, exit 1, never an abort.

    check_display.py PALKEEP
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading


def run(palkeep, env, cwd):
    return subprocess.run([palkeep], env=env, cwd=cwd, capture_output=True, text=True, timeout=60)


def unused_display(after=0):
    """A display number where no X server listens, by either of the sockets X servers use."""
    for number in range(max(180, after + 1), 400):
        path = f"/tmp/.X11-unix/X{number}"
        with socket.socket(socket.AF_UNIX) as probe:
            try:
                probe.bind("\0" + path)
            except OSError:
                continue
        if not os.path.exists(path):
            return number
    raise RuntimeError("no free display number")


class DeafXServer:
    """Listens where the X server of display `number` would, and hangs up on every client: a
    display that answers but will not be opened, as another user's or one whose authorization
    is lost."""

    def __init__(self, number):
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(f"\0/tmp/.X11-unix/X{number}")
        self.listener.listen(8)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            client.close()

    def close(self):
        self.listener.close()


def main(palkeep):
    failures = []
    checks = []

    def check(what, condition):
        checks.append(what)
        if not condition:
            failures.append(what)

    number = unused_display()
    deaf_number = unused_display(number)
    deaf = DeafXServer(deaf_number)
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "WINEPREFIX",
                             "XDG_SESSION_TYPE")}
        base.update(HOME=home, XDG_RUNTIME_DIR=runtime)
        # (what, environment, how the line names the display, why it gives)
        cases = [
            ("DISPLAY naming no X server", {"DISPLAY": f":{number}"}, f"DISPLAY ':{number}'", "nothing answers"),
            ("DISPLAY naming a screen of no X server", {"DISPLAY": f"unix:{number}.0"},
             f"DISPLAY 'unix:{number}.0'", "nothing answers"),
            ("DISPLAY over TCP where nothing listens", {"DISPLAY": f"127.0.0.1:{number}"},
             f"DISPLAY '127.0.0.1:{number}'", "nothing answers"),
            ("WAYLAND_DISPLAY naming no compositor", {"WAYLAND_DISPLAY": "wayland-gone"},
             "WAYLAND_DISPLAY 'wayland-gone'", "nothing answers"),
            ("both naming nothing", {"DISPLAY": f":{number}", "WAYLAND_DISPLAY": "wayland-gone"},
             f"DISPLAY ':{number}' or WAYLAND_DISPLAY 'wayland-gone'", "nothing answers"),
            ("xcb asked for with no DISPLAY", {"QT_QPA_PLATFORM": "xcb"},
             "(neither DISPLAY nor WAYLAND_DISPLAY is set)", "no display"),
            ("a control character in DISPLAY", {"DISPLAY": f":{number}\x1b[2J"}, f"DISPLAY ':{number}\\x1B[2J'",
             "nothing answers"),
            ("an X server that hangs up", {"DISPLAY": f":{deaf_number}"}, f"DISPLAY ':{deaf_number}'",
             "could not be opened"),
        ]
        for what, display, named, why in cases:
            r = run(palkeep, {**base, **display}, home)
            check(f"{what}: exits 1, not by a signal (got {r.returncode})", r.returncode == 1)
            check(f"{what}: one line on standard error, nothing on standard output (got {r.stderr!r})",
                  r.stdout == "" and r.stderr.count("\n") == 1 and r.stderr.endswith("\n"))
            check(f"{what}: says there is no display, which, why and what to do (got {r.stderr!r})",
                  r.stderr.startswith("palkeep: no display to open a window on") and named in r.stderr
                  and why in r.stderr and "on a desktop" in r.stderr and "palkeep --where" in r.stderr)
            check(f"{what}: never advises reinstalling", "einstall" not in r.stderr)
            check(f"{what}: no control character reaches the console",
                  all(c == "\n" or ord(c) >= 0x20 for c in r.stderr))
        check("no file is made without a display", os.listdir(home) == [])
    deaf.close()

    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
