#!/usr/bin/env bash
# command_line.sh - jotter-host's command line, on the real program and
# without any display: --help and --version answer, a wrong option is
# refused with status 2 and the usage, also behind Qt's own options.
#
#   command_line.sh VERSION JOTTER_HOST [EMULATOR...]   (the emulator first
#   when the program runs under one: command_line.sh 1.0 qemu-i386 jotter-host)
set -uo pipefail
version=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
# check STATUS STDOUT_LINE_1 STDERR_LINE_1 ARGUMENT...
check() {
    local want_status=$1 want_out=$2 want_err=$3 status
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "${host[@]}" "$@" \
        >"$scratch/out" 2>"$scratch/err"
    status=$?
    local out err
    out=$(head -1 "$scratch/out")
    err=$(head -1 "$scratch/err")
    if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
        echo "jotter-host $*: status $status (expected $want_status)" >&2
        echo "  stdout: '$out' (expected '$want_out')" >&2
        echo "  stderr: '$(cat "$scratch/err")' (expected first '$want_err')" >&2
        failed=1
    fi
}

# The program is the last argument; anything before it is its emulator.
host=("${@: -1}")
[ $# -gt 1 ] && host=("${@:1:$#-1}" "${@: -1}")

usage='usage: jotter-host [LIBRARY]'
check 0 "$usage" "" --help
check 0 "$usage" "" -h
check 0 "jotter-host (Quill) $version" "" --version
# The license line follows the version, as on Debian's own tools.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "${host[@]}" --version 2>/dev/null | grep -qxF 'License: MIT <https://opensource.org/license/mit>' ||
    { echo "jotter-host --version names no MIT license" >&2; failed=1; }
check 2 "" "jotter-host: unknown option --bogus" --bogus
check 2 "" "jotter-host: unknown option --bogus" -platform offscreen --bogus
check 2 "" "jotter-host: more than one library named" a.so b.so
grep -qxF -- "$usage" "$scratch/err" || { echo "no usage after a refusal" >&2; failed=1; }
exit "$failed"
