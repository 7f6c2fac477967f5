#!/usr/bin/env bash
# end_to_end.sh - the real parapix on a virtual X display with a window
# manager, as a person uses it: the Mandelbrot example drawn to its report,
# a program that fails on its first line, the endless plasma stopped by a
# click, and a folder without basic_mt.bas. Every report opens centred on
# the window. Screenshots go to OUTPUT_DIR.
#
#   xvfb-run -a -s "-screen 0 1024x768x24" end_to_end.sh PARAPIX EXAMPLES_DIR CLOSE_WINDOW WINDOW_GEOMETRY OUTPUT_DIR
set -euo pipefail
parapix=$1 examples=$2 close_window=$3 window_geometry=$4 output=$5
mkdir -p "$output"
scratch=$(mktemp -d)
# shellcheck source=../support/window_manager.sh
. "$(dirname "$0")/../support/window_manager.sh"
trap 'stop_window_manager; rm -rf "$scratch"' EXIT

fail() { echo "end_to_end: $*" >&2; exit 1; }

start_window_manager "$scratch" "$output/openbox.log" || fail "no window manager"

# Waits (up to 120 s) until a window with exactly this name exists; prints its
# id. With a process id, a program that has ended fails at once.
wait_for_window() {
    for _ in $(seq 1200); do
        local id
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return; }
        [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null && fail "parapix ended before a window named '$1' showed"
        sleep 0.1
    done
    fail "no window named '$1'"
}

# The report box of the main window: the other window named "Parapix".
report_box() {
    for _ in $(seq 100); do
        local id
        id=$(xdotool search --onlyvisible --name '^Parapix$' 2>/dev/null | grep -vx "$1" | head -1) || true
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    fail "no report box"
}

# The colour of one pixel of a screenshot, as r,g,b.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# The program holds Qt's own texts in Japanese (the translation is mapped
# into it), so that Qt's buttons and menus speak the language of the rest.
check_japanese_qt_texts() {
    grep -q '/qtbase_ja\.qm$' "/proc/$1/maps" || fail "parapix has not loaded Qt's Japanese texts"
}

# Checks that the report box is centred on the window, frame on frame, saves
# the screen with the report over the window (NAME-report.png, the window
# and its frame), answers the box with Return and saves the picture alone
# once the box has gone (NAME.png).
check_report() {
    local main=$1 name=$2 box
    box=$(report_box "$main")
    sleep 0.5
    eval "$("$window_geometry" "$main")"
    local main_x=$FRAME_X main_y=$FRAME_Y main_width=$FRAME_WIDTH main_height=$FRAME_HEIGHT
    eval "$("$window_geometry" "$box")"
    # Twice the distance between the centres, in whole pixels.
    local dx=$((2 * FRAME_X + FRAME_WIDTH - 2 * main_x - main_width))
    local dy=$((2 * FRAME_Y + FRAME_HEIGHT - 2 * main_y - main_height))
    import -window root "$output/e2e-$name-root.png"
    convert "$output/e2e-$name-root.png" -crop "${main_width}x${main_height}+${main_x}+${main_y}" +repage \
        "$output/e2e-$name-report.png"
    [ "${dx#-}" -le 6 ] && [ "${dy#-}" -le 6 ] ||
        fail "$name: the report (${FRAME_WIDTH}x${FRAME_HEIGHT}+${FRAME_X}+${FRAME_Y}) is not centred on the window (${main_width}x${main_height}+${main_x}+${main_y})"
    xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Parapix$' | grep -qx "$box" || break
        sleep 0.1
    done
    sleep 0.3
    import -window "$main" "$output/e2e-$name.png"
}

# Closes the main window as its close box would and checks that parapix ends
# with status 0.
close_down() {
    local main=$1 pid=$2
    "$close_window" "$main"
    wait "$pid" || fail "parapix ended with status $?"
}

# 1. The Mandelbrot set, drawn by the three threads to the end.
mkdir "$scratch/mandelbrot" && cp "$examples/basic_mt.bas" "$scratch/mandelbrot/"
(cd "$scratch/mandelbrot" && exec "$parapix") & pid=$!
main=$(wait_for_window 'Parapix' "$pid")
check_japanese_qt_texts "$pid"
stopped=$(wait_for_window 'Parapix - 停止')
[ "$stopped" = "$main" ] || fail "the title changed on another window"
check_report "$main" mandelbrot
picture="$output/e2e-mandelbrot.png"
[ "$(identify -format %wx%h "$picture")" = 640x480 ] || fail "the window is $(identify -format %wx%h "$picture")"
# Inside the main cardioid every thread leaves its own tint, in its own rows:
# row 300 is thread 0's, 301 thread 1's, 302 thread 2's.
[ "$(pixel "$picture" 420 300)" = "120,0,0" ] || fail "row 300: $(pixel "$picture" 420 300)"
[ "$(pixel "$picture" 420 301)" = "0,100,0" ] || fail "row 301: $(pixel "$picture" 420 301)"
[ "$(pixel "$picture" 420 302)" = "0,0,140" ] || fail "row 302: $(pixel "$picture" 420 302)"
[ "$(pixel "$picture" 5 475)" != "0,0,0" ] || fail "the corner was not drawn"
close_down "$main" "$pid"

# 2. A program that fails on its first line: the report comes before the
# window manager has placed the window, and must still open over it. Qt's
# own options (-display) are taken by Qt, not refused.
mkdir "$scratch/fails" && printf 'a = 1/0\r\n' >"$scratch/fails/basic_mt.bas"
(cd "$scratch/fails" && exec "$parapix" -display "$DISPLAY") & pid=$!
main=$(wait_for_window 'Parapix - 停止' "$pid")
check_report "$main" fails-at-once
close_down "$main" "$pid"

# 3. The endless plasma, stopped by a click.
mkdir "$scratch/plasma" && cp "$examples/parapix/plasma/basic_mt.bas" "$scratch/plasma/"
(cd "$scratch/plasma" && exec "$parapix") & pid=$!
main=$(wait_for_window 'Parapix' "$pid")
sleep 2
xdotool search --onlyvisible --name '^Parapix - 停止$' >/dev/null && fail "the plasma ended by itself"
xdotool mousemove --window "$main" 320 240 click 1
wait_for_window 'Parapix - 停止' >/dev/null
check_report "$main" plasma-stopped
close_down "$main" "$pid"

# 4. No basic_mt.bas: the message, then status 1.
mkdir "$scratch/empty"
(cd "$scratch/empty" && exec "$parapix") & pid=$!
box=$(wait_for_window 'Parapix' "$pid")
sleep 0.3
import -window root "$output/e2e-missing-file.png"
xdotool windowfocus --sync "$box" key Return
status=0
wait "$pid" || status=$?
[ "$status" = 1 ] || fail "a missing basic_mt.bas ended with status $status"
echo "end_to_end: all passed"
