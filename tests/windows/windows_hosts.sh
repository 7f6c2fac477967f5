#!/usr/bin/env bash
# windows_hosts.sh parapix|jotter PREFIX_ROOT DLL_DIR PROBE HOST_DIR SOURCE_DIR SCREENSHOTS
#
# Uses the Windows hosts under wine64 on the virtual X display that the test
# was started on (under_virtual_display.sh), with openbox as the desktop's
# window manager, as a person would: xdotool types, clicks and closes,
# ImageMagick takes the screenshots, and gui_probe.exe, run in the same Wine
# session, reads the controls by their ids. The Wine prefix is these tests'
# own (PREFIX_ROOT/gui64, made on first use); a Japanese font is linked into
# it once, so that the dialogs' Japanese texts read.
set -euo pipefail
mode=$1 prefix_root=$2 dll_dir=$3 probe=$4 host_dir=$5 source_dir=$6 screenshots=$7
# Wine reads the command lines of its programs in the locale's encoding.
export LC_ALL=C.UTF-8

wine=$(command -v wine64 || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "SKIPPED: wine64 is not installed" >&2; exit 77; }
# A prefix of their own: the other Wine tests run without a display, and
# windows made in their Wine session would show nowhere.
export WINEPREFIX=$prefix_root/gui64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH="Z:$dll_dir"
wineserver=$(dirname "$wine")/wineserver
command -v wineserver >/dev/null 2>&1 && wineserver=wineserver
mkdir -p "$screenshots" "$prefix_root"
scratch=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # The session ends with the display it was shown on.
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap finish EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "Creating the Wine prefix $WINEPREFIX (first start, may take a minute)" >&2
            "$wine" wineboot -i >/dev/null 2>&1
            "$wineserver" -w 2>/dev/null || true
        fi
    ) 9>"$prefix_root/.gui64.lock"
fi

fail() {
    echo "FAILED: $*" >&2
    import -window root "$screenshots/failure-$mode.png" 2>/dev/null || true
    exit 1
}
probe() { "$wine" "$probe" "$@"; }
shot() { import -window root "$screenshots/$1.png"; }

# The dialogs' fonts (Tahoma, MS Shell Dlg and "ＭＳ Ｐゴシック") reach the
# Japanese glyphs of IPAPGothic.
if [ ! -f "$WINEPREFIX/.japanese-font-linked" ]; then
    for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
        "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$font" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null
    done
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"ＭＳ Ｐゴシック"="IPAPGothic"\r\n' |
        iconv -f UTF-8 -t UTF-16 >"$scratch/font.reg"
    "$wine" regedit /S "Z:${scratch//\//\\}\\font.reg"
    # A program that crashes ends at once, without a debugger's dialog waiting for a click.
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    touch "$WINEPREFIX/.japanese-font-linked"
fi

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Waits until process pid has ended, up to seconds.
wait_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Closes a window as a person does, with alt+F4 through the window manager.
close_window() {
    local window
    window=$(xdotool search --onlyvisible --name "$1" | head -1)
    [ -n "$window" ] || fail "no window $1 to close"
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
}

# FNV-1a (64 bits) of the 640 x 480 picture inside Parapix's window, over
# the bytes red, green, blue of each pixel, row by row: the Linux tests
# compute the same of the same program's picture.
picture_hash() {
    local origin
    origin=$(probe client-origin Parapix | tr -d '\r')
    import -window root -crop "640x480+${origin% *}+${origin#* }" +repage -depth 8 "rgb:$scratch/picture.rgb"
    python3 -c '
import sys
h = 14695981039346656037
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("%016x" % h)' "$scratch/picture.rgb"
}

# Starts parapix.exe in the scratch folder over the program in file $1.
start_parapix() {
    cp "$1" "$scratch/basic_mt.bas"
    (cd "$scratch" && exec "$wine" "$host_dir/parapix.exe") &
    parapix_pid=$!
    pids+=($parapix_pid)
}

# Waits for the report; it must have 3 lines that hold $1.
expect_report() {
    report=$(probe box-text Parapix "$2" | tr -d '\r') || fail "no report (for $1)"
    [ "$(grep -cF "$1" <<<"$report")" = 3 ] || fail "the report is not 3 times $1: $report"
}

# OK on the report, then the close box; Parapix must end.
dismiss_and_close() {
    xdotool key --clearmodifiers Return
    probe gone "#32770" Parapix 5000 || fail "the report stays after Enter"
    close_window '^Parapix - '
    wait_exit "$parapix_pid" 10 || fail "Parapix did not end after its window closed"
}

