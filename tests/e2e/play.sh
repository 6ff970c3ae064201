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

step "the window as it opens"
start_game
read -r _ position _ <<<"$(xdotool getwindowgeometry "$window" | sed -n 2p)"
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
click_start
wait_for 20 "no trio appeared in the well" differs playing "$empty" well
# Each key takes effect at the next tick, which redraws the well.
for key in Left Up Down; do
    before=$(well playing)
    xdotool key "$key"
    wait_for 20 "the well did not change after $key" differs playing "$before" well
done

step "pause and resume"
xdotool key space
wait_for 20 "PAUSE/PLAY did not turn to PLAY" differs paused1 "$(button playing 2)" button 2
# Time is what this tests: the well must stand still for longer than the
# 700 ms tick (the tick is a third of it after Down).
sleep 1.5
shoot paused2
[ "$(well paused1)" = "$(well paused2)" ] || fail "the well changed while paused"
xdotool key space # PAUSE/PLAY holds the focus: Space clicks it
wait_for 20 "the game did not go on after resume" differs resumed "$(well paused2)" well

step "Esc ends the game, then the program"
before=$(label5 resumed)
xdotool key Escape
wait_for 20 "\"game over\" did not appear" differs over "$before" label5
expect_pixel over 320 300 192,192,192 "silver window after the game"
xdotool key Escape # START holds the focus now
expect_end "after Esc at game over"

step "a flash shows during its busy wait"
start_game "$flash_window"
# The flash begins half a second into play mode and lasts three; the
# jewels are navy before it.
jewel_x=$((4 * 32 + 10 + 16)) jewel_y=$((23 * 32 + 16))
wait_for 20 "flashing jewel: no blue at ($jewel_x, $jewel_y)" equals flash 0,0,255 pixel $jewel_x $jewel_y
expect_pixel flash $((3 * 32 + 10 + 16)) $jewel_y 0,0,0 "cell beside the flash"
wait_for 20 "the flash did not end" grep -qx flashed "$work/game.log"
"$close_window" "$window"
expect_end "after the flash window was closed"
echo "PASS"
