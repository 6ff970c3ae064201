#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line, without a display: the game and the installed launcher
# answer --help and --version on standard output and refuse an unknown option
# or a stray argument on standard error, each without a window and without
# making a folder; a Qt option still reaches Qt, through either. A window
# system that cannot start is named as asked for, and a platform with no
# screen keeps the window's place in the file.
# Usage: command.sh <vornels binary> <assets folder> <cmake> <build folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") cmake=$3 build=$(realpath "$4")
. "$(dirname "$0")/lib.sh"
# What a row printed, shown with its failure.
fail_with() {
    local log
    for log in out err; do [ -s "$work/$log" ] && sed "s/^/  $log: /" "$work/$log" >&2; done
    fail "$@"
}
trim() {
    local text=${1#"${1%%[![:space:]]*}"}
    printf %s "${text%"${text##*[![:space:]]}"}"
}

# The install written down in a record of the test's own, not the build folder's.
VORNELS_INSTALL_RECORD=$work/install_record.txt "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
    fail "cmake --install failed"
launcher=$work/prefix/bin/vornels
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# No display of any kind, a home and a working folder that must stay empty.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME -u XDG_CONFIG_HOME
          -u XDG_CACHE_HOME "HOME=$work/home")
mkdir "$work/home" "$work/cwd"
try_again="Try 'vornels --help' for more information."
# The keys --help lists: the key | what it does.
help_keys="Left, Right|move the falling trio
Up|cycle its colours
Down|hurry its fall
Space|pause and resume
Esc|end the game, or the program when no game runs
Tab|give the keys to the buttons
Space, Enter|on a button: press it
arrows, Tab|on a button: on to the next button or back
Esc|on a button: end the program"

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
--display                           | 2 |                  | vornels: option '--display' needs a value
--help=yes                          | 2 |                  | vornels: option '--help' takes no value
-                                   | 2 |                  | vornels: unexpected argument '-'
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
    (cd "$work/cwd" && exec "${headless[@]}" timeout "$(scaled 10)" "$program" "${args[@]}") >"$work/out" 2>"$work/err" || got=$?
    [ "$got" = "$status" ] || fail_with "$what: status $got, not $status"
    if [ "$out" = @help ]; then
        [ "$(head -n1 "$work/out")" = "Usage: vornels [option]..." ] || fail_with "$what: no usage on standard output"
        for option in "-h, --help" "-v, --version" "-platform name" "-display display" "-style style"; do
            grep -qF -- "  $option" "$work/out" || fail_with "$what: the usage does not list $option"
        done
        # The keys, each beside what it does, under their heading.
        sed -n '/^Keys:$/,/^$/p' "$work/out" >"$work/keys"
        while IFS='|' read -r key does; do
            grep -qE -- "^  $key +$does\$" "$work/keys" || fail_with "$what: the usage does not list the key $key: $does"
        done <<<"$help_keys"
        [ "$(tail -n1 "$work/out")" = "The manual tells more: man 6 vornels" ] ||
            fail_with "$what: the usage does not end with the manual page"
    else
        [ "$(cat "$work/out")" = "$out" ] || fail_with "$what: standard output is not '$out'"
    fi
    if [ -z "$err" ]; then
        [ ! -s "$work/err" ] || fail_with "$what: something on standard error"
    else
        [ "$(cat "$work/err")" = "$err"$'\n'"$try_again" ] || fail_with "$what: standard error is not '$err' and the hint"
    fi
    made=$(find "$work/home" "$work/cwd" -mindepth 1 -print -quit)
    [ -z "$made" ] || fail_with "$what: made $made"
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
# The page the usage points to is the one installed beside the command.
page=$(MANPATH=$work/prefix/share/man man -w 6 vornels 2>&1) || fail "man 6 vornels: $page"
[ "$page" = "$work/prefix/share/man/man6/vornels.6.gz" ] || fail "man 6 vornels finds $page"

# started game folder: the program just launched with -platform offscreen
# (in $game_pid) must become the game, running in that folder on Qt's
# offscreen platform until SIGTERM ends it the orderly way, with status 0.
started() {
    local exe=$1 folder=$2
    # Qt has loaded the plugin, and the game catches SIGTERM (signal 15, bit 14 of SigCgt).
    ready() {
        gone && return 0 # ended: told below
        local mask
        mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$game_pid/status" 2>/dev/null || true)
        [ "$(readlink "/proc/$game_pid/exe")" = "$exe" ] && grep -q libqoffscreen "/proc/$game_pid/maps" 2>/dev/null &&
            [ -n "$mask" ] && (((0x$mask >> 14) & 1))
    }
    wait_for 20 "the game did not start on the offscreen platform" ready
    gone && { expect_end "on the offscreen platform"; fail_with "the game ended at once (status $end_status)"; }
    [ "$(readlink "/proc/$game_pid/cwd")" = "$folder" ] || fail "the game runs in $(readlink "/proc/$game_pid/cwd")"
    kill -TERM "$game_pid"
    expect_end "after SIGTERM"
    [ "$end_status" = 0 ] || fail_with "after SIGTERM the status is $end_status"
}

step "the game: -platform offscreen reaches Qt"
fresh_run_dir
(cd "$work/run" && exec "${headless[@]}" "$game" -platform offscreen) >"$work/out" 2>"$work/err" &
game_pid=$!
started "$game" "$work/run"

# environment | arguments | the last line of standard error: a window
# system that cannot start is named as it was asked for (the plugin, without
# its options), the option before the environment, with status 1 and
# nothing made.
naming="
                       | -display :999         | vornels: cannot open the display \":999\"
DISPLAY=:998           | -display :999         | vornels: cannot open the display \":999\"
DISPLAY=:998           |                       | vornels: cannot open the display \":998\"
DISPLAY=:998           | -display :999 --      | vornels: cannot open the display \":999\"
                       | -platform nonexistent | vornels: cannot start the window system \"nonexistent\"
                       | -platform nonexistent:size=8x8 | vornels: cannot start the window system \"nonexistent\"
QT_QPA_PLATFORM=bogus  | -platform nonexistent | vornels: cannot start the window system \"nonexistent\"
QT_QPA_PLATFORM=bogus  |                       | vornels: cannot start the window system \"bogus\"
"
step "a display or a window system that cannot start is named as asked"
while IFS='|' read -r environment arguments err; do
    [ -n "$(trim "$arguments$environment")" ] || continue
    read -r -a args <<<"$arguments"
    read -r -a vars <<<"$environment"
    what="${vars[*]} vornels ${args[*]}"
    got=0
    (cd "$work/cwd" && exec "${headless[@]}" "${vars[@]}" timeout "$(scaled 10)" "$game" "${args[@]}") \
        >"$work/out" 2>"$work/err" || got=$?
    [ "$got" = 1 ] || fail_with "$what: status $got, not 1"
    [ "$(tail -n1 "$work/err")" = "$(trim "$err")" ] || fail_with "$what: standard error does not end in '$(trim "$err")'"
    made=$(find "$work/home" "$work/cwd" -mindepth 1 -print -quit)
    [ -z "$made" ] || fail_with "$what: made $made"
done <<<"$naming"

# A platform with no screen that anybody looks at places the window
# nowhere: the file keeps the place it held, however far off, and is saved
# (line 8, which the game does not read, is emptied).
for row in "offscreen 713 51" "minimal 713 51" "offscreen -99999999 99999999"; do
    read -r platform left top <<<"$row"
    step "-platform $platform: the place $left, $top kept"
    fresh_run_dir
    crlf "$left" "$top" 9 8 7 6 5 4 1 "" >"$work/run/VORNEL.TXT"
    (cd "$work/run" && exec "${headless[@]}" "$game" -platform "$platform") >"$work/out" 2>"$work/err" &
    game_pid=$!
    caught() {
        local mask
        mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$game_pid/status" 2>/dev/null || true)
        gone || { grep -q "libq$platform" "/proc/$game_pid/maps" 2>/dev/null && [ -n "$mask" ] && (((0x$mask >> 14) & 1)); }
    }
    wait_for 20 "the game did not start on the $platform platform" caught
    kill -TERM "$game_pid"
    expect_end "after SIGTERM on the $platform platform"
    [ "$end_status" = 0 ] || fail_with "-platform $platform: status $end_status"
    crlf "$left" "$top" 9 8 7 6 5 "" 1 "" | cmp -s - "$work/run/VORNEL.TXT" ||
        fail_with "-platform $platform: the file holds $(od -An -c "$work/run/VORNEL.TXT" | tr -s ' ' | head -c 200)"
done

step "the launcher: -platform offscreen reaches the game's Qt, in the player's folder"
(cd "$work/cwd" && exec "${headless[@]}" "$launcher" -platform offscreen) >"$work/out" 2>"$work/err" &
game_pid=$!
started "$work/prefix/libexec/vornels/vornels" "$work/home/.local/share/vornels"

step "the launcher: a relative XDG_DATA_HOME is ignored, the player's folder is under ~/.local/share"
(cd "$work/cwd" && exec "${headless[@]}" XDG_DATA_HOME=data "$launcher" -platform offscreen) >"$work/out" 2>"$work/err" &
game_pid=$!
started "$work/prefix/libexec/vornels/vornels" "$work/home/.local/share/vornels"
made=$(find "$work/cwd" -mindepth 1 -print -quit)
[ -z "$made" ] || fail "a relative XDG_DATA_HOME made $made"

# A wrapper ends its command with "--": alone, or after Qt's options, which
# still reach Qt.
for program in "$game" "$launcher"; do
    if [ "$program" = "$game" ]; then
        who="the game" from=$work/run exe=$game folder=$work/run
    else
        who="the launcher" from=$work/cwd exe=$work/prefix/libexec/vornels/vornels
        folder=$work/home/.local/share/vornels
    fi
    step "$who, its command ending in --: started, alone and after -platform offscreen"
    (cd "$from" && exec "${headless[@]}" QT_QPA_PLATFORM=offscreen "$program" --) >"$work/out" 2>"$work/err" &
    game_pid=$!
    started "$exe" "$folder"
    (cd "$from" && exec "${headless[@]}" "$program" -platform offscreen --) >"$work/out" 2>"$work/err" &
    game_pid=$!
    started "$exe" "$folder"
done
echo "PASS"
