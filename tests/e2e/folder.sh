#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One game per folder, on bare X and under openbox: a second start where
# the game runs says so, ends with status 0, leaves the file alone and
# brings the running game's window forward; a game killed by SIGKILL leaves no lock behind; a
# start removes the new files that killed saves left, and nothing else.
# Usage: folder.sh <vornels binary> <assets folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
start_display

file=$work/run/VORNEL.TXT
busy="the game is already running in this folder"

# active WINDOW: whether the window manager calls that window the active one.
active() {
    local now
    now=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')
    [ "$((now))" = "$(($1))" ] || { echo "the active window is $now"; return 1; }
}
# second_start [COMMAND...]: the program started again in the run folder
# (by COMMAND, as it is when none), beside the first; its pid in second_pid.
second_start() {
    (cd "$work/run" && exec "$@" "$game") >"$work/second.log" 2>&1 &
    second_pid=$!
}
second_gone() { ! kill -0 "$second_pid" 2>/dev/null; }
# expect_second_refused WHAT: the second start's box, OK pressed, its end
# with status 0 and its line on standard error; the first game untouched.
expect_second_refused() {
    wait_for 30 "$1: no box from the second start" box_open
    # The box takes the keyboard, through the window manager when there is one.
    if [ -n "$wm_pid" ]; then
        xdotool windowactivate --sync "$box" key Return
    else
        xdotool windowfocus --sync "$box" key Return
    fi
    wait_for 30 "$1: the second start did not end" second_gone
    local status=0
    wait "$second_pid" || status=$?
    [ "$status" = 0 ] || fail "$1: the second start's exit status is $status"
    grep -qF "$busy" "$work/second.log" || fail "$1: the second start said $(cat "$work/second.log")"
    kill -0 "$game_pid" 2>/dev/null || fail "$1: the first game ended"
}
# listing: the run folder's names and contents.
listing() { (cd "$work/run" && ls -A && cat -- * 2>/dev/null | md5sum); }

# focused WINDOW: whether the X server gives that window the keyboard.
focused() {
    local now
    now=$(xdotool getwindowfocus)
    [ "$now" = "$(($1))" ] || { echo "the keyboard is window $now's"; return 1; }
}

step "without a window manager a second start gives the first game's window the keyboard"
start_game
first=$window
second_start
expect_second_refused "the second start without a window manager"
wait_for 20 "the first game's window does not have the keyboard" focused "$first"
kill -TERM "$game_pid"
expect_end "the first game, after SIGTERM"

start_window_manager
step "a second start: its box and message, status 0, the file untouched, the first game brought forward"
start_game
first=$window
xdotool windowminimize "$first"
wait_for 20 "the first game's window is still active" eval '! active "$first"'
listing >"$work/before"
second_start
expect_second_refused "the second start"
wait_for 20 "the first game's window was not brought forward" active "$first"
listing | cmp -s - "$work/before" || fail "the second start changed the run folder"
kill -TERM "$game_pid"
expect_end "the first game, after SIGTERM"
[ "$end_status" = 0 ] || fail "the first game's exit status is $end_status"

step "a game killed by SIGKILL leaves no lock: the next start runs"
launch
wait_for_play
kill -KILL "$game_pid"
expect_end "after SIGKILL"
launch
wait_for_play
said "$busy" && fail "the start after a killed game was refused"
kill -TERM "$game_pid"
expect_end "after SIGTERM"

step "the new files of killed saves go at the next start, and only they"
fresh_run_dir
echo precious >"$work/precious"
leftovers=(.VORNEL.TXT.saving~a1B2c3d4e5F6 .VORNEL.TXT.saving~ZZZZZZZZZZZZ)
files=(.VORNEL.TXT.backup .VORNEL.TXT.saving~a1B2c3d4e5F .VORNEL.TXT.saving~a1B2c3d4e5F67 .VORNEL.TXT.saving~a1-2c3d4e5F6)
kept=("${files[@]}" .VORNEL.TXT.saving~folder123456 .VORNEL.TXT.saving~linked123456)
for name in "${leftovers[@]}" "${files[@]}"; do
    printf '300\r\n' >"$work/run/$name"
done
mkdir "$work/run/.VORNEL.TXT.saving~folder123456"
ln -s "$work/precious" "$work/run/.VORNEL.TXT.saving~linked123456"
launch
wait_for_play
for name in "${leftovers[@]}"; do
    [ ! -e "$work/run/$name" ] || fail "the leftover $name is still there"
done
for name in "${kept[@]}"; do
    [ -e "$work/run/$name" ] || fail "$name was removed"
done
[ "$(cat "$work/precious")" = precious ] || fail "the file behind a link was touched"
kill -TERM "$game_pid"
expect_end "after SIGTERM"

step "a folder that takes no new file is locked as well: a second start there is refused"
chmod 755 "$work" # the unprivileged player must reach the run folder
fresh_run_dir
chmod 666 "$file"
chmod 555 "$work/run"
launch "${as_player[@]}" "$game"
wait_for_play
listing >"$work/before"
second_start "${as_player[@]}"
expect_second_refused "the second start in a folder that takes no new file"
listing | cmp -s - "$work/before" || fail "the second start changed the run folder"
kill -TERM "$game_pid"
expect_end "after SIGTERM"
echo "PASS"
