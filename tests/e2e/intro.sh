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

processor_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measured: waits for the measuring program to end, then prints its figures.
measured() {
    expect_end_within 20 "the measuring program did not end"
    sed 's/^/   /' "$work/game.log" | grep -E 'intro:|flash:' || fail "no figures"
}
expect_end_within() {
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid" || true; game_pid=""; return; }
        sleep 0.1
    done
    fail "$2"
}

step "tiles on white during the intro, and no trace of them in play"
fresh_run_dir
launch
shoot intro
[ "$(pixel intro 5 880)" = "255,255,255" ] || fail "the intro's window is not white"
dark=$(mean intro 0 200 526 700)
awk -v m="$dark" 'BEGIN { exit !(m < 0.97) }' || fail "no tiles in the intro (mean brightness $dark)"
wait_for_play
shoot play
for point in "410 385" "20 400" "505 470" "300 880"; do
    # shellcheck disable=SC2086
    expect_pixel play $point 192,192,192 "after the intro"
done
xdotool key Escape
expect_end "after Esc in play"

step "re-mapping the window during the intro starts it over"
fresh_run_dir
launch "$measure"
sleep 0.3
xdotool windowunmap --sync "$window"
sleep 0.1
xdotool windowmap --sync "$window"
measured
grep -qE 'restarts [1-9]' "$work/game.log" || fail "the intro did not start over after the window was mapped again"

step "figures after a normal start"
fresh_run_dir
before=$(processor_ticks "$xvfb_pid")
launch "$measure"
measured
echo "   X server: $(($(processor_ticks "$xvfb_pid") - before)) clock ticks of processor time ($(getconf CLK_TCK) a second) over the whole run"

step "figures after a start under load"
fresh_run_dir
hogs=()
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    hogs+=($!)
done
launch "$measure"
for _ in $(seq 200); do grep -q 'intro:' "$work/game.log" && break; sleep 0.05; done
kill "${hogs[@]}"
measured
echo "PASS"
