#!/bin/sh
# Runs a program in the background, waits until its output holds a line
# (the program has started its loop), sends it SIGINT as Ctrl+C would, and
# passes on its output and its exit status.
# usage: stop_with_sigint.sh OUTPUT_FILE TEXT COMMAND [ARGUMENT...]
output=$1
text=$2
shift 2
# The file exists before the program starts: the shell makes it only in the
# child, which a loaded machine may start after the first look below.
: > "$output"
"$@" > "$output" 2>&1 &
pid=$!
tries=0
until grep -q -- "$text" "$output"; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $pid 2>/dev/null; then
        echo "the program never printed \"$text\"" >&2
        kill $pid 2>/dev/null
        cat "$output" >&2
        exit 1
    fi
    sleep 0.1
done
kill -INT $pid
wait $pid
status=$?
cat "$output"
exit $status
