#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/failures on real runs of cmake and ctest in scratch projects:
# every failed test is named with the first line that says why, or its
# last line, and with ctest's word when it did not end by itself; a test
# that passed or was skipped is not named, whatever it printed; a broken
# configure and a broken build are told by their first error.
# Usage: failures.sh <scripts/failures> <cmake> <ctest> <ninja> <compiler>
set -euo pipefail

failures=$1 cmake=$2 ctest=$3 ninja=$4 compiler=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# expect WHAT EXPECTED ACTUAL: the two lists of lines agree, in any order.
expect() {
    diff <(sort <<<"$2") <(sort <<<"$3") >"$work/diff" ||
        fail "$1: the lines differ (< expected, > printed):"$'\n'"$(cat "$work/diff")"
}

# name | status or signal | how long it may take | its output, \n for a new line
tests='
qtest     | 1    | | ********* Start testing of T *********\nPASS   : T::a()\nFAIL!  : T::b() Compared values are not the same\n   Actual   (x): 1\nFAIL!  : T::c() a later one\nTotals: 1 passed, 2 failed
script    | 1    | | -- the first step (at 0.0 s)\nFAIL: no window appeared (waited 90 s)\n  (the waits scaled by 3)\n  game: a line of the game
script_2  | 0    | | FAIL: a line of a test that passed
asan      | 1    | | ==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x1\n    #0 0x1 in f
ubsan     | 1    | | a.cpp:3:5: runtime error: signed integer overflow\nmore
valgrind  | 1    | | ==7== Memcheck\n==7== ERROR SUMMARY: 0 errors from 0 contexts\n==7== ERROR SUMMARY: 3 errors from 1 contexts
quiet     | 2    | | the first line\nthe last words\n
silent    | 1    | |
skipped   | 77   | | SKIP: needs root: another user\nFAIL: not a failure
crashed   | SEGV | | before the crash
hangs     | hang | 1 |
'
mkdir "$work/tests"
{
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(failing NONE)'
    echo 'enable_testing()'
} >"$work/tests/CMakeLists.txt"
while IFS='|' read -r name how timeout output; do
    name=${name// /} how=${how// /} timeout=${timeout// /} output=${output# }
    [ -n "$name" ] || continue
    case $how in
    SEGV) end='kill -SEGV $$' ;;
    hang) end='exec sleep 60' ;;
    *) end="exit $how" ;;
    esac
    printf '#!/usr/bin/env bash\nprintf %%b %q\n%s\n' "$output" "$end" >"$work/tests/$name.sh"
    chmod +x "$work/tests/$name.sh"
    echo "add_test(NAME $name COMMAND \${CMAKE_CURRENT_SOURCE_DIR}/$name.sh)"
    echo "set_tests_properties($name PROPERTIES LABELS fixture SKIP_RETURN_CODE 77${timeout:+ TIMEOUT $timeout})"
done <<<"$tests" >>"$work/tests/CMakeLists.txt"
"$cmake" -S "$work/tests" -B "$work/tests/build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" >"$work/log" 2>&1 ||
    fail "the scratch project did not configure: $(cat "$work/log")"
"$ctest" --test-dir "$work/tests/build" --parallel 4 >>"$work/log" 2>&1 && fail "ctest passed: $(cat "$work/log")"

echo "-- the failed tests, each with its first failure line"
expect "the failed tests" "$(
    cat <<'EOF'
any: qtest: FAIL!  : T::b() Compared values are not the same
any: script: FAIL: no window appeared (waited 90 s)
any: asan: ==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x1
any: ubsan: a.cpp:3:5: runtime error: signed integer overflow
any: valgrind: ==7== ERROR SUMMARY: 3 errors from 1 contexts
any: quiet: the last words
any: silent: no output
any: crashed (SEGFAULT): before the crash
any: hangs (Timeout): no output
EOF
)" "$("$failures" any "$work/tests/build" "$work/log")"

echo "-- without ctest's output, the tests all the same"
printed=$("$failures" any "$work/tests/build")
grep -qx 'any: crashed: before the crash' <<<"$printed" || fail "without the log: $printed"
[ "$(wc -l <<<"$printed")" = 9 ] || fail "without the log: $printed"

echo "-- a later run that passed: nothing"
"$ctest" --test-dir "$work/tests/build" -R '^script_2$' >"$work/passed.log" 2>&1 || fail "script_2 alone failed"
printed=$("$failures" any "$work/tests/build" "$work/passed.log")
[ -z "$printed" ] || fail "a run that passed: $printed"

echo "-- a configure that failed: CMake's first error, with its message"
mkdir "$work/configure"
cat >"$work/configure/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(broken NONE)
message(FATAL_ERROR "no libfoo: install the Debian package libfoo-dev")
message(FATAL_ERROR "a second error")
EOF
"$cmake" -S "$work/configure" -B "$work/configure/build" -G Ninja >"$work/configure.log" 2>&1 &&
    fail "the broken project configured"
expect "a broken configure" \
    "any: configure: CMake Error at CMakeLists.txt:3 (message): no libfoo: install the Debian package libfoo-dev" \
    "$("$failures" any "$work/configure/build" "$work/configure.log")"

echo "-- a build that failed: the compiler's first error"
mkdir "$work/build"
cat >"$work/build/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(broken CXX)
add_executable(good good.cpp)
add_executable(bad bad.cpp)
EOF
echo 'int main() { return 0; }' >"$work/build/good.cpp"
printf '// a file that does not compile\nint main() { return missing; }\n' >"$work/build/bad.cpp"
{
    "$cmake" -S "$work/build" -B "$work/build/build" -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" \
        -DCMAKE_CXX_COMPILER="$compiler" && "$cmake" --build "$work/build/build"
} >"$work/build.log" 2>&1 && fail "the broken project built"
printed=$("$failures" any "$work/build/build" "$work/build.log")
[[ "$printed" =~ ^any:\ build:\ .*bad\.cpp:2:[0-9]+:\ error:\ .*missing ]] || fail "a broken build: $printed"
[ "$(wc -l <<<"$printed")" = 1 ] || fail "a broken build: $printed"
echo PASS
