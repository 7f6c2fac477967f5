#!/bin/bash
# end_to_end.sh - qldesk as a person uses it, under a virtual X display with
# a window manager: started with --run on the sample program, answering its
# pause box (which opens beside the main dialog, frames apart) with the
# mouse, running it again and stopping it from the pause box, naming a
# missing file, running a program that opens the console (beside the dialog,
# which is active again, so Enter runs it again), declining 変数の削除 with
# Enter, choosing
# files with 参照 by keyboard and with the Open button and running them,
# dragging a file from another window onto the name field and running it,
# closing with "終了", and starting again with the dialog active, the last
# file in its field. Unknown options are refused. Screenshots go to the
# output directory.
#
# usage: xvfb-run -a bash end_to_end.sh QLDESK READ_SELECTION DRAG_FILE EXAMPLES_DIR SUPPORT_DIR OUTPUT_DIR
set -u
qldesk=$1
read_selection=$2
drag_file=$3
examples=$4
support=$5
output=$6
mkdir -p "$output"
scratch=$(mktemp -d)
pid=
# shellcheck source=../support/window_manager.sh
. "$support/window_manager.sh"
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; stop_window_manager; rm -rf "$scratch"' EXIT
cp "$examples/own_statements.bas" "$examples/square.bas" "$scratch/"
printf '@pause "chosen by keyboard"\n' >"$scratch/keyboard.bas"
printf '@pause "chosen with the button"\n' >"$scratch/button.bas"
printf '@pause "dropped"\n' >"$scratch/dropped.bas"
# The settings and the last file are kept here, not in the user's home.
export XDG_CONFIG_HOME="$scratch/config"

fail() { echo "FAIL: $*"; import -window root "$output/e2e-failure.png"; exit 1; }

