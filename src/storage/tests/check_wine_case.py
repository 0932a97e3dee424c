#!/usr/bin/env python3
"""The spelling palkeep uses in a Wine prefix against the one Wine itself opens.

    check_wine_case.py PALKEEP WINE_SH WINEPREFIX PROBE

Each tree of the table is made in a fake prefix, its entries made in several orders, on the
temporary folder's file system and on a tmpfs where there is one (ext4 lists a folder in
an order of its own, tmpfs newest first), so that the order a folder lists them in varies.
For each, in a UTF-8 and in an ASCII locale: palkeep --where names the file it uses, and the
probe, a Windows program under Wine (through drive Z:), names the file Wine opens by the
service's path. They must be the same, and follow the order read back with os.listdir.
Exit 77 where the Linux palkeep has not been built.
"""
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile

SERVICE = ("drive_c", "Program Files", "Microsoft Internet Gaming Zone")
WANTED = ("common", "Friends.txt")  # as palkeep asks for them below the service's folder

# name, entries below the service's folder: "x/" a folder, "x -> y" a link, else a file.
TREES = [
    *[(f"three spellings, the file in {s}", ["Common/", "cOMMON/", "COMMON/", f"{s}/Friends.txt"])
      for s in ("Common", "cOMMON", "COMMON")],
    ("two spellings, neither exact, that lead equally far but not to the file",
     ["COMMON/notes.txt", "Common/notes.txt"]),
    ("an empty spelling sorting before one that leads to the file", ["COMMON/", "Common/Friends.txt"]),
    ("the exact spelling empty, another holding the file", ["COMMON/Friends.txt", "common/"]),
    ("three spellings of the file", ["common/FRIENDS.TXT", "common/friends.txt", "common/Friends.TXT"]),
    ("a link by the exact name that leads nowhere", ["common/FRIENDS.TXT", "common/Friends.txt -> gone.txt"]),
    ("a file by the exact name of the folder", ["common", "COMMON/Friends.txt"]),
    ("a byte above ASCII whose low bits spell the name", ["common/\udce6riends.txt", "common/FRIENDS.TXT"]),
    ("letters outside ASCII that look like the name's", ["common/Fr\u0131ends.txt", "c\u00f6mmon/", "COMMON/"]),
]
LOCALES = ["C.UTF-8", "C"]


