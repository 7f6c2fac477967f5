#!/usr/bin/env bash
# command_line.sh - parapix's command line, on the real program: --help, -h
# and --version answer before Qt starts, so they need no display; an argument that is
# neither Qt's nor Parapix's is refused with status 2 and the usage, before
# a display is needed, also behind Qt's own options, which still work.
#
#   command_line.sh PARAPIX VERSION
set -uo pipefail
parapix=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# No basic_mt.bas here: a Parapix that started anyway would wait on its
# message box until the time-out.
cd "$scratch"

failed=0
# check STATUS STDOUT_LINE_1 STDERR_LINE ARGUMENT... runs parapix without
# any display (Qt would stop at once if it looked for one). STDERR_LINE is a
# line that standard error must have (Qt may warn around it); empty: standard
# error stays empty.
check() {
    local want_status=$1 want_out=$2 want_err=$3 status
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$parapix" "$@" \
        >"$scratch/out" 2>"$scratch/err"
    status=$?
    local out
    out=$(head -1 "$scratch/out")
    if [ -n "$want_err" ]; then
        grep -qxF -- "$want_err" "$scratch/err"
    else
        [ ! -s "$scratch/err" ]
    fi
    local err_ok=$?
    if [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ] || [ "$err_ok" != 0 ]; then
        echo "parapix $*: status $status (expected $want_status)" >&2
        echo "  stdout: '$out' (expected '$want_out')" >&2
        echo "  stderr: '$(cat "$scratch/err")' (expected the line '$want_err')" >&2
        failed=1
    fi
}

usage='usage: parapix [-h | --help | --version]'
check 0 "$usage" "" --help
check 0 "$usage" "" -h
check 0 "$usage" "" -platform offscreen --help
check 0 "parapix (Quill) $version" "" --version
# The license line follows the version, as on Debian's own tools.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$parapix" --version |
    grep -qxF 'License: MIT <https://opensource.org/license/mit>' ||
    { echo "parapix --version names no MIT license" >&2; failed=1; }
check 2 "" "parapix: unknown argument basic_mt.bas" -platform offscreen basic_mt.bas
check 2 "" "parapix: unknown argument --threads" --platform offscreen --threads
# Refused before a display is needed: there is none here.
check 2 "" "parapix: unknown argument --bogus" --bogus
check 2 "" "parapix: unknown argument basic_mt.bas" -style=fusion basic_mt.bas
# The usage follows the refusal.
check 2 "" "parapix: unknown argument -x" -platform offscreen -x
grep -qxF -- "$usage" "$scratch/err" || { echo "no usage after a refusal" >&2; failed=1; }
exit "$failed"
