#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A short game under valgrind's memcheck on the offscreen platform, in a
# run folder of its own. Fails on any error memcheck reports, definite leaks
# included, and when the game was not played to its end.
# Usage: memcheck.sh <valgrind> <short_game binary> <assets folder> <suppressions>
set -euo pipefail

valgrind=$1 game=$(realpath "$2") assets=$(realpath "$3") suppressions=$(realpath "$4")
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cmake -DSOURCE="$assets" -DDEST="$run" -P "$(dirname "$(realpath "$0")")/../../cmake/fill_run_dir.cmake"
cd "$run"
before=$(md5sum VORNEL.TXT)
QT_QPA_PLATFORM=offscreen "$valgrind" --error-exitcode=100 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    --num-callers=40 --suppressions="$suppressions" "$game"
# The end of the program rewrites the settings file with the game's score.
[ "$(md5sum VORNEL.TXT)" != "$before" ] || { echo "FAIL: the settings file was not rewritten" >&2; exit 1; }
echo "PASS"
