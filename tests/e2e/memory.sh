#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real window made huge from outside costs no more memory than a normal
# one: it is resized to SIZE x SIZE (12000 unless given), made to play a
# trio there, and given its size back. Prints the peak memory before and
# after (scripts/bench shows these figures) and checks the second against
# a generous bound: what the program had, plus 64 MB. A canvas or a buffer
# of the window's size would be 4 bytes a pixel: 550 MB at 12000 x 12000.
# Usage: memory.sh <vornels binary> <assets folder> [SIZE]
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") size=${3:-12000}
. "$(dirname "$0")/lib.sh"
start_display

peak() { awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status"; }
client_size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
sized() { [ "$(client_size)" = "$1" ]; }

step "the window at its own size, then at $size x $size"
start_game
before=$(peak)
xdotool windowsize "$window" "$size" "$size"
wait_for 30 "the window did not become $size x $size" sized "${size}x$size"
# A trio played at that size: the events before it, the resize's repaint
# among them, have all been handled.
play_two_points
xdotool windowsize "$window" 526 900
wait_for 30 "the window did not get its size back" sized 526x900
after=$(peak)
echo "peak memory: $before kB at the window's own size, $after kB after ${size} x ${size}"
[ "$after" -le $((before + 64 * 1024)) ] || fail "the huge window cost $(((after - before) / 1024)) MB"
echo "PASS"
