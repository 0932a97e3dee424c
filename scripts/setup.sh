#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev libbenchmark-dev doctest-dev strace python3 fonts-dejavu-core)
# --windows: what the Windows build needs (scripts/windows.sh): the cross compilers, the 64-bit
# Wine with its fonts (never wine32, which these machines cannot run), and nsis.
for arg in "$@"; do
  if [ "$arg" = --windows ]; then
    packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine fonts-wine nsis)
  else
    packages+=("$arg")
  fi
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
