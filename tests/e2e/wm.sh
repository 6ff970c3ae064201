#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a desktop with a window manager (openbox), as a player
# meets it: where the frame opens, positions set and read back, maximise,
# resize, minimise, the frame's close button and the visible focus; and,
# with or without a window manager, a window destroyed from outside and a
# display that cannot be opened. In four parts, each a test of its own so
# that they run side by side: "bare" (no window manager), "openbox",
# "openbox-positions" (placed, saved and moved positions under openbox) and
# "openbox-wide" (a frame wider than the design left room for).
# Usage: wm.sh <vornels binary> <assets folder> <position_window binary> <close_window binary> <part>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") position_window=$(realpath "$3") close_window=$(realpath "$4")
part=$5
. "$(dirname "$0")/lib.sh"
parts bare openbox openbox-positions openbox-wide

controls() { region "$1" 320 40 180 340; } # title, subtitle, score line, buttons
state() { xprop -id "$window" _NET_WM_STATE; }
mapped() { xwininfo -id "$window" | awk '/Map State/ {print $3}'; }
ended_line() { sed -n "s/^$1 //p" "$work/game.log" | tail -n1; }
frame_close() { wmctrl -i -c "$1"; } # the window manager sends WM_DELETE_WINDOW

# launch_painted [program [arguments]]: launch, until the window shows its
# first picture: by then the program has taken in its window's place.
launch_painted() {
    launch "$@"
    wait_for 30 "the window was not painted" now first_paint painted
}

# position_rows <closer>: the frame where Left/Top put it and reading them
# gives the same, moved before the window shows (as from the settings file)
# and while it shows; three runs in a row, each placed where the last one
# ended, stay put. <closer> ends each run from outside, with the window id.
position_rows() {
    local closer=$1
    fresh_run_dir
    launch_painted "$position_window" 240 130 377 211
    wait_for 30 "the window was not moved while shown" grep -q '^moved ' "$work/game.log"
    [ "$(ended_line moved)" = "377 211" ] || fail "Left/Top read $(ended_line moved) after moving to 377,211"
    wait_for 20 "moved while shown to 377,211" frame_at "377,211 526x900"
    $closer "$window"
    expect_end "after the position window was closed"
    [ "$(ended_line end)" = "377 211" ] || fail "Left/Top read $(ended_line end) at the end"
    local at="240 130"
    for run in 1 2 3; do
        # shellcheck disable=SC2086 # the two words x y
        launch_painted "$position_window" $at
        wait_for 20 "run $run placed at $at" frame_at "${at/ /,} 526x900"
        $closer "$window"
        expect_end "run $run of the position window"
        [ "$(ended_line end)" = "$at" ] || fail "run $run placed at $at reads $(ended_line end)"
        at=$(ended_line end)
    done
}

# saved_position_rows <runs> <closer>: the real program with a settings
# file, run again and again, each run opening where the last one saved and
# saving where it opened; and a saved place on no screen gives way to the
# design's.
saved_position_rows() {
    local runs=$1 closer=$2 run
    fresh_run_dir
    printf '240\r\n130\r\n100\r\n80\r\n60\r\n40\r\n20\r\n\r\n1\r\n\r\n' >"$work/run/VORNEL.TXT"
    printf '240\r\n130\r\n' >"$work/expected_position"
    for run in $(seq "$runs"); do
        launch
        wait_for_play
        [ "$(frame_geometry)" = "240,130 526x900" ] || fail "run $run opened its frame at $(frame_geometry)"
        $closer "$window"
        expect_end "run $run of the game"
        head -c 10 "$work/run/VORNEL.TXT" | cmp -s - "$work/expected_position" ||
            fail "run $run saved the position $(head -n2 "$work/run/VORNEL.TXT" | tr -d '\r' | tr '\n' ' ')"
    done
    printf '5000\r\n-3000\r\n' >"$work/run/VORNEL.TXT"
    launch
    wait_for_play
    [ "$(frame_geometry)" = "713,51 526x900" ] || fail "a position on no screen opened the frame at $(frame_geometry)"
    $closer "$window"
    expect_end "the run saved on no screen"
}

