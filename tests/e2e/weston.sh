#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in Wayland sessions, under weston's headless backend:
# beside XWayland it runs on X11 and keeps its place; on Wayland alone, or
# where the player chose it, it starts, ends the orderly way on SIGTERM and
# keeps the place the file held, which Wayland does not tell. Weston killed
# under it, either way, costs no save, nor during a long busy handler; its
# window destroyed from outside while weston answers is the orderly end.
# Usage: weston.sh <vornels binary> <assets folder> <flash_window binary>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") flash_window=$(realpath "$3")
. "$(dirname "$0")/lib.sh"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/shots"
file=$work/run/VORNEL.TXT

# start_weston [--xwayland]: a headless session of its own; with XWayland,
# DISPLAY names its X display.
start_weston() {
    stop_weston
    export WAYLAND_DISPLAY=wayland-e2e
    # A weston killed leaves its socket behind, which would pass for the next one's.
    rm -f "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY.lock"
    weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --width=1280 --height=1024 \
        --idle-time=0 --debug --use-pixman "$@" >"$work/weston.log" 2>&1 &
    wm_pid=$!
    wait_for 30 "weston did not start" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    unset DISPLAY QT_QPA_PLATFORM
    if [ "${1:-}" = --xwayland ]; then
        x_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | grep .; }
        wait_for 30 "XWayland did not start" x_display
        export DISPLAY=$waited
    fi
}
stop_weston() {
    [ -n "$wm_pid" ] && { signal TERM "$wm_pid" || true; wait "$wm_pid" 2>/dev/null || true; }
    wm_pid=""
}

