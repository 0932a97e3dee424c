#!/usr/bin/env python3
"""palkeep's code pages against Windows' own, under Wine.

    check_code_pages.py tables BUILD WIN64_BUILD
        each code page's table: palkeep's (codepage_dump) against MultiByteToWideChar's (codepage_probe)
    check_code_pages.py locales BUILD WIN64_BUILD LOCPATH
        for each environment: the ANSI code page Wine gives a Windows program, against the one
        palkeep --where names; and a name the Windows program writes, as palkeep reads it back

Wine runs through scripts/wine.sh in WIN64_BUILD's prefix. A private-use character that
Windows gives a byte pair of a user-defined area counts as undefined: palkeep shows it as
the stand-in, as for any byte the page does not define.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PAGES = [874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]


def wine(win64, env, *args):
    prefix = os.path.join(win64, "wineprefix")
    probe = os.path.join(win64, "src/friends/tests/codepage_probe.exe")
    r = subprocess.run([os.path.join(ROOT, "scripts/wine.sh"), "exec", prefix, probe, *args], env=env,
                       capture_output=True, timeout=300)
    return r.returncode, r.stdout.decode().replace("\r", "")


def table(text):
    """{bytes: character or None}, a lead byte without any pair as an undefined byte."""
    rows = {}
    for line in text.splitlines():
        key, value = line.split(" ", 1)
        rows[key] = None if value == "-" or re.fullmatch(r"U\+(E[0-9A-F]{3}|F[0-8][0-9A-F]{2})", value) else value
    for key in [k for k, v in rows.items() if v == "lead"]:
        if not any(rows.get(f"{key}{t:02X}") for t in range(256)):
            rows[key] = None
            for t in range(256):
                rows.pop(f"{key}{t:02X}", None)
    return rows


def environment(**variables):
    env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
    env.update(variables)
    return env


def check_tables(build, win64, check):
    dump = os.path.join(build, "src/friends/tests/codepage_dump")
    for page in PAGES:
        code, windows = wine(win64, environment(), "table", str(page))
        mine = subprocess.run([dump, "table", str(page)], capture_output=True, text=True, check=True).stdout
        theirs, ours = table(windows), table(mine)
        differ = sorted(k for k in set(theirs) | set(ours) if theirs.get(k) != ours.get(k))
        check(f"Windows-{page}: palkeep reads every byte and pair as Windows does",
              code == 0 and not differ,
              ", ".join(f"{k}: Windows {theirs.get(k)}, palkeep {ours.get(k)}" for k in differ[:8]))


# The environments of the table, and the edge cases: a locale that is not installed, a script
# named by a modifier, locales Windows gives no ANSI code page, and an unknown territory.
ENVIRONMENTS = [
    ({"LANG": "en_US.UTF-8"}, 1252), ({"LANG": "de_DE.UTF-8"}, 1252), ({"LANG": "C"}, 1252),
    ({"LANG": "ru_RU.UTF-8"}, 1251), ({"LANG": "pl_PL.UTF-8"}, 1250), ({"LANG": "el_GR.UTF-8"}, 1253),
    ({"LANG": "ja_JP.UTF-8"}, 932), ({"LANG": "zh_TW.UTF-8"}, 950), ({"LANG": "zh_CN.UTF-8"}, 936),
    ({"LANG": "ko_KR.UTF-8"}, 949), ({"LANG": "he_IL.UTF-8"}, 1255), ({"LANG": "tr_TR.UTF-8"}, 1254),
    ({"LANG": "vi_VN.UTF-8"}, 1258), ({"LANG": "th_TH.UTF-8"}, 874), ({"LANG": "ru_RU.KOI8-R"}, 1251),
    ({"LANG": "en_US.UTF-8", "LC_CTYPE": "ru_RU.UTF-8"}, 1251),
    ({"LANG": "ru_RU.UTF-8", "LC_CTYPE": "en_US.UTF-8"}, 1252),
    ({"LANG": "pl_PL.UTF-8", "LC_ALL": "ja_JP.UTF-8"}, 932),
    ({"LANG": "sr_RS.UTF-8@latin"}, 1250), ({"LANG": "sr_RS.UTF-8"}, 1252),
    ({"LC_ALL": "sr_RS.UTF-8@cyrillic"}, 1251),
    ({"LANG": "hi_IN.UTF-8"}, 65001), ({"LANG": "ka_GE.UTF-8"}, 65001),
    ({"LANG": "fr_FR.UTF-8"}, 1252), ({"LANG": "uk_UA.UTF-8"}, 1252),
    ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "uk_UA.UTF-8"}, 1251),
    ({"LANG": "uk_UA.UTF-8", "LC_CTYPE": "el_GR.UTF-8"}, 1253),
    ({"LC_ALL": "uk_UA.UTF-8"}, 1251), ({"LANG": "ru_XX.UTF-8"}, 1252), ({}, 1252),
]

# A name in each code page, which the Windows program writes and palkeep must read back.
NAMES = {
    1251: "Иван Петр", 1250: "Łukasz Żółć", 1253: "Γιώργος", 932: "田中 ｶﾀｶﾅ", 950: "陳大文", 936: "王小明",
    949: "김민수", 1255: "דוד", 1254: "Ağa Şükrü", 1258: "Vi\u00EA\u0323t", 874: "สมชาย", 65001: "हिन्दी ქართული",
    1252: "Zoë Ñandú €",
}


def check_locales(build, win64, locpath, check):
    palkeep = os.path.join(build, "palkeep")
    dump = os.path.join(build, "src/friends/tests/codepage_dump")
    scratch = os.path.join(win64, "codepage-names.txt")
    for variables, expected in ENVIRONMENTS:
        env = environment(LOCPATH=locpath, WINEPREFIX=os.path.join(win64, "no-such-prefix"), **variables)
        shown = " ".join(f"{k}={v}" for k, v in variables.items()) or "no locale"
        code, acp = wine(win64, env, "acp")
        where = subprocess.run([palkeep, "--where"], env=env, capture_output=True, text=True).stdout
        chosen = re.search(r"^Code page: Windows-(\d+)", where, re.M)
        check(f"{shown}: Wine gives {expected}", code == 0 and acp.strip() == str(expected), acp.strip())
        check(f"{shown}: palkeep --where names Wine's code page",
              chosen is not None and chosen.group(1) == acp.strip(), where.splitlines()[1:2])
        name = NAMES.get(expected)
        if name is None:
            continue
        if os.path.exists(scratch):
            os.remove(scratch)
        units = name.encode("utf-16-le")
        code, _ = wine(win64, env, "write", scratch,
                       " ".join(f"{units[i] | units[i + 1] << 8:04X}" for i in range(0, len(units), 2)))
        if code != 0:
            check(f"{shown}: the Windows program writes {name}", False, code)
            continue
        with open(scratch, "rb") as f:
            written = f.read()
        read = subprocess.run([dump, "read"], env=env, input=written, capture_output=True, check=True).stdout
        check(f"{shown}: a name the Windows program writes reads back as written",
              code == 0 and read.decode() == f"{name}\r\n{expected}\n", read)


def main(what, build, win64, *rest):
    failures = []
    count = 0

    def check(what, condition, detail=""):
        nonlocal count
        count += 1
        if not condition:
            failures.append(f"{what}: {detail}")

    if what == "tables":
        check_tables(build, win64, check)
    else:
        check_locales(build, win64, rest[0], check)
    for failure in failures:
        print("FAILED:", failure)
    print(f"{count - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