# moved_rows: the player's moves, each row from a file of 300,70: a move of
# the frame (wmctrl, by the frame's corner), several in a row, or maximise
# and restore cycles. The file keeps exactly where the frame is at the end,
# and the next run opens there. Small moves up or left, and the frames Qt
# reports while the window manager changes state, look like a hidden frame
# border; none may be taken for one.
moved_rows() {
    local row move at
    for row in "300,60" "299,69" "290,50" "300,80" "310,70" "300,60 500,300" \
        "maximise maximise maximise" "maximise-and-close"; do
        fresh_run_dir
        crlf 300 70 8 6 4 2 0 "" 3 "" >"$work/run/VORNEL.TXT"
        launch
        wait_for_play
        wait_for 20 "$row: the file's 300,70" frame_at "300,70 526x900"
        for move in $row; do
            case $move in
            maximise*)
                wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
                wait_for 20 "$row: not maximised" frame_at "0,0 1280x1024"
                [ "$move" = maximise-and-close ] && continue
                wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
                wait_for 20 "$row: not restored" frame_at "300,70 526x900"
                ;;
            *)
                wmctrl -i -r "$window" -e "1,$move,-1,-1"
                wait_for 20 "$row: not moved to $move" frame_at "$move 526x900"
                ;;
            esac
        done
        at=$(frame_geometry)
        at=${at% *}
        frame_close "$window"
        expect_end "$row: the moved game"
        [ "$(head -n2 "$work/run/VORNEL.TXT" | tr -d '\r' | paste -sd,)" = "$at" ] ||
            fail "$row: the frame ended at $at, the file keeps $(head -n2 "$work/run/VORNEL.TXT" | tr -d '\r' | paste -sd,)"
        launch
        wait_for_play
        wait_for 20 "$row: the next run at $at" frame_at "$at 526x900"
        frame_close "$window"
        expect_end "$row: the next run"
    done
}

# destroyed_row: a window destroyed from outside ends the program the
# orderly way: its hide handler runs and the exit status is 0.
destroyed_row() {
    launch_painted "$position_window"
    xdotool windowclose "$window"
    expect_end "after its window was destroyed"
    [ "$end_status" -eq 0 ] || fail "exit status $end_status after the window was destroyed"
    [ -n "$(ended_line end)" ] || fail "the hide handler did not run when the window was destroyed"
}

