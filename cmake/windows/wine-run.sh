#!/bin/sh
# Runs a Windows program of the cross build under Wine, without a display.
#   wine-run.sh BITS PREFIX_DIR DLL_DIR PROGRAM [ARGUMENTS...]
# With QUILL_WINE_DISPLAY=keep the program keeps the X display it was given
# (a test that needs windows, run on a virtual display, alone: see below).
# BITS is 64 or 32. The Wine prefix lives in the build tree (PREFIX_DIR/winBITS)
# and is created on first use, which takes a while. DLL_DIR is put on Wine's
# search path so that programs find quill64.dll or quill32.dll by name.
# Exits with 77 (a skipped test for CTest) when this machine cannot run
# Windows programs of that width.
set -u
bits=$1 prefix_root=$2 dll_dir=$3
shift 3

skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}

if [ "$bits" = 64 ]; then
    wine=$(command -v wine64 || true)
    [ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
    [ -n "$wine" ] || skip "wine64 is not installed (Debian: apt-get install wine64)"
else
    wine=$(command -v wine || true)
    [ -n "$wine" ] || [ ! -x /usr/lib/wine/wine ] || wine=/usr/lib/wine/wine
    [ -n "$wine" ] || skip "32-bit Wine is not installed (Debian: dpkg --add-architecture i386; apt-get install wine32:i386)"
    # 32-bit Wine is itself a 32-bit Linux program: some kernels cannot execute it.
    if ! "$wine" --version >/dev/null 2>&1; then
        skip "this kernel cannot execute 32-bit programs, so 32-bit Wine cannot start here"
    fi
fi

WINEPREFIX=$prefix_root/win$bits
WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is created.
WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH="Z:$dll_dir"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEPATH
[ "${QUILL_WINE_DISPLAY:-}" = keep ] || unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$prefix_root"

# Only one process creates the prefix; the others wait for it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "Creating the Wine prefix $WINEPREFIX (first start, may take a minute)" >&2
            "$wine" wineboot -i >/dev/null 2>&1
            wineserver=$(dirname "$wine")/wineserver
            command -v wineserver >/dev/null 2>&1 && wineserver=wineserver
            "$wineserver" -w 2>/dev/null || true
        fi
    ) 9>"$prefix_root/.win$bits.lock"
fi

# Wine's desktop takes the display of the program that starts it, and every
# later program of the same Wine session shares it: a session still running
# from a program without a display would keep the windows off the screen.
# The tests with a display run alone (RUN_SERIAL) once that session ended.
if [ "${QUILL_WINE_DISPLAY:-}" = keep ]; then
    wineserver=$(dirname "$wine")/wineserver
    command -v wineserver >/dev/null 2>&1 && wineserver=wineserver
    "$wineserver" -w 2>/dev/null || true
fi

exec "$wine" "$@"