# run_game [VAR=value...]: the game in a fresh run folder holding the
# position 100, 60, without waiting for anything. Line 8, which the game
# does not read, is set: a save empties it.
run_game() {
    fresh_run_dir
    crlf 100 60 8 6 4 2 0 1 3 "" >"$file"
    (cd "$work/run" && exec env "$@" "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
}

# plays_on_wayland: a screenshot of the session shows the well's walls.
plays_on_wayland() {
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && weston-screenshooter) >/dev/null 2>&1 || return
    local shots=("$work"/shots/*.png) shot size
    shot=${shots[0]}
    [ -e "$shot" ] || return
    cp "$shot" "$work/wayland.png"
    size=$("$probe" size "$work/wayland.png")
    "$probe" shows "$work/wayland.png" 0 0 "${size%x*}" "${size#*x}" 166,202,240
}
x_window() { xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null | head -n1 | grep .; }

# ends_keeping_the_place: SIGTERM ends it the orderly way, and the file
# holds 100, 60 and the table as it was.
ends_keeping_the_place() {
    kill -TERM "$game_pid"
    expect_end "after SIGTERM"
    [ "$end_status" = 0 ] || fail "exit status $end_status after SIGTERM"
    crlf 100 60 8 6 4 2 0 "" 3 "" | cmp -s - "$file" ||
        fail "the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
}

# The client area that the play screen's texts and buttons need.
needed_width=490 needed_height=861

step "Wayland with XWayland: the game runs on X11, whole, and keeps 100, 60 over three starts"
start_weston --xwayland
for start in 1 2 3; do
    if [ $start = 1 ]; then
        run_game
    else # in the folder, and with the file, that the start before left
        (cd "$work/run" && exec "$game") >"$work/game.log" 2>&1 &
        game_pid=$!
    fi
    wait_for 30 "no X11 window on XWayland's display $DISPLAY" x_window
    window=$waited
    wait_for 30 "the play screen did not show under weston" plays_on_wayland
    [ -n "${KEEP_SHOTS:-}" ] && cp "$work/wayland.png" "$KEEP_SHOTS/weston_xwayland.png"
    read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    { [ "$width" -ge $needed_width ] && [ "$height" -ge $needed_height ]; } ||
        fail "start $start: the client area is ${width}x$height, the play screen needs ${needed_width}x$needed_height"
    echo "start $start: client area ${width}x$height"
    ends_keeping_the_place
done

# A window destroyed from outside is also how a compositor's end begins;
# the compositor still answering at WAYLAND_DISPLAY, here a path of its
# socket rather than a name in XDG_RUNTIME_DIR, makes it the orderly end.
step "Wayland with XWayland, WAYLAND_DISPLAY a path: the window destroyed from outside, saved, status 0"
start_weston --xwayland
run_game WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
wait_for 30 "no X11 window on XWayland's display $DISPLAY" x_window
window=$waited
wait_for 30 "the play screen did not show under weston" plays_on_wayland
xdotool windowclose "$window"
expect_end "after its window was destroyed"
[ "$end_status" = 0 ] || fail "exit status $end_status after the window was destroyed, not 0"
crlf 100 60 8 6 4 2 0 "" 3 "" | cmp -s - "$file" ||
    fail "the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"

# The X display asked for on the command line counts as DISPLAY does: X11
# is the choice, on a desktop that says it is Wayland's too.
step "Wayland with XWayland, no DISPLAY but -display: the game runs on X11"
start_weston --xwayland
fresh_run_dir
crlf 100 60 8 6 4 2 0 1 3 "" >"$file"
(cd "$work/run" && exec env -u DISPLAY XDG_SESSION_TYPE=wayland "$game" -display "$DISPLAY") >"$work/game.log" 2>&1 &
game_pid=$!
wait_for 30 "no X11 window on XWayland's display $DISPLAY" x_window
ends_keeping_the_place

step "Wayland alone: the game starts, ends on SIGTERM and keeps the file's place"
start_weston
run_game
wait_for 30 "the play screen did not show under weston" plays_on_wayland
[ -n "${KEEP_SHOTS:-}" ] && cp "$work/wayland.png" "$KEEP_SHOTS/weston_wayland.png"
ends_keeping_the_place

step "QT_QPA_PLATFORM=wayland beside XWayland: the player's choice holds"
start_weston --xwayland
run_game QT_QPA_PLATFORM=wayland
wait_for 30 "the play screen did not show under weston" plays_on_wayland
x_window >/dev/null && fail "an X11 window appeared although the player chose Wayland"
ends_keeping_the_place

# The compositor killed under the game, on Wayland and through XWayland:
# the file is saved first, and the status tells of the lost display.
for session in wayland xwayland; do
    for signal in KILL TERM; do
        step "$session: weston ended by SIG$signal under the game: the file saved, status 1"
        if [ "$session" = wayland ]; then
            start_weston
            run_game QT_QPA_PLATFORM=wayland
        else
            start_weston --xwayland
            run_game
            wait_for 30 "no X11 window on XWayland's display $DISPLAY" x_window
        fi
        wait_for 30 "the play screen did not show under weston" plays_on_wayland
        kill -"$signal" "$wm_pid"
        wait "$wm_pid" 2>/dev/null || true
        wm_pid=""
        expect_end "after weston's SIG$signal"
        [ "$end_status" = 1 ] || fail "$session: exit status $end_status after the compositor went, not 1"
        crlf 100 60 8 6 4 2 0 "" 3 "" | cmp -s - "$file" ||
            fail "$session: the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
    done
done
# The compositor gone during a flash that outlasts what the save once
# waited for the window's thread (5 s): a busy handler is waited for, then
# the program saves and ends. Ten seconds of processor time stand for a
# shorter flash in a starved process (a quota of the processor, a loaded
# machine), which takes as long in wall time.
step "wayland: weston killed during a flash of 10 s: the save waits for it, status 1"
start_weston
game=$flash_window run_game QT_QPA_PLATFORM=wayland FLASH_SECONDS=10
flashing() { grep -qx flashing "$work/game.log"; }
wait_for 30 "the flash did not begin" flashing
kill -KILL "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_pid=""
grep -qx flashed "$work/game.log" && fail "the flash was over before weston went"
expect_end "after weston went during the flash"
grep -qx flashed "$work/game.log" || fail "the program ended before the flash was over"
[ "$end_status" = 1 ] || fail "exit status $end_status after the compositor went during the flash, not 1"
crlf 100 60 8 6 4 2 0 "" 3 "" | cmp -s - "$file" ||
    fail "the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
stop_weston
echo "PASS"
