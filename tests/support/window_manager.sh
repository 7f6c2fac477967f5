# window_manager.sh - sourced by the end-to-end scripts: starts openbox on
# the virtual display, as a person's desktop has a window manager. Placement
# and focus only mean something under one.
#
#   start_window_manager SCRATCH_DIR LOG   (stopped with stop_window_manager)

window_manager_pid=

start_window_manager() {
    local ready="$1/openbox-ready"
    # openbox runs its --startup command once it manages windows; a window
    # mapped before that would keep the place it asked for.
    openbox --startup "touch $ready" >"$2" 2>&1 &
    window_manager_pid=$!
    for _ in $(seq 200); do
        [ -e "$ready" ] && return 0
        kill -0 "$window_manager_pid" 2>/dev/null || { echo "openbox ended: $(cat "$2")" >&2; return 1; }
        sleep 0.05
    done
    echo "openbox did not start" >&2
    return 1
}

stop_window_manager() {
    [ -n "$window_manager_pid" ] || return 0
    kill "$window_manager_pid" 2>/dev/null
    wait "$window_manager_pid" 2>/dev/null
    window_manager_pid=
}
