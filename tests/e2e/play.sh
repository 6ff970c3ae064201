#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real X window under Xvfb: what the player sees at
# the start, a short game played with the keyboard and mouse, and both ways
# of ending the program.
# Usage: play.sh <vornels binary> <assets folder> <close_window binary> <flash_window binary>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") close_window=$(realpath "$3") flash_window=$(realpath "$4")
. "$(dirname "$0")/lib.sh"
start_display

# A fingerprint of the drawn well's inside, to see whether it changed.
well() { region "$1" 74 32 192 768; }
label5() { region "$1" 336 408 153 43; }

step "the window as it opens"
start_game
read -r _ position _ < <(xdotool getwindowgeometry "$window" | sed -n 2p)
size=$(xdotool getwindowgeometry "$window" | sed -n 3p | awk '{print $2}')
[ "$position" = "713,51" ] || fail "window at $position"
[ "$size" = "526x900" ] || fail "window size $size"
shoot start
expect_pixel start 320 300 192,192,192 "silver window"
expect_pixel start 100 500 0,0,0 "empty well cell"
expect_pixel start 50 500 166,202,240 "wall cell"
expect_pixel start 150 815 166,202,240 "floor cell"
expect_pixel start 74 500 0,0,0 "cell outline"
empty=$(well start)

step "closing the window ends the program"
"$close_window" "$window"
expect_end "after the window was closed"

step "a short game"
start_game
xdotool mousemove $((713 + 336 + 70)) $((51 + 224 + 20)) click 1 # START
sleep 1.6
xdotool key Left
sleep 0.8
xdotool key Up
sleep 0.8
xdotool key Down
sleep 1
shoot playing
[ "$(well playing)" != "$empty" ] || fail "no trio appeared in the well"

step "pause and resume"
xdotool key space
sleep 0.3
shoot paused1
sleep 1.5
shoot paused2
[ "$(well paused1)" = "$(well paused2)" ] || fail "the well changed while paused"
xdotool key space # PAUSE/PLAY holds the focus: Space clicks it
sleep 2.2
shoot resumed
[ "$(well resumed)" != "$(well paused2)" ] || fail "the game did not go on after resume"

step "Esc ends the game, then the program"
before=$(label5 resumed)
xdotool key Escape
sleep 1.5
shoot over
[ "$(label5 over)" != "$before" ] || fail "\"game over\" did not appear"
expect_pixel over 320 300 192,192,192 "silver window after the game"
xdotool key Escape # START holds the focus now
expect_end "after Esc at game over"

step "a flash shows during its busy wait"
start_game "$flash_window"
sleep 1.5 # the flash began half a second after the window appeared and lasts three
shoot flash
expect_pixel flash $((4 * 32 + 10 + 16)) $((23 * 32 + 16)) 0,0,255 "flashing jewel"
expect_pixel flash $((3 * 32 + 10 + 16)) $((23 * 32 + 16)) 0,0,0 "cell beside the flash"
sleep 2.5
"$close_window" "$window"
expect_end "after the flash window was closed"
echo "PASS"
