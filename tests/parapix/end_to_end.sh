#!/usr/bin/env bash
# end_to_end.sh - the real parapix under a virtual X display, as a person
# uses it: the Mandelbrot example drawn to its report, the endless plasma
# stopped by a click, and a folder without basic_mt.bas. Screenshots go to
# OUTPUT_DIR.
#
#   xvfb-run -a -s "-screen 0 1024x768x24" end_to_end.sh PARAPIX EXAMPLES_DIR CLOSE_WINDOW OUTPUT_DIR
set -euo pipefail
parapix=$1 examples=$2 close_window=$3 output=$4
mkdir -p "$output"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "end_to_end: $*" >&2; exit 1; }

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

# The colour of one pixel of a screenshot, as r,g,b.
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }

# Answers the report box with Return, closes the main window as the close
# box would, and checks that parapix ends with status 0.
close_down() {
    local main=$1 pid=$2 box
    box=$(xdotool search --onlyvisible --name '^Parapix$' | grep -vx "$main" | head -1) || fail "no report box"
    xdotool windowfocus --sync "$box" key Return
    "$close_window" "$main"
    wait "$pid" || fail "parapix ended with status $?"
}

# 1. The Mandelbrot set, drawn by the three threads to the end.
mkdir "$scratch/mandelbrot" && cp "$examples/basic_mt.bas" "$scratch/mandelbrot/"
(cd "$scratch/mandelbrot" && exec "$parapix") & pid=$!
main=$(wait_for_window 'Parapix' "$pid")
stopped=$(wait_for_window 'Parapix - 停止')
[ "$stopped" = "$main" ] || fail "the title changed on another window"
sleep 0.5
# The window with its report box over it, as the screen shows them.
import -window root "$output/e2e-mandelbrot-root.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
convert "$output/e2e-mandelbrot-root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output/e2e-mandelbrot.png"
[ "${WIDTH}x${HEIGHT}" = 640x480 ] || fail "the window is ${WIDTH}x${HEIGHT}"
# Inside the main cardioid every thread leaves its own tint, in its own rows:
# row 300 is thread 0's, 301 thread 1's, 302 thread 2's.
[ "$(pixel "$output/e2e-mandelbrot.png" 420 300)" = "120,0,0" ] || fail "row 300: $(pixel "$output/e2e-mandelbrot.png" 420 300)"
[ "$(pixel "$output/e2e-mandelbrot.png" 420 301)" = "0,100,0" ] || fail "row 301: $(pixel "$output/e2e-mandelbrot.png" 420 301)"
[ "$(pixel "$output/e2e-mandelbrot.png" 420 302)" = "0,0,140" ] || fail "row 302: $(pixel "$output/e2e-mandelbrot.png" 420 302)"
[ "$(pixel "$output/e2e-mandelbrot.png" 5 475)" != "0,0,0" ] || fail "the corner was not drawn"
close_down "$main" "$pid"

# 2. The endless plasma, stopped by a click.
mkdir "$scratch/plasma" && cp "$examples/parapix/plasma/basic_mt.bas" "$scratch/plasma/"
(cd "$scratch/plasma" && exec "$parapix") & pid=$!
main=$(wait_for_window 'Parapix' "$pid")
sleep 2
xdotool search --onlyvisible --name '^Parapix - 停止$' >/dev/null && fail "the plasma ended by itself"
xdotool mousemove --window "$main" 320 240 click 1
wait_for_window 'Parapix - 停止' >/dev/null
sleep 0.5
import -window root "$output/e2e-plasma-root.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
convert "$output/e2e-plasma-root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$output/e2e-plasma-stopped.png"
close_down "$main" "$pid"

# 3. No basic_mt.bas: the message, then status 1.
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
