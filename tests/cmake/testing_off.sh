#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# testing_off.sh <cmake> <ctest> <ninja> <source> <compiler>: a packager's
# build, configured with -DBUILD_TESTING=OFF in a scratch folder and the
# tests' own packages (Qt Test, libpng, Google Benchmark) out of reach, as
# scripts/play's build has them: it configures, it has no test, and its build links the game
# and the launcher alone and makes the install's files. Configured only:
# what a build would do is read from ninja's commands.
set -eu
cmake=$1 ctest=$2 ninja=$3 source=$4 compiler=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "testing_off: $*" >&2
    exit 1
}

"$cmake" -S "$source" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; fail "configuring without Qt Test, libpng and Google Benchmark failed"; }

"$ctest" --test-dir "$work/build" -N >"$work/tests" 2>&1 || fail "ctest -N failed: $(cat "$work/tests")"
grep -qx 'Total Tests: 0' "$work/tests" || fail "tests configured: $(cat "$work/tests")"
for dir in tests bench; do
    [ ! -e "$work/build/$dir" ] || fail "$dir/ configured"
done

# What a build of all does: the programs it links, the files it makes.
"$ninja" -C "$work/build" -t commands all >"$work/commands" 2>&1 || fail "ninja -t commands failed: $(cat "$work/commands")"
"$ninja" -C "$work/build" -t targets all >"$work/targets" 2>&1 || fail "ninja -t targets failed: $(cat "$work/targets")"
linked=$(grep -o ' -o [^ ]*' "$work/commands" | cut -c5- |
    awk -F': ' 'NR == FNR { made[$0] = 1; next } $2 ~ /^CXX_EXECUTABLE_LINKER/ && made[$1] { print $1 }' - "$work/targets" |
    sort | tr '\n' ' ')
[ "$linked" = "dist/vornels vornels " ] || fail "links '$linked', not the game and the launcher alone"
for file in vornels.6.gz changelog.gz; do
    grep -q "'$file'" "$work/commands" || fail "does not make $file, which the install needs"
done
# The menu entry and the metainfo, translated.
for file in org.vornels.Vornels.desktop org.vornels.Vornels.metainfo.xml; do
    grep -q "msgfmt .* -o $file\$" "$work/commands" || fail "does not translate $file, which the install needs"
done
