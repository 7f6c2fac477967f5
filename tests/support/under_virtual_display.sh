#!/usr/bin/env bash
# under_virtual_display.sh XVFB_RUN FIRST_DISPLAY LOG SCREEN COMMAND...
#
# Runs COMMAND under a new Xvfb (xvfb-run), the search for a free display
# starting at FIRST_DISPLAY, Xvfb's messages appended to LOG, SCREEN its
# screen ("1024x768x24"). The command starts once the display answers.
#
# A display that never answers, or that the program under test could not
# connect to ("could not connect to display", as Qt says), is the machine's
# fault, not the program's: a loaded CI machine showed it now and then. The
# command then runs once more on a new server, a few numbers further on.
# Any other failure is the test's own and ends the run as it is.
set -uo pipefail
xvfb_run=$1 first=$2 log=$3 screen=$4
shift 4

messages=$(mktemp)
trap 'rm -f "$messages"' EXIT

# Inside xvfb-run: wait up to 10 s for the display to answer, then the command.
start='
if command -v xdotool >/dev/null; then
    for _ in $(seq 100); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && exec "$@"
        sleep 0.1
    done
    echo "under_virtual_display: display $DISPLAY did not answer" >&2
    exit 1
fi
exec "$@"'

status=1
for attempt in 1 2; do
    "$xvfb_run" -a -n $((first + 5 * (attempt - 1))) -e "$log" -s "-screen 0 $screen" \
        bash -c "$start" under_virtual_display "$@" 2>"$messages"
    status=$?
    cat "$messages" >&2
    [ "$status" -eq 0 ] && exit 0
    grep -qE "could not connect to display|did not answer" "$messages" || exit "$status"
    echo "under_virtual_display: the display could not be reached; once more on a new server" >&2
done
exit "$status"