parapix() {
    local report parapix_pid
    # A seedless program: its picture is the same on every system.
    start_parapix "$source_dir/tests/parapix/data/bands.bas"
    expect_report "line 18446744073709551615  ret     0   ql_ret 0" 60000
    probe wait - "Parapix - 停止" 5000 || fail "the title does not say that Parapix stopped"
    shot parapix-report
    xdotool key --clearmodifiers Return
    probe gone "#32770" Parapix 5000 || fail "the report stays after Enter"
    sleep 0.5
    local hash expected
    hash=$(picture_hash)
    expected=$(cat "$source_dir/tests/parapix/data/bands.fnv")
    [ "$hash" = "$expected" ] || fail "the picture's hash is $hash, the Linux build's $expected"
    dismiss_and_close

    # A program that fails at once: every thread reports its code and line.
    printf 'x = 1\ny = x / 0\n' >"$scratch/failing.bas"
    start_parapix "$scratch/failing.bas"
    expect_report "line     2  ret  -207   ql_ret -2" 30000
    dismiss_and_close

    # The example drawn to its end; then the plasma, which runs until a
    # click stops it.
    start_parapix "$source_dir/examples/basic_mt.bas"
    expect_report "ret     0   ql_ret 0" 120000
    shot parapix-example
    dismiss_and_close

    start_parapix "$source_dir/examples/parapix/plasma/basic_mt.bas"
    probe wait Parapix - 30000 || fail "no Parapix window for the plasma"
    sleep 2
    xdotool mousemove --window "$(xdotool search --onlyvisible --name '^Parapix$' | head -1)" 320 240 click 1
    expect_report "ret  -900" 10000
    shot parapix-stopped
    dismiss_and_close

    # Closed while the programs run: the close waits for them, no report.
    printf '$top\n@pset 1, 1, 255\ngoto top\n' >"$scratch/endless.bas"
    start_parapix "$scratch/endless.bas"
    probe wait Parapix - 30000 || fail "no Parapix window for the endless program"
    sleep 1
    close_window '^Parapix$'
    wait_exit "$parapix_pid" 10 || fail "Parapix did not close while its programs ran"
    probe gone "#32770" Parapix 0 || fail "a report came after the close"
}

jotter() {
    cd "$host_dir"
    "$wine" "$host_dir/jotter-host.exe" &
    local pid=$!
    pids+=($pid)
    probe wait "#32770" Jotter 30000 || fail "no Jotter dialog"
    local source
    source=$(probe center Jotter 1000 | tr -d '\r')
    # Types a line into the source field and runs it with Enter.
    run_line() {
        xdotool mousemove ${source% *} ${source#* } click 1
        xdotool key --clearmodifiers End shift+Home BackSpace
        xdotool type --delay 20 "$1"
        xdotool key --clearmodifiers Return
    }
    run_line '@print 6*7'
    probe wait-text Jotter 1001 42 10000 || fail "6*7 did not show 42"
    shot jotter-42
    run_line 'x = 5'
    probe wait-text Jotter 1000 'x = 5' 5000 || fail "the source field lost its text"
    sleep 0.5
    run_line '@print x + 1'
    probe wait-text Jotter 1001 6 10000 || fail "x was not kept from the run before"

    # STOP ends an endless loop within a second.
    local stopped stop latency
    stopped="アプリケーション、またはユーザから中断命令が出されました"
    run_line '$top: goto top'
    [ "$(probe enabled Jotter 1003 | tr -d '\r')" = 1 ] || sleep 0.5
    stop=$(probe center Jotter 1003 | tr -d '\r')
    probe stop-latency Jotter 1003 1001 "$stopped" 5000 >"$scratch/latency" &
    local watcher=$!
    sleep 1
    xdotool mousemove ${stop% *} ${stop#* } click 1
    wait $watcher || fail "STOP did not show the message of -900: $(probe text Jotter 1001)"
    latency=$(tr -d '\r' <"$scratch/latency")
    [ "$latency" -lt 1000 ] || fail "STOP took $latency ms"
    echo "STOP ended the loop in $latency ms"
    shot jotter-stopped

    # The owner's close stops a run and closes the dialog first.
    run_line '$top: goto top'
    sleep 0.5
    close_window '^jotter-host$'
    wait_exit "$pid" 10 || fail "jotter-host did not end when its window closed during a run"
}

"$mode"
echo "ok: $mode"