part_bare() {
    step "no display: one clear line and a non-zero status"
    local unused=4000 display status
    while [ -e "/tmp/.X11-unix/X$unused" ]; do unused=$((unused + 1)); done
    for display in "DISPLAY=:$unused" "-u DISPLAY"; do
        status=0
        # shellcheck disable=SC2086 # "-u DISPLAY" is two words
        (cd "$assets" && env -u QT_QPA_PLATFORM $display "$game") >"$work/out" 2>&1 || status=$?
        [ "$status" -ne 0 ] || fail "exit status 0 with $display"
        { [ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "cannot open the display" "$work/out"; } ||
            fail "with $display: $(cat "$work/out")"
    done

    start_display

    step "without a window manager: positions read back what was set"
    position_rows "$close_window"

    step "without a window manager: the settings file keeps the position, run after run"
    saved_position_rows 3 "$close_window"

    step "without a window manager: a window destroyed from outside ends the program"
    destroyed_row
}

part_openbox() {
    start_display
    start_window_manager

    step "openbox: the frame opens at 713,51, 526 x 900"
    start_game
    [ "$(frame_geometry)" = "713,51 526x900" ] || fail "the frame is at $(frame_geometry)"
    shoot start
    expect_pixel start 320 300 192,192,192 "silver window"
    local empty before
    empty=$(well start) before=$(controls start)

    step "openbox: the focused button shows it"
    xdotool key Down Down # START holds the focus; the arrows move it to EXIT-ESC
    wait_for 20 "EXIT-ESC looks the same focused and not" differs exit_focused "$(button start 3)" button 3
    [ "$(button start 1)" != "$(button exit_focused 1)" ] || fail "START looks the same focused and not"
    [ "$(button start 2)" = "$(button exit_focused 2)" ] || fail "PAUSE changed without the focus"
    xdotool key Up Up
    wait_for 20 "START did not take the focus back" equals refocused "$(button start 1)" button 1

    step "openbox: maximised, it stays so, and nothing inside moves"
    wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    maximised() { state | grep -q MAXIMIZED_VERT && state | grep -q MAXIMIZED_HORZ; }
    wait_for 20 "not maximised" maximised
    # The program has taken the new size once it has filled the area it
    # uncovered.
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    uncovered() { find_origin && equals maximised 192,192,192 pixel 900 500; }
    wait_for 20 "the area maximising uncovered is not silver" uncovered
    # Time is what this tests: the window stays maximised a while after the
    # program took the new size.
    sleep 0.5
    maximised || fail "not maximised half a second later: $(state)"
    find_origin
    shoot maximised
    [ "$(well maximised)" = "$empty" ] || fail "the well moved or changed when maximised"
    [ "$(controls maximised)" = "$before" ] || fail "labels or buttons moved when maximised"
    expect_pixel maximised 900 500 192,192,192 "the area maximising uncovered"
    expect_pixel maximised 320 950 192,192,192 "the area maximising uncovered below"
    wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    restored() {
        ! state | grep -q MAXIMIZED || { echo "still maximised after the restore: $(state)"; return 1; }
        frame_at "713,51 526x900"
    }
    wait_for 20 "not restored" restored
    find_origin
    wait_for 20 "the well changed after the restore" equals restored "$empty" well

    step "openbox: resized by the user, nothing inside moves and the new area is silver"
    xdotool windowsize "$window" 700 960
    # The window manager may move it to keep it on the screen.
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    resized() {
        find_origin && shoot resized && [ "$(pixel resized 650 500)" = 192,192,192 ] &&
            [ "$(pixel resized 320 930)" = 192,192,192 ]
    }
    wait_for 20 "the area the resize uncovered is not silver" resized
    [ "$(well resized)" = "$empty" ] || fail "the well moved or changed when resized"
    [ "$(controls resized)" = "$before" ] || fail "labels or buttons moved when resized"

    step "openbox: minimised and restored, the well shows as it stands"
    click_start
    wait_for 20 "no trio in the well" differs playing "$empty" well
    xdotool key space # pause: the well stands still
    wait_for 20 "PAUSE/PLAY did not turn to PLAY" differs paused "$(button playing 2)" button 2
    [ "$(well paused)" != "$empty" ] || fail "no trio in the well"
    xdotool windowminimize "$window"
    wait_for 20 "not minimised" equals_mapped IsUnMapped
    wmctrl -i -a "$window"
    wait_for 20 "not restored" equals_mapped IsViewable
    wait_for 20 "the well is not as it stood after the restore" equals unminimised "$(well paused)" well

    step "openbox: the frame's close button ends the program"
    wmctrl -i -c "$window" # the window manager sends WM_DELETE_WINDOW
    expect_end "after the frame's close button"
    [ "$end_status" -eq 0 ] || fail "exit status $end_status after the close button"

    step "openbox: moved by the user, Left/Top read where the frame is"
    launch_painted "$position_window"
    wmctrl -i -r "$window" -e 0,300,200,-1,-1
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    moved_away() { [ "$(frame_geometry)" != "713,51 526x900" ]; }
    wait_for 20 "the window manager did not move the window" moved_away
    local moved_to
    moved_to=$(frame_geometry)
    frame_close "$window"
    expect_end "after the moved window was closed"
    [ "$(ended_line end)" = "$(echo "${moved_to% *}" | tr , ' ')" ] ||
        fail "Left/Top read $(ended_line end), the frame was at $moved_to"

    step "openbox: a window destroyed from outside ends the program"
    destroyed_row
}

part_openbox_positions() {
    start_display
    start_window_manager

    step "openbox: positions read back what was set, closed with the frame's button"
    position_rows frame_close

    step "openbox: the settings file keeps the position, ten runs in a row"
    saved_position_rows 10 frame_close

    step "openbox: moved by the player, the file keeps where the frame is"
    moved_rows
}

# start_wide_window_manager: openbox with a theme of wide borders (28
# pixels left, right and below the title, 72 above): its frame takes more of
# the outer size than the design left for a frame.
start_wide_window_manager() {
    mkdir -p "$work/data/themes/Wide/openbox-3"
    printf '%s\n' "border.width: 24" "padding.width: 4" "window.handle.width: 12" \
        >"$work/data/themes/Wide/openbox-3/themerc"
    printf '%s\n' '<?xml version="1.0"?>' \
        '<openbox_config xmlns="http://openbox.org/3.4/rc"><theme><name>Wide</name></theme></openbox_config>' \
        >"$work/rc.xml"
    XDG_DATA_HOME=$work/data openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    wide_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_for 30 "openbox did not start" wide_wm_running
}

part_openbox_wide() {
    start_display
    start_wide_window_manager

    step "openbox, wide borders: the whole play screen shows, and the place holds over three starts"
    fresh_run_dir
    local start extents width height
    for start in 1 2 3; do
        launch
        wait_for_play
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
        [ "${extents%%,*}" -ge 24 ] || fail "start $start: the frame's extents are $extents, not the wide theme's"
        read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        { [ "$width" -ge 490 ] && [ "$height" -ge 861 ]; } ||
            fail "start $start: the client area is ${width}x$height, the play screen needs 490x861"
        find_origin
        shoot wide
        ask shows wide 96 835 156 25 0,0,128 || fail "start $start: no navy \"version 1.0\" at the bottom"
        [ "$(frame_geometry | cut -d' ' -f1)" = 713,51 ] || fail "start $start: the frame is at $(frame_geometry)"
        frame_close "$window"
        expect_end "start $start under the wide frame"
        [ "$(head -n2 "$work/run/VORNEL.TXT" | tr -d '\r' | paste -sd,)" = 713,51 ] ||
            fail "start $start: the file keeps $(head -n2 "$work/run/VORNEL.TXT" | tr -d '\r' | paste -sd,)"
    done
}

# equals_mapped STATE: whether the window's map state is that; prints it if not.
equals_mapped() { [ "$(mapped)" = "$1" ] || { mapped; return 1; }; }

run_part