def make(folder, entries):
    for entry in entries:
        path = os.path.join(folder, entry.split(" -> ")[0].rstrip("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if " -> " in entry:
            os.symlink(entry.split(" -> ")[1], path)
        elif entry.endswith("/"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(entry)  # what it holds tells it apart


def orders(entries):
    """Six orders at most, each entry first in some."""
    every = list(itertools.permutations(entries))
    return every[:: max(1, len(every) // 6)][:6]


def by_listing(folder):
    """Wine's rule, from the order os.listdir reads: the exact name where the system finds it
    (through links), else the first entry listed that is the same in ASCII letter case."""
    path = folder
    for name in WANTED:
        if not os.path.exists(os.path.join(path, name)):
            try:
                listed = os.listdir(path)
            except OSError:
                listed = []
            same = [e for e in listed if e.isascii() and e.lower() == name.lower()]
            if not same:
                return os.path.join(path, *WANTED[WANTED.index(name):])
            name = same[0]
        path = os.path.join(path, name)
    return path


def used_by_palkeep(palkeep, home, prefix, locale):
    env = dict(os.environ, HOME=home, WINEPREFIX=prefix, LC_ALL=locale)
    out = subprocess.run([palkeep, "--where"], env=env, capture_output=True, timeout=60).stdout
    for line in out.decode("utf-8", "surrogateescape").splitlines():
        m = re.match(r"  (/.*?): .*\(used\)$", line)
        if m:
            return m.group(1)
    raise SystemExit(f"palkeep --where named no file used:\n{out.decode(errors='replace')}")


def opened_by_wine(wine_sh, wineprefix, probe, locale, services):
    """For each service folder, [the Unix name of the friends file's folder, of the file, and
    what the file holds] as Wine finds them by the service's path."""
    paths = ["Z:" + os.path.join(s, *WANTED[:n]).replace("/", "\\") for s in services for n in (1, 2)]
    env = dict(os.environ, LC_ALL=locale)
    r = subprocess.run([wine_sh, "exec", wineprefix, probe, *paths], env=env, capture_output=True, timeout=300)
    lines = r.stdout.decode("utf-8", "surrogateescape").replace("\r", "").split("\n")
    answers = [line.split("\t", 1) for line in lines if "\t" in line]
    if r.returncode != 0 or len(answers) != len(paths):
        raise SystemExit(f"the probe failed ({r.returncode}): {r.stderr.decode(errors='replace')[-2000:]}")
    return [[answers[i][0], *answers[i + 1]] for i in range(0, len(answers), 2)]


def main():
    palkeep, wine_sh, wineprefix, probe = sys.argv[1:5]
    if not os.access(palkeep, os.X_OK):
        print(f"{palkeep} is not built: build the Linux program first; skipped")
        return 77
    roots = [tempfile.mkdtemp(prefix="palkeep-case-")]
    if os.access("/dev/shm", os.W_OK):
        roots.append(tempfile.mkdtemp(prefix="palkeep-case-", dir="/dev/shm"))
    failures, told_apart, out_of_name_order, checked = [], set(), 0, 0
    try:
        home = os.path.join(roots[0], "home")
        os.mkdir(home)
        cases = []  # (tree's name, order, service folder)
        for root in roots:
            for t, (name, entries) in enumerate(TREES):
                for o, order in enumerate(orders(entries)):
                    prefix = os.path.join(root, f"{t}-{o}")
                    service = os.path.join(prefix, *SERVICE)
                    os.makedirs(service)
                    make(service, order)
                    cases.append((name, order, prefix, service))
        for locale in LOCALES:
            wine = opened_by_wine(wine_sh, wineprefix, probe, locale, [c[3] for c in cases])
            for (name, order, prefix, service), (folder, wines, holds) in zip(cases, wine):
                checked += 1
                palkeeps = used_by_palkeep(palkeep, home, prefix, locale)
                listed = os.listdir(service)
                what = f"{name} (made {list(order)}, listed {listed}, {locale})"
                # Where the folder is a file, Wine names no file in it, and there is none.
                if folder != os.path.dirname(palkeeps) or wines not in (palkeeps, "-"):
                    failures.append(f"{what}: Wine opens {wines} in {folder}, palkeep uses {palkeeps}")
                if wines == "-" and os.path.lexists(palkeeps):
                    failures.append(f"{what}: Wine finds nothing, palkeep uses {palkeeps}")
                if locale == "C.UTF-8" and palkeeps != by_listing(service):
                    failures.append(f"{what}: palkeep uses {palkeeps}, not the first listed {by_listing(service)}")
                there = os.path.isfile(wines)
                if holds != (open(wines, encoding="utf-8", errors="surrogateescape").read() if there else "-"):
                    failures.append(f"{what}: Wine names {wines} but opens what holds {holds!r}")
                spellings = [e for e in listed if e.lower() == WANTED[0]]
                if sorted(spellings) != spellings:
                    out_of_name_order += 1
                if not there and any(os.path.isfile(os.path.join(service, s, "Friends.txt")) for s in spellings):
                    told_apart.add(name)
        # The table must tell Wine's rule from the others: a file Wine does not open though a
        # spelling holds it, and folders listed out of name order.
        if not told_apart or not out_of_name_order:
            failures.append(f"the trees never told the rules apart here ({told_apart}, {out_of_name_order})")
    finally:
        for root in roots:
            shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} trees checked against Wine, {len(failures)} failed; the file another spelling holds "
          f"not opened in: {sorted(told_apart)}; {out_of_name_order} listed out of name order")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
