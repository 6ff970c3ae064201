#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The intro in the real window: tiles on white, then the play screen with no
# trace of them; a re-mapped window starts the intro over. Prints how long
# the intro and one flash take, after a normal start and after one under load
# (figures, not checks).
# Usage: intro.sh <vornels binary> <assets folder> <measure_window binary>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") measure=$(realpath "$3")
. "$(dirname "$0")/lib.sh"
start_display
hogs=()
stop_hogs() {
    stop "${hogs[@]}"
    hogs=()
}
trap 'stop_hogs; cleanup' EXIT

processor_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measured: waits for the measuring program to end, then prints its figures.
measured() {
    expect_end "the measuring program"
    sed 's/^/   /' "$work/game.log" | grep -E 'intro:|flash:' || fail "no figures"
}

# intro_shows shot: the intro's white window, with tiles on it (a silver
# play screen is darker too, so the white corner must be in the same shot).
intro_shows() {
    local corner dark
    corner=$(pixel "$1" 5 880) dark=$(mean "$1" 0 200 526 700)
    [ "$corner" = 255,255,255 ] || { echo "the intro's window is not white: pixel (5, 880) is $corner"; return 1; }
    awk -v m="$dark" 'BEGIN { exit !(m < 0.97) }' || { echo "no tiles in the intro (mean brightness $dark)"; return 1; }
}
tiles() { region "$1" 0 200 526 700; }
# caught_intro shot: waits until the window shows the intro or the play
# screen, shot into SHOT; succeeds when that is the intro. The intro lasts
# about a second: on a busy machine a shot may come after it, and the rows
# that need it try again, as often as the waits are scaled (3 times on an
# idle machine).
caught_intro() {
    intro_or_play() { intro_shows "$1" || [ "$(pixel "$1" 2 2)" = 192,192,192 ]; }
    wait_for 20 "neither the intro nor the play screen showed" now "$1" intro_or_play
    intro_shows "$1" >/dev/null
}
tries=$(scaled 1)

step "tiles on white during the intro, and no trace of them in play"
for try in $(seq "$tries"); do
    fresh_run_dir
    launch
    caught_intro intro && break
    echo "   the intro was over before the first shot (try $try)"
    kill -TERM "$game_pid"
    expect_end "after SIGTERM in play"
done
intro_shows intro >/dev/null || fail "the intro was over before the first shot in $tries tries"
wait_for_play
shoot play
for point in "410 385" "20 400" "505 470" "300 880"; do
    # shellcheck disable=SC2086 # the two words x y
    expect_pixel play $point 192,192,192 "after the intro"
done
xdotool key Escape
expect_end "after Esc in play"

step "re-mapping the window during the intro starts it over"
# Whether the window system's repaint of the mapped window came during the
# intro: a paint in the intro among the lines the program wrote after the
# window was unmapped (the start's own paints come before).
repainted_in_intro() { tail -n +$((unmapped_at + 1)) "$work/game.log" | grep -q '^paint: intro'; }
for try in $(seq "$tries"); do
    fresh_run_dir
    launch "$measure"
    # Once the intro has ticked, a restart sets it back, which the
    # measuring program counts; the window re-mapped at once, before the
    # intro of about a second is over (no screenshot is as quick).
    wait_for 20 "the intro did not tick" grep -qx ticking "$work/game.log"
    xdotool windowunmap --sync "$window"
    unmapped_at=$(wc -l <"$work/game.log")
    xdotool windowmap --sync "$window"
    measured
    repainted_in_intro && break
    echo "   the intro was over before the window was mapped again (try $try)"
done
repainted_in_intro || fail "the window was not mapped again during the intro in $tries tries"
grep -qE 'restarts [1-9]' "$work/game.log" || fail "the intro did not start over after the window was mapped again"

step "figures after a normal start"
fresh_run_dir
before=$(processor_ticks "$xvfb_pid")
launch "$measure"
measured
echo "   X server: $(($(processor_ticks "$xvfb_pid") - before)) clock ticks of processor time ($(getconf CLK_TCK) a second) over the whole run"

step "figures after a start under load"
fresh_run_dir
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    hogs+=($!)
done
launch "$measure"
wait_for 60 "no figures of the intro under load" grep -q 'intro:' "$work/game.log"
stop_hogs
measured
echo "PASS"
