#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader finds of the game over AT-SPI, on a session bus of
# the test's own and the accessibility bus it starts, as a desktop's would:
# the window a frame named by its title, the labels and buttons by their
# texts; the score line a label that reads the score and announces each
# new one; the best scores a list of their five rows, the last game's row
# selected, which changes as a game enters the table; "game over" an alert,
# there but not showing while a game runs, announced as it shows. The
# pixels are those of a game that no screen reader reads, which is not on
# the bus at all.
# Usage: screen_reader.sh <vornels binary> <assets folder> <reader>
set -euo pipefail

# The session's runtime folder, as a desktop gives one, holds the
# accessibility bus's socket; without it the socket would go to the home's
# cache, which a test run from a clone in root's home cannot show the game
# (lib.sh covers that home for nobody's sake).
if [ -z "${E2E_OWN_BUS:-}" ]; then
    runtime=$(mktemp -d)
    status=0
    E2E_OWN_BUS=1 XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$0" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi
game=$(realpath "$1") assets=$(realpath "$2") reader=$(realpath "$3")
. "$(dirname "$0")/lib.sh"
watch_pid=""
trap 'stop "$watch_pid"; cleanup' EXIT

start_display
# The table the game starts with: 10 8 6 4 0, the last game's in row 1.
table() {
    fresh_run_dir
    crlf 713 51 10 8 6 4 0 0 1 "" >"$work/run/VORNEL.TXT"
}
tree() { "$reader" tree vornels; }
# has LINE: whether the tree holds a line that begins so, blanks in front
# and all (a node's size is its text's in the fonts at hand, and is left out).
has() {
    tree >"$work/tree" 2>&1 || { cat "$work/tree"; return 1; }
    awk -v line="$1" 'index($0, line) == 1 { found = 1 } END { exit !found }' "$work/tree" ||
        { echo "no line '$1' in:"; cat "$work/tree"; return 1; }
}
# told LINE: whether the watcher was told that.
told() { grep -qxF -- "$1" "$work/told" || { echo "told:"; cat "$work/told"; return 1; }; }

step "no screen reader: the play screen as it shows"
"$reader" disable
table
launch
wait_for_play
shoot plain
xdotool key Escape # START holds the focus: the program ends
expect_end "after Esc"
if "$reader" tree vornels >"$work/tree" 2>&1; then
    fail "a game that no screen reader asked for is on the accessibility bus: $(cat "$work/tree")"
fi

step "a screen reader: the same pixels, and the tree of the play screen"
"$reader" enable
table
launch
wait_for_play
shoot read
[ "$(region read 0 0 526 900)" = "$(region plain 0 0 526 900)" ] || fail "the play screen differs when read"
at() { echo "@$((origin_x + $1)),$((origin_y + $2))"; }
wait_for 20 "the score line is not in the tree" has "    label \"YOUR SCORE: 0\" [showing,visible] $(at 317 160) "
# A top-level window, a frame, as Qt 6.4 says (a window would do as well).
head -n1 "$work/tree" | grep -qx 'application "vornels" \[showing,visible\] @0,0 0x0' ||
    fail "not the application: $(cat "$work/tree")"
sed -n 2p "$work/tree" | grep -qxE "  (frame|window) \"Vornels Dalgorin\" \[active,showing,visible\] $(at 0 0) 526x900" ||
    fail "not the window as a frame named by its title: $(cat "$work/tree")"
for line in 'label "Vornels"' 'label "3-in-line"' 'push button "START" [focused,' 'push button "PAUSE" [' \
    'push button "EXIT-ESC" [' 'alert "game over" []' 'list "BEST SCORE :" [showing,visible]'; do
    awk -v line="    $line" 'index($0, line) == 1 { found = 1 } END { exit !found }' "$work/tree" ||
        fail "no $line in: $(cat "$work/tree")"
done
rows() { sed -n 's/^      list item "\([^"]*\)" \[\([a-z,]*\)\] @\([0-9]*,[0-9]*\) .*/\1 \2 \3/p' "$work/tree"; }
expected="10 selected,showing,visible $(at 360 522 | tr -d @)
8 showing,visible $(at 360 552 | tr -d @)
6 showing,visible $(at 360 582 | tr -d @)
4 showing,visible $(at 360 612 | tr -d @)
0 showing,visible $(at 360 642 | tr -d @)"
[ "$(rows)" = "$expected" ] || fail "the list's rows are: $(rows)"

step "a game: the new score is announced, then \"game over\", and the table takes the score"
"$reader" watch >"$work/told" 2>&1 &
watch_pid=$!
wait_for 10 "the watcher did not begin" told watching
play_two_points
wait_for 20 "the new score was not announced" told 'name label "YOUR SCORE: 2"'
wait_for 20 "\"game over\" was not announced" told 'showing 1 alert "game over"'
wait_for 20 "the table in the tree is not the new one" has '      list item "2" [selected,showing,visible] '"$(at 360 642) "
said=$(has '    alert "game over" [showing,visible] '"$(at 336 408) ") || fail "$said"
[ "$(rows | cut -d' ' -f1,2 | paste -sd' ')" = "10 showing,visible 8 showing,visible 6 showing,visible 4 showing,visible 2 selected,showing,visible" ] ||
    fail "the list's rows are: $(rows)"
wait_for 20 "the row's new score was not announced" told 'name list item "2"'

echo PASS
