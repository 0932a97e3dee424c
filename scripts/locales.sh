#!/usr/bin/env bash
# Makes the locales the code page tests run under into a private folder with localedef, so
# the system's own locale set stays as it is: point LOCPATH at the folder to use them.
# usage: scripts/locales.sh DIR [LOCALE...]   (default: the locales the tests name)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: scripts/locales.sh DIR [LOCALE...]}
shift
# localedef and the locale sources come with Debian's locales package.
[ -d /usr/share/i18n/locales ] && command -v localedef >/dev/null || scripts/setup.sh --code-pages
locales=("$@")
[ ${#locales[@]} -gt 0 ] || locales=(en_US.UTF-8 de_DE.UTF-8 ru_RU.UTF-8 pl_PL.UTF-8 el_GR.UTF-8
    ja_JP.UTF-8 zh_TW.UTF-8 zh_CN.UTF-8 ko_KR.UTF-8 he_IL.UTF-8 tr_TR.UTF-8 vi_VN.UTF-8 th_TH.UTF-8
    sr_RS.UTF-8 sr_RS.UTF-8@latin hi_IN.UTF-8 ka_GE.UTF-8 ru_RU.KOI8-R)
mkdir -p "$dir"
for name in "${locales[@]}"; do
    [ -e "$dir/$name/LC_CTYPE" ] && continue
    base=${name%%.*}            # ll_CC, then an @modifier after the charset
    rest=${name#*.}
    charset=${rest%%@*}
    modifier=""
    [ "$rest" = "${rest#*@}" ] || modifier="@${rest#*@}"
    echo "locales.sh: making $name"
    # localedef warns of harmless gaps in some sources and exits 1 for them; the locale is made.
    localedef -i "$base$modifier" -f "$charset" "$dir/$name" || [ -e "$dir/$name/LC_CTYPE" ]
done
