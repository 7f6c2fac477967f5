#!/usr/bin/env bash
# Installs what Quill needs on Debian 12. Idempotent and quick when
# everything is already present; needs root (apt-get, dpkg).
#
#   scripts/install.sh                  the base set: build and run everything,
#                                       every test (64-bit, i386, sanitizers, GUI,
#                                       Windows under Wine)
#   scripts/install.sh --bench          also the benchmark peers
#   scripts/install.sh --fuzz           also clang and libFuzzer
#   scripts/install.sh --package        also what scripts/package.sh uses
#   scripts/install.sh --bench --fuzz   both (any options combine)
set -euo pipefail

usage() { sed -n '5,11s/^# \{0,1\}//p' "$0"; }

base=(
  build-essential g++ cmake pkg-config ccache python3
  googletest libgtest-dev
  g++-multilib qemu-user
  # The GUI hosts: Qt 6 Widgets in both widths (jotter is also built for
  # i386), Qt's own texts in Japanese, the Japanese dialog font, and a
  # virtual X display with a window manager and the tools that the
  # end-to-end tests use to type, click, read window frames (xprop, xwininfo) and
  # take screenshots.
  qt6-base-dev qt6-base-dev:i386 libgl-dev qt6-translations-l10n
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick libx11-dev openbox x11-utils
  # The Windows builds (presets win64 and win32): MinGW-w64 with POSIX
  # threads, and Wine to run the 64-bit tests.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64
  # A locale whose decimal point is a comma, for the test that literals
  # read the same in it (the locale itself is generated below).
  locales
)
# scripts/bench.sh: Google Benchmark, the peers it runs beside Quill (LuaJIT
# with its interpreter alone and with its compiler), and
# valgrind for the instruction counts of docs/benchmarks.md, GNU time for
# the peak memory of the cold runs.
bench=(libbenchmark-dev libmuparser-dev liblua5.4-dev lua5.4 luajit yabasic bwbasic valgrind time)
# The fuzz preset and scripts/fuzz.sh: clang with libFuzzer's runtime.
fuzz=(clang-14 libclang-rt-14-dev)
# scripts/package.sh: CPack's dependency list (dpkg-shlibdeps, file), the
# checks of the packages (lintian, desktop-file-validate) and man, which
# the check asks for the installed pages.
package=(dpkg-dev file lintian desktop-file-utils man-db)

packages=("${base[@]}")
for argument in "$@"; do
  case "$argument" in
    --bench) packages+=("${bench[@]}") ;;
    --fuzz) packages+=("${fuzz[@]}") ;;
    --package) packages+=("${package[@]}") ;;
    -h|--help) usage; exit 0 ;;
    *) echo "install.sh: unknown option '$argument'" >&2; usage >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
i386_missing=0
dpkg --print-foreign-architectures | grep -qx i386 || i386_missing=1
# The comma-decimal locale (de_DE.UTF-8); locale -a lists it as de_DE.utf8.
comma_locale=de_DE.UTF-8
locale_missing=0
locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' || locale_missing=1

if [ ${#missing[@]} -eq 0 ] && [ $i386_missing -eq 0 ] && [ $locale_missing -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  wanted="${missing[*]:-}"
  [ $i386_missing -eq 1 ] && wanted="$wanted (and the i386 architecture enabled)"
  [ $locale_missing -eq 1 ] && wanted="$wanted (and the locale $comma_locale generated)"
  echo "install.sh: must run as root to install: $wanted" >&2
  echo "install.sh: run it again with sudo, e.g. sudo scripts/install.sh $*" >&2
  exit 1
fi

# 32-bit Qt comes from the i386 architecture, which Debian leaves off by default.
[ $i386_missing -eq 1 ] && dpkg --add-architecture i386

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  echo "install.sh: installing ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ $locale_missing -eq 1 ]; then
  # Added to the list that locale-gen keeps, so that a later locale-gen keeps it too.
  echo "install.sh: generating the locale $comma_locale"
  grep -qx "$comma_locale UTF-8" /etc/locale.gen 2>/dev/null || echo "$comma_locale UTF-8" >>/etc/locale.gen
  locale-gen >/dev/null
fi