# The id of the visible window whose title matches, waiting up to 10 s.
visible() { timeout 10 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
gone() {
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    return 1
}
# Clicks at a point given from the window's right and bottom edges (message
# box buttons sit at the bottom right).
click_from_corner() {
    local id=$1 right=$2 bottom=$3
    eval "$(xdotool getwindowgeometry --shell "$id")"
    click_at "$id" $((WIDTH - right)) $((HEIGHT - bottom))
}
# The pointer rests a moment before the click, as a hand's would.
click_at() { xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1; }
# One line of what a message box says: the line selected with a triple
# click, as a person selects it to copy it (lines are 15 pixels apart).
line_of() {
    local id=$1 line=$2
    xdotool mousemove --window "$id" 100 $((15 * line - 2)) sleep 0.2 click --repeat 3 --delay 50 1
    # A slow program may take a moment to own the selection.
    local text
    for _ in 1 2 3 4 5; do
        sleep 0.3
        text=$("$read_selection" 2>/dev/null)
        [ -n "$text" ] && break
    done
    echo "$text"
}

pause_title='^ql_basic - 一時停止$'
report_title='^QL BASIC$'
main_title='^QL BASIC 64 bit$'
browse_title='^ｿｰｽﾌｧｲﾙを開く$'

"$qldesk" --help | grep -q -- "--run FILE" || fail "--help does not name --run"
"$qldesk" --bogus >/dev/null 2>"$scratch/refused.txt"
status=$?
[ $status -eq 2 ] || fail "an unknown option ended with status $status"
grep -q "unknown option --bogus" "$scratch/refused.txt" || fail "an unknown option said: $(cat "$scratch/refused.txt")"

start_window_manager "$scratch" "$output/openbox.log" || fail "no window manager"

# A window's frame as the window manager drew it (title bar and borders
# around the client area): X Y WIDTH HEIGHT. The client area comes from
# xwininfo, since xdotool counts the frame's offset twice.
frame() {
    local info x y w h extents left right top bottom
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# Whether two windows' frames overlap.
overlap() {
    local ax ay aw ah bx by bw bh
    read -r ax ay aw ah <<<"$(frame "$1")"
    read -r bx by bw bh <<<"$(frame "$2")"
    [ $ax -lt $((bx + bw)) ] && [ $bx -lt $((ax + aw)) ] && [ $ay -lt $((by + bh)) ] && [ $by -lt $((ay + ah)) ]
}
# Whether a window's frame lies on the screen.
on_screen() {
    local x y w h
    read -r x y w h <<<"$(frame "$1")"
    eval "$(xdotool getdisplaygeometry --shell)"
    [ $x -ge 0 ] && [ $y -ge 0 ] && [ $((x + w)) -le $WIDTH ] && [ $((y + h)) -le $HEIGHT ]
}
# Waits up to 5 s until the window is the active one.
active_is() {
    for _ in $(seq 50); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# The text of the name field, selected as a person selects it to copy it.
name_field_text() {
    click_at "$main" "$field_x" "$field_y"
    xdotool key ctrl+a
    sleep 0.3
    "$read_selection" 2>/dev/null
}

cd "$scratch/.." || exit 1
"$qldesk" --run "$scratch/own_statements.bas" 2>"$output/e2e-stderr.txt" &
pid=$!

main=$(visible "$main_title")
[ -n "$main" ] || fail "the main dialog did not open"
# The graphics window opens with the dialog and bears the reports' caption
# too; reports are the other windows of that name.
graphics=$(visible "$report_title")
[ -n "$graphics" ] || fail "the graphics window did not open"
report_windows() { xdotool search --onlyvisible --name "$report_title" 2>/dev/null | grep -vx "$graphics"; }
visible_report() {
    for _ in $(seq 100); do
        report_windows | head -1 | grep . && return 0
        sleep 0.1
    done
    return 1
}
report_gone() {
    for _ in $(seq 50); do
        [ -z "$(report_windows)" ] && return 0
        sleep 0.1
    done
    return 1
}
eval "$(xdotool getwindowgeometry --shell "$main")"
main_width=$WIDTH
main_height=$HEIGHT
# Dialog units of the main dialog (257 x 41) to pixels.
run_x=$((182 * main_width / 257)); buttons_y=$((30 * main_height / 41))
close_x=$((228 * main_width / 257))
field_x=$((136 * main_width / 257)); field_y=$((13 * main_height / 41))

# 1. --run started the program: it ran square.bas through externalcode (it
#    ends at once when that fails) and now shows its pause box.
box=$(visible "$pause_title")
[ -n "$box" ] || fail "no pause box after --run"
sleep 0.3
import -window root "$output/e2e-pause.png"
! overlap "$box" "$main" || fail "the pause box covers the main dialog"
said=$(line_of "$box" 1)
[ "$said" = "1 + 2 + ... + 10 = 55, squared 3025" ] || fail "the pause box says: $said"
click_from_corner "$box" 137 23      # OK
gone "$pause_title" || fail "the pause box stayed after OK"
sleep 1
[ -z "$(report_windows)" ] || fail "a report after a good run"

# 2. Run again and stop it from the pause box: the run ends with a report.
click_at "$main" "$run_x" "$buttons_y"
box=$(visible "$pause_title")
[ -n "$box" ] || fail "no pause box on the second run"
click_from_corner "$box" 44 23       # Cancel
report=$(visible_report)
[ -n "$report" ] || fail "no report after Cancel"
sleep 0.3
import -window root "$output/e2e-report.png"
# The code, its message and the line of the pause statement.
said="$(line_of "$report" 1)|$(line_of "$report" 2)|$(line_of "$report" 4)"
[ "$said" = "エラーコード -900|アプリケーション、またはユーザから中断命令が出されました|行 19" ] ||
    fail "the report says: $said"
click_from_corner "$report" 44 23    # OK
report_gone || fail "the report stayed"

# 3. A file that is not there: the one-line message instead of a run.
click_at "$main" "$field_x" "$field_y"
xdotool key ctrl+a
xdotool type --delay 20 "$scratch/missing.bas"
click_at "$main" "$run_x" "$buttons_y"
message=$(visible_report)
[ -n "$message" ] || fail "no message for a missing file"
said=$(line_of "$message" 1)
[ "$said" = "ソースファイルを読み込めません" ] || fail "the missing-file message says: $said"
click_from_corner "$message" 44 23
report_gone || fail "the message stayed"

# 3a. A run that opens the console: the console comes up beside the main
#     dialog, on the screen, and the dialog is active again once the run
#     has ended, so Enter runs the program again and reaches no program's
#     key queue (inkey would read 13).
cat >"$scratch/console.bas" <<'PROGRAM'
@inkey k
@open "runs.txt" for append as 1
@write 1, k
@close 1
@print "key "; k
PROGRAM
click_at "$main" "$field_x" "$field_y"
xdotool key ctrl+a
xdotool type --delay 20 "$scratch/console.bas"
xdotool key Return
console=$(visible '^QL BASIC - コンソール$')
[ -n "$console" ] || fail "the console did not open"
active_is "$main" || fail "the main dialog is not active after the run that opened the console"
sleep 0.5
active_is "$main" || fail "the console took the main dialog's place after the run"
import -window root "$output/e2e-console-beside.png"
! overlap "$console" "$main" || fail "the console covers the main dialog: $(frame "$console") over $(frame "$main")"
on_screen "$console" || fail "the console is off the screen: $(frame "$console")"
xdotool key Return
for _ in $(seq 50); do
    [ "$(wc -l <"$scratch/runs.txt" 2>/dev/null)" = 2 ] && break
    sleep 0.1
done
[ "$(cat "$scratch/runs.txt" 2>/dev/null | tr '\n' ' ')" = "0 0 " ] ||
    fail "two runs with Enter wrote: $(cat "$scratch/runs.txt" 2>/dev/null)"
active_is "$main" || fail "the main dialog is not active after the second run"

# 3b. 変数の削除 asks first, and Enter answers いいえ: nothing is deleted, so
#     no message follows.
click_at "$main" $((73 * main_width / 257)) "$buttons_y"
question=$(visible_report)
[ -n "$question" ] || fail "変数の削除 asked nothing"
sleep 0.3
import -window root "$output/e2e-delete-question.png"
active_is "$question" || fail "the question is not active"
xdotool key Return
report_gone || fail "Enter did not answer the question"
sleep 0.5
[ -z "$(report_windows)" ] || fail "Enter deleted the variables"

# 4. 参照 by keyboard: the path typed into the file dialog and Enter, then
#    Enter in the main dialog runs the file.
browse_x=$((231 * main_width / 257))
answer_pause() {
    local expected=$1
    box=$(visible "$pause_title")
    [ -n "$box" ] || fail "no pause box for '$expected'"
    sleep 0.3
    said=$(line_of "$box" 1)
    [ "$said" = "$expected" ] || fail "the pause box says '$said', not '$expected'"
    ! overlap "$box" "$main" || fail "the pause box covers the main dialog"
    # Enter answers OK, as the box is the active window.
    active_is "$box" || fail "the pause box is not active"
    xdotool key Return
    gone "$pause_title" || fail "the pause box stayed after Enter"
    # The run ends right after its pause; the buttons come back with it.
    active_is "$main" || fail "the main dialog is not active after the run"
    sleep 0.5
}
click_at "$main" "$browse_x" "$field_y"
browse=$(visible "$browse_title")
[ -n "$browse" ] || fail "参照 opened no file dialog"
active_is "$browse" || fail "the file dialog is not active"
xdotool type --delay 20 "$scratch/keyboard.bas"
sleep 0.3
xdotool key Return
gone "$browse_title" || fail "the file dialog stayed after Enter"
sleep 0.5
kill -0 $pid 2>/dev/null || fail "qldesk ended after a file was chosen"
active_is "$main" || fail "the main dialog is not active after the file dialog"
xdotool key Return
answer_pause "chosen by keyboard"

# 5. 参照 with the mouse alone: the dialog opens in the folder of the last
#    file, listing the folder config/ first and button.bas below it; a click
#    on that row and one on 開く.
click_at "$main" "$browse_x" "$field_y"
browse=$(visible "$browse_title")
[ -n "$browse" ] || fail "参照 opened no file dialog the second time"
sleep 1
click_at "$browse" 174 90               # button.bas
sleep 0.3
import -window root "$output/e2e-browse.png"
click_from_corner "$browse" 55 52       # 開く
gone "$browse_title" || fail "the file dialog stayed after 開く"
[ "$(name_field_text)" = "$scratch/button.bas" ] || fail "the name field holds '$(name_field_text)'"
click_at "$main" "$run_x" "$buttons_y"
answer_pause "chosen with the button"

# 6. A file dragged from another window (as from a file manager) and dropped
#    on the name field; Enter runs it.
"$drag_file" "$scratch/dropped.bas" >"$scratch/drag.out" 2>>"$output/e2e-stderr.txt" &
drag_pid=$!
source_window=$(visible '^drag source$')
[ -n "$source_window" ] || fail "the drag source did not open"
xdotool mousemove --window "$source_window" 50 50 sleep 0.3 mousedown 1 sleep 0.3
xdotool mousemove --window "$source_window" 80 80 sleep 0.2
# The pointer travels to the field in steps, as a hand moves it.
for step in 10 8 6 4 2 0; do
    xdotool mousemove --window "$main" $((field_x - 20 * step)) "$field_y"
    sleep 0.15
done
sleep 0.5
xdotool mouseup 1
sleep 0.5
kill $drag_pid 2>/dev/null
grep -qx dropped "$scratch/drag.out" || fail "the drop was refused: $(cat "$scratch/drag.out")"
[ "$(name_field_text)" = "$scratch/dropped.bas" ] || fail "the name field holds '$(name_field_text)' after the drop"
xdotool key Return
answer_pause "dropped"

# 7. "終了" closes qldesk.
end_qldesk() {
    click_at "$main" "$close_x" "$buttons_y"
    for _ in $(seq 50); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && fail "qldesk did not end after 終了"
    wait $pid
    status=$?
    pid=
    [ $status -eq 0 ] || fail "qldesk ended with status $status"
}
end_qldesk

# 8. Started again without a file: the main dialog is active, its field
#    holds the file of the last run, and Enter runs it.
"$qldesk" 2>>"$output/e2e-stderr.txt" &
pid=$!
main=$(visible "$main_title")
[ -n "$main" ] || fail "the main dialog did not open again"
graphics=$(visible "$report_title")
active_is "$main" || fail "the main dialog is not active at start"
[ "$(name_field_text)" = "$scratch/dropped.bas" ] || fail "the last file was not kept"
xdotool key Return
answer_pause "dropped"
# The graphics window's menu speaks the language of the rest.
xdotool mousemove --window "$graphics" 100 100 sleep 0.2 click 3
sleep 0.5
import -window root "$output/e2e-graphics-menu.png"
xdotool key Escape
end_qldesk
echo "PASS"
