#!/usr/bin/env bash
# The real program in a real X window under Xvfb: what the player sees at
# the start, a short game played with the keyboard and mouse, and both ways
# of ending the program.
# Usage: e2e.sh <vornels binary> <assets folder> <close_window binary> <flash_window binary>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") close_window=$(realpath "$3") flash_window=$(realpath "$4")
convert=/usr/bin/convert # /usr/local/bin/convert may be another program
work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/game.log" ] && sed "s/^/  game: /" "$work/game.log" >&2
    exit 1
}
step() { echo "-- $*"; }

# A display of our own, on the first free number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

start_game() { # [program]
    rm -rf "$work/run" && mkdir "$work/run"
    cp "$assets/stro0.bmp" "$assets/stro1.bmp" "$assets/VORNEL.TXT" "$work/run/"
    (cd "$work/run" && exec "${1:-$game}") >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null | head -n1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    sleep 1 # the first paints and the switch to play mode
}

# The process must end by itself within a few seconds.
expect_end() {
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid" || true; game_pid=""; return; }
        sleep 0.1
    done
    fail "the program did not end: $1"
}

shoot() { /usr/bin/import -window root "$work/$1.png"; }

# The colour of a client-area pixel as "r,g,b".
pixel() {
    "$convert" "$work/$1.png" -format "%[fx:int(255*p{$(($2 + 713)),$(($3 + 51))}.r+0.5)],%[fx:int(255*p{$(($2 + 713)),$(($3 + 51))}.g+0.5)],%[fx:int(255*p{$(($2 + 713)),$(($3 + 51))}.b+0.5)]" info:
}
expect_pixel() { # shot x y colour what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, not $4"
}

# A fingerprint of the drawn well's inside, to see whether it changed.
well() { "$convert" "$work/$1.png" -crop 192x768+$((74 + 713))+$((32 + 51)) +repage rgb:- | md5sum | cut -d' ' -f1; }
label5() { "$convert" "$work/$1.png" -crop 153x43+$((336 + 713))+$((408 + 51)) +repage rgb:- | md5sum | cut -d' ' -f1; }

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
