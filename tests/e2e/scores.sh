#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The best scores in the real program: a short game entered into the table
# and marked on the screen, the settings file written at the end, also when
# the program is ended by a signal, and the window's position kept.
# Usage: scores.sh <vornels binary> <assets folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2")
. "$(dirname "$0")/lib.sh"
start_display

settings() { od -An -c "$work/run/VORNEL.TXT" | tr -s ' '; }
expect_settings() { # what, then the ten lines
    local what=$1
    shift
    crlf "$@" >"$work/expected"
    cmp -s "$work/expected" "$work/run/VORNEL.TXT" || {
        echo "expected:" >&2
        od -An -c "$work/expected" >&2
        echo "found:" >&2
        settings >&2
        fail "$what"
    }
}

step "a short game enters its score, and the marker shows"
fresh_run_dir
crlf 713 51 8 6 4 2 0 0 3 "" >"$work/run/VORNEL.TXT"
launch
wait_for_play
wait_for 20 "the file's rank 3 is not marked" now ready marked 3
play_two_points
# The panel is drawn with "game over", in the same handler.
wait_for 20 "the score 2 is not marked in row 4" now over marked 4
marked over 3 && fail "the old marker of row 3 is still there"
xdotool key Escape # START holds the focus: the program ends
expect_end "after Esc at game over"
expect_settings "the file after the game" 713 51 8 6 4 2 2 0 4 ""

step "a position kept from one run to the next"
crlf 300 200 8 6 4 2 0 0 3 "" >"$work/run/VORNEL.TXT"
launch
wait_for_play
read -r _ position _ <<<"$(xdotool getwindowgeometry "$window" | sed -n 2p)"
[ "$position" = "300,200" ] || fail "window at $position, not at the saved 300,200"
xdotool key Escape
expect_end "after Esc"
expect_settings "the file after a run" 300 200 8 6 4 2 0 "" 3 ""

for signal in TERM INT HUP; do
    step "SIG$signal ends the program the orderly way and saves"
    printf '713\n51\n9\n8\n7\n6\n5\n4\n1\n' >"$work/run/VORNEL.TXT" # LF only, line 8 set
    launch
    wait_for_play
    kill -s "$signal" "$game_pid"
    expect_end "after SIG$signal"
    [ "$end_status" = 0 ] || fail "exit status $end_status after SIG$signal"
    expect_settings "the file after SIG$signal" 713 51 9 8 7 6 5 "" 1 ""
done
echo "PASS"
