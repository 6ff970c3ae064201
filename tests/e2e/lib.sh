# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end scripts: a display of our own under Xvfb, the
# real program in a fresh run folder, screenshots and their pixels.
# Source it after setting `game` and `assets`; it sets `work`, `window`,
# `game_pid`, and the client area's origin on the screen (`origin_x`, `origin_y`).

convert=/usr/bin/convert # /usr/local/bin/convert may be another program
work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid="" window="" origin_x=0 origin_y=0

cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP_SHOTS:-}" ] && { cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/game.log" ] && sed "s/^/  game: /" "$work/game.log" >&2
    exit 1
}
step() { echo "-- $*"; }

# start_display [WxHxD]: Xvfb on the first free display number.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset QT_QPA_PLATFORM
}

# start_window_manager: openbox, decorating every window, as on a desktop.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
        sleep 0.1
    done
    fail "openbox did not start"
}

# fresh_run_dir: the pictures and the supplied settings file in $work/run.
fresh_run_dir() {
    rm -rf "$work/run" && mkdir "$work/run"
    cp "$assets/stro0.bmp" "$assets/stro1.bmp" "$assets/VORNEL.TXT" "$work/run/"
}

# launch [program [arguments]]: runs it in $work/run and waits for its window.
launch() {
    (cd "$work/run" && exec "${1:-$game}" "${@:2}") >"$work/game.log" 2>&1 &
    game_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Vornels Dalgorin$' 2>/dev/null | head -n1) || true
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    find_origin
}

# wait_for_play: until the intro has handed over to the silver play screen.
wait_for_play() {
    for _ in $(seq 100); do
        shoot waiting
        [ "$(pixel waiting 320 300)" = "192,192,192" ] && return
        sleep 0.1
    done
    fail "the play screen did not appear"
}

# start_game [program]: a fresh run folder, the program, the play screen.
start_game() {
    fresh_run_dir
    launch "$@"
    wait_for_play
}

# The client area's top-left corner on the screen.
find_origin() {
    origin_x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    origin_y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
}

# The outer frame on the screen, as "left,top widthxheight": the client
# area and the frame extents the window manager gives (none without one).
frame_geometry() {
    local x y w h l=0 r=0 t=0 b=0 extents
    read -r x y w h < <(xwininfo -id "$window" |
        awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
             END {print x, y, w, h}')
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}

# The process must end by itself within a few seconds; its exit status
# is left in end_status.
expect_end() {
    for _ in $(seq 50); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            end_status=0
            wait "$game_pid" || end_status=$?
            game_pid=""
            return
        fi
        sleep 0.1
    done
    fail "the program did not end: $1"
}

shoot() { /usr/bin/import -window root "$work/$1.png"; }

# pixel shot x y: the colour of a client-area pixel as "r,g,b".
pixel() {
    local x=$(($2 + origin_x)) y=$(($3 + origin_y))
    "$convert" "$work/$1.png" -format "%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]" info:
}
expect_pixel() { # shot x y colour what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) is $got, not $4"
}

# region shot x y w h: a fingerprint of a client-area rectangle.
region() {
    "$convert" "$work/$1.png" -crop "$4x$5+$(($2 + origin_x))+$(($3 + origin_y))" +repage rgb:- | md5sum | cut -d' ' -f1
}

# marked shot row: whether the "$" of the best-score panel shows at that row.
marked() {
    local y=$((492 + 30 * $2)) x dy
    for x in $(seq 335 2 349); do
        for dy in $(seq 2 2 18); do
            [ "$(pixel "$1" "$x" $((y + dy)))" = "128,0,128" ] && return 0
        done
    done
    return 1
}

# play_two_points: START clicked, the first trio enters (2 points), and Esc
# ends the game at the next tick; the game-over screen is left showing.
play_two_points() {
    xdotool mousemove $((origin_x + 336 + 70)) $((origin_y + 224 + 20)) click 1
    sleep 1.2
    xdotool key Escape
    sleep 1.2
}
