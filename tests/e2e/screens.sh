#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window on screens of other sizes and densities: shrunk to fit a
# 1366 x 768 laptop screen, at the size the player asked for with Qt's own
# scale factor, and crisp at device pixel ratios 2 and 1.5.
# Usage: screens.sh <vornels binary> <assets folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2")
. "$(dirname "$0")/lib.sh"

# open <screen> [VAR=value...]: a display of that size with a window
# manager, and the program started in it with that environment.
open() {
    local screen=$1
    shift
    stop_session
    start_display "$screen"
    start_window_manager
    fresh_run_dir
    launch env "$@" "$game"
    wait_for 30 "the play screen did not appear" playing
    read -r frame_l frame_r frame_t frame_b <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d , | awk '{print $3, $4, $5, $6}')"
}

# playing: whether the play screen shows, silver in the client area's top
# left corner at any scale (the intro is white there); finds the window's
# place and size on the way, since the program may move it onto the screen.
playing() {
    find_origin
    read -r client_w client_h <<<"$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
    equals - 192,192,192 pixel 2 2
}

expect_runs() { # shot x y w h runs what
    local got
    got=$(runs "$1" "$2" "$3" "$4" "$5")
    [ "$got" = "$6" ] || fail "$7: got '$got', not '$6'"
}

# trio shot x y h fill between: down the trio's column, a cell's worth of
# black or more above it (it has fallen from the top row and left no trail
# of its earlier places), its three cells with fills of that size and
# outlines of that size between them, black below.
trio() {
    local got jewel='[0-9A-F]{6}'
    got=$(runs "$1" "$2" "$3" 1 "$4")
    { [[ "$got" =~ ^([0-9]+)\*$black\ $5\*$jewel\ $6\*$black\ $5\*$jewel\ $6\*$black\ $5\*$jewel\ [0-9]+\*$black$ ]] &&
        [ "${BASH_REMATCH[1]}" -gt "$5" ]; } || { echo "the falling trio's column in $1 is '$got'"; return 1; }
}

# The whole window, frame included, lies on a screen of this size.
expect_on_screen() {
    local left=$((origin_x - frame_l)) top=$((origin_y - frame_t))
    local right=$((origin_x + client_w + frame_r)) bottom=$((origin_y + client_h + frame_b))
    { [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$1" ] && [ "$bottom" -le "$2" ]; } ||
        fail "window from ($left, $top) to ($right, $bottom) is not inside the $1 x $2 screen"
}

black=000000 sky=A6CAF0 silver=C0C0C0

step "a 1366 x 768 screen: the window is shrunk to fit and moved onto it"
open 1366x768x24
shoot laptop
expect_on_screen 1366 768
# The scale is 27/32 (the largest step of 1/32 that fits 900 pixels into
# 768): a design pixel x is at x * 27 / 32, every 32-pixel cell 27 pixels.
at() { echo $((($1 * 27 + 16) / 32)); }
[ "$((client_h + frame_t + frame_b))" = "$(at 900)" ] || fail "the window is not $(at 900) pixels tall"
expect_pixel laptop "$(at 50)" "$(at 500)" 166,202,240 "wall cell at its scaled place"
expect_pixel laptop "$(at 150)" "$(at 815)" 166,202,240 "floor cell at its scaled place"
expect_pixel laptop "$(at 100)" "$(at 500)" 0,0,0 "empty well cell"
expect_pixel laptop "$(at 320)" "$(at 300)" 192,192,192 "silver window"
# Across the left wall in row 10 from x 30, and down it from y 250: each
# outline stays one pixel, 25 pixels of fill, two between two cells.
expect_runs laptop "$(at 30)" "$(at 270)" 40 1 "10*$silver 1*$black 25*$sky 4*$black" "left wall across"
expect_runs laptop "$(at 50)" "$(at 250)" 1 60 "4*$sky 2*$black 25*$sky 2*$black 25*$sky 2*$black" "left wall down"

step "the shrunk game plays: START, a trio falls"
well_box=("$(at 74)" "$(at 32)" $(($(at 266) - $(at 74))) $(($(at 800) - $(at 32))))
empty=$(region laptop "${well_box[@]}")
xdotool mousemove $((origin_x + $(at 406))) $((origin_y + $(at 244))) click 1 # START
wait_for 20 "no trio appeared in the shrunk well" differs laptop_playing "$empty" region "${well_box[@]}"
wait_for 20 "no trio falls in the shrunk well" now laptop_playing trio "$(at 154)" "$(at 32)" "$(at 400)" 25 2

step "the same screen with the player's QT_SCALE_FACTOR=1: the full size"
open 1366x768x24 QT_SCALE_FACTOR=1
[ "$((client_w + frame_l + frame_r))x$((client_h + frame_t + frame_b))" = 526x900 ] ||
    fail "the window is not 526 x 900"

step "device pixel ratio 2: twice the size, 2-pixel outlines, text at the higher resolution"
open 2600x2000x24 QT_SCALE_FACTOR=2
shoot ratio2
[ "$client_w" = 1048 ] || fail "client width $client_w at ratio 2"
# Row 10 across the left wall into the empty cell beside it; across the
# right wall to the silver beyond; down the left wall over rows 9 and 10.
expect_runs ratio2 80 540 70 1 "4*$silver 2*$black 60*$sky 4*$black" "left wall across, ratio 2"
expect_runs ratio2 528 540 72 1 "6*$black 60*$sky 2*$black 4*$silver" "right wall across, ratio 2"
expect_runs ratio2 100 508 1 73 "2*$sky 4*$black 60*$sky 4*$black 3*$sky" "left wall down, ratio 2"
# The score line (the canvas's text) and the title (a label) where the
# layout puts them, drawn at the higher resolution, not in blocks of 2 x 2.
[ "$(colours ratio2 634 320 300 40)" -gt 2 ] || fail "no score line at its place"
[ "$(colours ratio2 656 80 318 84)" -gt 2 ] || fail "no title at its place"
[ "$(doubled ratio2 634 320 300 40)" -gt 200 ] || fail "the score line is drawn at half resolution"
[ "$(doubled ratio2 656 80 318 84)" -gt 200 ] || fail "the title is drawn at half resolution"

step "device pixel ratio 1.5: only pure colours in the well"
open 2000x1500x24 QT_SCALE_FACTOR=1.5
shoot ratio15
[ "$(colours ratio15 63 48 384 1200)" = 2 ] || fail "the well at ratio 1.5 has blended colours"
# The outlines fall on half pixels: 2 pixels above and left of a fill, 1
# below and right, 3 between two fills.
expect_runs ratio15 60 405 72 1 "3*$silver 2*$black 45*$sky 22*$black" "left wall across, ratio 1.5"
expect_runs ratio15 75 381 1 100 "2*$sky 3*$black 45*$sky 3*$black 45*$sky 2*$black" "left wall down, ratio 1.5"
xdotool mousemove $((origin_x + 609)) $((origin_y + 366)) click 1 # START
wait_for 20 "no trio falls in the well at ratio 1.5" now ratio15_playing trio 231 48 600 45 3
stop_session
echo "PASS"
