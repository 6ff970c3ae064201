#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/test's end, on a scratch project of its own presets (release,
# asan, clang) and a setup that installs nothing: a failed test, a failed
# build and a failed configure are each named at the end with the first
# line that says why, a preset that passed is not, and the run fails.
# Usage: test_end.sh <source> <cmake> <compiler>
set -euo pipefail

source=$1 cmake=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The scratch project: scripts/test and scripts/failures as they are, and
# presets that build one folder each of a small project: release has a test
# that fails and one that passes, asan a file that does not compile, clang
# a configure that stops.
mkdir -p "$work/scripts" "$work/release" "$work/asan" "$work/clang"
cp "$source/scripts/test" "$source/scripts/failures" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/setup"
chmod +x "$work/scripts/setup"
cat >"$work/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(scratch CXX)
enable_testing()
add_subdirectory(${PART})
EOF
cat >"$work/release/CMakeLists.txt" <<'EOF'
add_test(NAME passes COMMAND sh -c "echo FAIL: said by a test that passes")
add_test(NAME fails COMMAND sh -c "echo -- a step; echo FAIL: the window did not appear; echo more; exit 1")
EOF
cat >"$work/asan/CMakeLists.txt" <<'EOF'
add_executable(broken broken.cpp)
EOF
printf 'int main() { return undeclared; }\n' >"$work/asan/broken.cpp"
cat >"$work/clang/CMakeLists.txt" <<'EOF'
message(FATAL_ERROR "no such package: install the Debian package nothing-dev")
EOF
presets='' builds='' tests=''
for name in release asan clang; do
    presets+="{\"name\": \"$name\", \"generator\": \"Ninja\", \"binaryDir\": \"\${sourceDir}/build/$name\",
               \"cacheVariables\": {\"PART\": \"$name\", \"CMAKE_CXX_COMPILER\": \"$compiler\"}},"
    builds+="{\"name\": \"$name\", \"configurePreset\": \"$name\"},"
    tests+="{\"name\": \"$name\", \"configurePreset\": \"$name\", \"output\": {\"outputOnFailure\": true}},"
done
cat >"$work/CMakePresets.json" <<EOF
{"version": 6, "configurePresets": [${presets%,}], "buildPresets": [${builds%,}], "testPresets": [${tests%,}]}
EOF

echo "-- a run with a failed test, build and configure"
status=0
PATH=$(dirname "$(command -v "$cmake")"):$PATH "$work/scripts/test" >"$work/out" 2>&1 || status=$?
[ "$status" != 0 ] || fail "scripts/test passed: $(cat "$work/out")"
summary=$(sed -n '/^==== failed$/,$p' "$work/out")
[ -n "$summary" ] || fail "no summary of what failed: $(tail -n 20 "$work/out")"
for line in "  release: fails: FAIL: the window did not appear" \
    "  clang: configure: CMake Error at clang/CMakeLists.txt:1 (message): no such package: install the Debian package nothing-dev"; do
    grep -qxF -- "$line" <<<"$summary" || fail "the summary does not say '$line': $summary"
done
grep -qE '^  asan: build: .*broken\.cpp:1:[0-9]+: error: .*undeclared' <<<"$summary" ||
    fail "the summary does not give the build's error: $summary"
grep -q passes <<<"$summary" && fail "the summary names a test that passed: $summary"
[ "$(tail -n1 "$work/out")" = FAILED ] || fail "the run does not end with FAILED: $(tail -n 3 "$work/out")"
echo PASS
