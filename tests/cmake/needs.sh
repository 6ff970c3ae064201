#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# needs.sh <cmake> <source> <compiler> <ninja>: a configure that lacks
# something the build needs stops and names the Debian package to install,
# and for what only the tests need, the way to build without them; a part
# it can leave out is said with its package, and the configure goes on.
# Each row is configured in a scratch folder, what it lacks put out of reach.
set -euo pipefail
cmake=$1 source=$2 compiler=$3 ninja=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tools a PATH of a row's own holds: "cmake", or "cmake ninja".
mkdir -p "$work/cmake/bin" "$work/cmake ninja/bin"
ln -s "$(command -v "$cmake")" "$work/cmake/bin/cmake"
ln -s "$(command -v "$cmake")" "$work/cmake ninja/bin/cmake"
ln -s "$(command -v "$ninja")" "$work/cmake ninja/bin/ninja"

without_tests="or configure with -DBUILD_TESTING=OFF to build the game without the tests"
# what is out of reach | the configure's arguments | tools | status | what it says
rows="
libpng           | -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON    |             | 1 | libpng, which the end-to-end tests' screen probe needs, was not found: install the Debian package libpng-dev (scripts/setup test installs it), $without_tests
Qt Test          | -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON |             | 1 | Qt Test, which the tests need, was not found: install the Debian package qt6-base-dev (scripts/setup test installs it), $without_tests
gettext          | -DCMAKE_IGNORE_PATH=/usr/bin;/bin -DCMAKE_MAKE_PROGRAM=$ninja | | 1 | gettext's msgfmt, which translates the menu entry and the metainfo, was not found: install the Debian package gettext (scripts/setup installs it)
Qt               | -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON     |             | 1 | Qt 6 Widgets was not found: install the Debian package qt6-base-dev (scripts/setup installs it)
libxcb, asked for | -DVORNELS_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON | | 1 | libxcb, which -DVORNELS_X11=ON asks for, was not found: install the Debian package libxcb1-dev
Ninja            |                                         | cmake       | 1 | Ninja was not found: install the Debian package ninja-build (scripts/setup installs it)
a compiler       |                                         | cmake ninja | 1 | A C++ compiler was not found: install the Debian package build-essential (scripts/setup installs it)
clang 99         | -DCMAKE_CXX_COMPILER=clang++-99         |             | 1 | The compiler clang++-99 was not found: install the Debian package clang-99 (scripts/setup test installs it)
libxcb, benchmark | -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON | | 0 | No X11 requests of the toolkit's own: libxcb was not found (the Debian package libxcb1-dev)
libxcb, benchmark | -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON | | 0 | No end-to-end tests: they need libX11 and libxcb (the Debian packages libx11-dev and libxcb1-dev)
libxcb, benchmark | -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON | | 0 | No benchmarks: Google Benchmark was not found (the Debian package libbenchmark-dev)
"
trim() {
    local text=${1#"${1%%[![:space:]]*}"}
    printf %s "${text%"${text##*[![:space:]]}"}"
}
n=0 configured=""
while IFS='|' read -r what arguments tools status says; do
    what=$(trim "$what") arguments=$(trim "$arguments") tools=$(trim "$tools") status=$(trim "$status")
    says=$(trim "$says")
    [ -n "$what" ] || continue
    echo "-- without $what: $([ "$status" = 0 ] && echo "configured, and told" || echo "stopped"): $says"
    # The rows after the first of one configure read its output.
    if [ "$configured" != "$arguments|$tools" ]; then
        configured="$arguments|$tools" n=$((n + 1))
        read -r -a args <<<"$arguments"
        run=(env -u CXX "$cmake")
        [ -z "$tools" ] || run=(env -u CXX PATH="$work/$tools/bin" cmake)
        # A row that names its compiler, or has none, is not given the suite's.
        [ -n "$tools" ] || [[ "$arguments" == *CMAKE_CXX_COMPILER* ]] || args+=(-DCMAKE_CXX_COMPILER="$compiler")
        got=0
        "${run[@]}" -S "$source" -B "$work/build$n" -G Ninja "${args[@]}" >"$work/log" 2>&1 || got=$?
        [ "$got" = "$status" ] || fail "without $what: status $got, not $status: $(tail -n 20 "$work/log")"
    fi
    # CMake wraps a long message: its lines are joined again.
    tr -s ' \n' ' ' <"$work/log" | grep -qF -- "$says" || fail "without $what, not said: $says; said: $(cat "$work/log")"
done <<<"$rows"
echo PASS
