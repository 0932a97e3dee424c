#!/usr/bin/env python3
"""palkeep --where on a path with control characters: shown escaped, never sent to the console.

    check_where_escapes.py PALKEEP
"""
import os
import subprocess
import sys
import tempfile


def main(palkeep):
    failures = []
    checks = []

    def check(what, condition):
        checks.append(what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("WINEPREFIX",)}
        env["HOME"] = home
        # (what, the folder's name, as --where shows it)
        cases = [
            ("an escape sequence that clears the console", "a\x1b[2Jb", "a\\x1B[2Jb"),
            ("a line break that would fake a line of the report", "a\nFriends file: elsewhere", "a\\x0AFriends file: elsewhere"),
            ("a carriage return", "a\rb", "a\\x0Db"),
            ("a one-byte control sequence introducer", "a\u009b2Jb", "a\\u009B2Jb"),
        ]
        for what, name, shown in cases:
            folder = os.path.join(home, name)
            os.mkdir(folder)
            with open(os.path.join(folder, "Friends.txt"), "wb") as f:
                f.write(b"Ann\r\n")
            r = subprocess.run([palkeep, "--where", os.path.join(folder, "Friends.txt")], env=env,
                               capture_output=True, timeout=60)
            out = r.stdout.decode("utf-8")
            check(f"{what}: found, exit 0 (got {r.returncode})", r.returncode == 0)
            check(f"{what}: no control character but the line ends (got {out!r})",
                  all(c == "\n" or (ord(c) >= 0x20 and not 0x7F <= ord(c) <= 0x9F) for c in out))
            check(f"{what}: the path shown escaped (got {out!r})",
                  out.startswith(f"Friends file: {home}/{shown}/Friends.txt\n"))

    for failure in failures:
        print("FAILED:", failure)
    print(f"{len(checks) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
