#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A short game under valgrind's memcheck on the offscreen platform, in a
# run folder of its own. Fails on any error memcheck reports, definite leaks
# included, and when the game was not played to its end.
# Usage: memcheck.sh <valgrind> <short_game binary> <assets folder> <suppressions> <fill_run_dir>
set -euo pipefail

valgrind=$1 game=$(realpath "$2") assets=$(realpath "$3") suppressions=$(realpath "$4") fill_run_dir=$5
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
"$fill_run_dir" "$assets" "$run"
cd "$run"
before=$(md5sum VORNEL.TXT)
QT_QPA_PLATFORM=offscreen "$valgrind" --error-exitcode=100 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    --num-callers=40 --suppressions="$suppressions" "$game"
# The end of the program rewrites the settings file with the game's score.
[ "$(md5sum VORNEL.TXT)" != "$before" ] || { echo "FAIL: the settings file was not rewritten" >&2; exit 1; }
echo "PASS"
