#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line, without a display: the game and the installed launcher
# answer --help and --version on standard output and refuse an unknown option
# or a stray argument on standard error, each without a window and without
# making a folder; a Qt option still reaches Qt, through either.
# Usage: command.sh <vornels binary> <assets folder> <cmake> <build folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") cmake=$3 build=$(realpath "$4")
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in out err; do [ -s "$work/$log" ] && sed "s/^/  $log: /" "$work/$log" >&2; done
    exit 1
}
step() { echo "-- $*"; }
trim() {
    local text=${1#"${1%%[![:space:]]*}"}
    printf %s "${text%"${text##*[![:space:]]}"}"
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "cmake --install failed"
launcher=$work/prefix/bin/vornels
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# No display of any kind, a home and a working folder that must stay empty.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME -u XDG_CONFIG_HOME
          -u XDG_CACHE_HOME "HOME=$work/home")
mkdir "$work/home" "$work/cwd"
try_again="Try 'vornels --help' for more information."

# arguments | status | standard output (@help: the usage) | first line of standard error;
# each for the game and for the launcher.
cases="
--help                              | 0 | @help            |
-h                                  | 0 | @help            |
--version                           | 0 | vornels $version |
-v                                  | 0 | vornels $version |
--foo                               | 2 |                  | vornels: unknown option '--foo'
jewels                              | 2 |                  | vornels: unexpected argument 'jewels'
-- -h                               | 2 |                  | vornels: unexpected argument '-h'
-platform                           | 2 |                  | vornels: option '-platform' needs a value
-platform=offscreen                 | 2 |                  | vornels: unknown option '-platform=offscreen'
--reverse=yes                       | 2 |                  | vornels: option '--reverse' takes no value
-style=fusion -display :9 --version | 0 | vornels $version |
"

# answer program arguments status out err: one row for one program.
answer() {
    local program=$1 arguments=$2 status=$3 out=$4 err=$5 args got made
    read -r -a args <<<"$arguments"
    local what="$program ${args[*]}"
    got=0
    (cd "$work/cwd" && exec "${headless[@]}" timeout 10 "$program" "${args[@]}") >"$work/out" 2>"$work/err" || got=$?
    [ "$got" = "$status" ] || fail "$what: status $got, not $status"
    if [ "$out" = @help ]; then
        [ "$(head -n1 "$work/out")" = "Usage: vornels [option]..." ] || fail "$what: no usage on standard output"
        for option in "-h, --help" "-v, --version" "-platform name" "-display display" "-style style"; do
            grep -qF -- "  $option" "$work/out" || fail "$what: the usage does not list $option"
        done
    else
        [ "$(cat "$work/out")" = "$out" ] || fail "$what: standard output is not '$out'"
    fi
    if [ -z "$err" ]; then
        [ ! -s "$work/err" ] || fail "$what: something on standard error"
    else
        [ "$(cat "$work/err")" = "$err"$'\n'"$try_again" ] || fail "$what: standard error is not '$err' and the hint"
    fi
    made=$(find "$work/home" "$work/cwd" -mindepth 1 -print -quit)
    [ -z "$made" ] || fail "$what: made $made"
}

step "answers and refusals, without a display and without a folder"
while IFS='|' read -r arguments status out err; do
    [ -n "$(trim "$arguments")" ] || continue
    for program in "$game" "$launcher"; do
        answer "$program" "$arguments" "$(trim "$status")" "$(trim "$out")" "$(trim "$err")"
    done
done <<<"$cases"
for program in "$game" "$launcher"; do
    got=0
    "${headless[@]}" "$program" --version >/dev/full 2>"$work/err" || got=$?
    [ "$got" = 1 ] || fail "$program --version on a full device: status $got, not 1"
    [ "$(cat "$work/err")" = "vornels: cannot write to standard output" ] ||
        fail "$program --version on a full device: not told on standard error"
done
cmp -s <("${headless[@]}" "$game" --help) <("${headless[@]}" "$launcher" --help) ||
    fail "the launcher's usage is not the game's"

# started game folder: the program just launched with -platform offscreen
# (in $pid) must become the game, running in that folder on Qt's offscreen
# platform until SIGTERM ends it the orderly way, with status 0.
started() {
    local exe=$1 folder=$2 mask
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        # Qt has loaded the plugin, and the game catches SIGTERM (signal 15, bit 14 of SigCgt).
        mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null || true)
        if [ "$(readlink "/proc/$pid/exe")" = "$exe" ] && grep -q libqoffscreen "/proc/$pid/maps" 2>/dev/null &&
            [ -n "$mask" ] && (((0x$mask >> 14) & 1)); then
            [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "the game runs in $(readlink "/proc/$pid/cwd")"
            ended=0
            kill -TERM "$pid"
            wait "$pid" || ended=$?
            pid=""
            [ "$ended" = 0 ] || fail "after SIGTERM the status is $ended"
            return
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    ended=0
    wait "$pid" || ended=$?
    pid=""
    fail "the game did not start on the offscreen platform (status $ended)"
}

step "the game: -platform offscreen reaches Qt"
mkdir "$work/run"
cp "$assets/stro0.bmp" "$assets/stro1.bmp" "$assets/VORNEL.TXT" "$work/run/"
(cd "$work/run" && exec "${headless[@]}" "$game" -platform offscreen) >"$work/out" 2>"$work/err" &
pid=$!
started "$game" "$work/run"

step "the launcher: -platform offscreen reaches the game's Qt, in the player's folder"
(cd "$work/cwd" && exec "${headless[@]}" "$launcher" -platform offscreen) >"$work/out" 2>"$work/err" &
pid=$!
started "$work/prefix/libexec/vornels/vornels" "$work/home/.local/share/vornels"
echo "PASS"
