#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on desktops of several monitors, under openbox: one X
# screen split into a laptop panel and a large monitor (either of them the
# primary), and two X screens. The window opens on the monitor that holds
# its saved place, at the scale that fits that monitor; a place it could not
# be seen or taken hold of at gives way; the file keeps where it opened.
# Usage: monitors.sh <vornels binary> <assets folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2")
. "$(dirname "$0")/lib.sh"

file=$work/run/VORNEL.TXT

# desktop XVFB-ARGUMENTS... -- MONITOR...: a display of its own, its
# monitors set ("name geometry", a name starting with * the primary),
# openbox on it.
desktop() {
    stop_session
    local args=()
    while [ "$1" != -- ]; do args+=("$1"); shift; done
    shift
    start_display "${args[@]}" # which keeps the monitors set below once their client is gone
    local monitor name geometry output=screen
    for monitor in "$@"; do
        read -r name geometry <<<"$monitor"
        xrandr --setmonitor "$name" "$geometry" "$output" >/dev/null
        output=none # the first takes over the screen's own output, the others have none
    done
    start_window_manager
}

# opens SAVED EXPECTED: the game started with the position SAVED ("x y")
# in its file opens its frame at EXPECTED ("x,y wxh"), and the file keeps
# that place at the end.
opens() {
    fresh_run_dir
    crlf "${1% *}" "${1#* }" 8 6 4 2 0 "" 3 "" >"$file"
    launch
    # The left margin is silver in play at any scale.
    wait_for 30 "the play screen did not appear" equals - 192,192,192 pixel 20 400
    wait_for 30 "saved at $1" frame_at "$2"
    kill -TERM "$game_pid"
    expect_end "after SIGTERM"
    local at=${2% *}
    crlf "${at%,*}" "${at#*,}" 8 6 4 2 0 "" 3 "" | cmp -s - "$file" ||
        fail "saved at $1 and opened at $2, the file holds $(head -n2 "$file" | tr -d '\r' | tr '\n' ' ')"
}

step "a laptop panel as the primary, a large monitor to its right"
desktop -screen 0 3286x1080x24 -- '*laptop 1366/300x768/200+0+0' 'large 1920/500x1080/300+1366+0'
step "  wholly on the large monitor: there, at full size"
opens "1500 50" "1500,50 526x900"
step "  on the laptop panel: shrunk to fit it"
opens "100 60" "100,9 444x759"
step "  the title bar above the top: brought down onto the panel"
opens "100 -30" "100,0 444x759"

step "a large monitor as the primary, the laptop panel to its right"
desktop -screen 0 3286x1080x24 -- '*large 1920/500x1080/300+0+0' 'laptop 1366/300x768/200+1920+0'
step "  on the laptop panel: shrunk to fit it, wholly on it"
opens "2000 50" "2000,9 444x759"
step "  on the large monitor: at full size"
opens "300 100" "300,100 526x900"

step "two X screens, the program on the first"
desktop -screen 0 1920x1080x24 -screen 1 2560x1440x24 --
step "  a place only on the other X screen: the design's, on its own"
opens "2000 1100" "713,51 526x900"
step "  a place near the limits of the numbers: the design's"
opens "2147483123 2147482749" "713,51 526x900"
echo "PASS"
