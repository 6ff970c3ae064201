#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every way the real program can end ends, and keeps the settings file as
# it should: a termination signal while an error box is open (at the start
# and at the end), a save that fails after a signal, a signal during a busy
# handler, signals that come together (a logout's, a closed terminal's, the
# terminal really closed under an interactive shell), a second signal a
# while after a first that hangs, a box destroyed from outside, standard
# error a closed pipe, a scale factor that is no number for a scale, the X
# server gone after a game, and with a save that fails, and a display of
# too few colours. Each row checks the exit status and the file's bytes.
# Usage: endings.sh <vornels binary> <assets folder> <flash_window binary>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") flash_window=$(realpath "$3")
. "$(dirname "$0")/lib.sh"
start_display

file=$work/run/VORNEL.TXT
# A file the program would write differently (LF only, line 8 set), to
# tell a rewritten file from one left alone.
unwritten() { printf '300\n200\n9\n8\n7\n6\n5\n4\n1\n' >"$file"; }
expect_file() { # what, then the file's lines (CR LF each), or "unwritten"
    local what=$1
    shift
    if [ "$1" = unwritten ]; then
        printf '300\n200\n9\n8\n7\n6\n5\n4\n1\n' >"$work/expected"
    else
        crlf "$@" >"$work/expected"
    fi
    cmp -s "$work/expected" "$file" || fail "$what: the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
}
expect_status() { # what, then the status wanted
    [ "$end_status" = "$2" ] || fail "$1: exit status $end_status, not $2"
}

# start [program [arguments]]: the program in $work/run, without waiting
# for a window (an error box may come first).
start() {
    (cd "$work/run" && exec "${1:-$game}" "${@:2}") >"$work/game.log" 2>&1 &
    game_pid=$!
}

step "SIGTERM with the start-up box open: the box goes, the program ends"
fresh_run_dir
rm "$work/run/stro0.bmp"
unwritten
start
wait_for 30 "no box for the missing picture" box_open
said 'Cannot open the picture file "stro0.bmp"' || fail "the box's reason is not on standard error"
kill -TERM "$game_pid"
expect_end "with the start-up box open"
expect_status "SIGTERM at the start-up box" 0
expect_file "the file after SIGTERM at the start-up box" 300 200 9 8 7 6 5 "" 1 ""

step "the start-up box destroyed from outside counts as OK: the program goes on"
start
wait_for 30 "no box for the missing picture" box_open
xdotool windowclose "$box"
wait_for 30 "the main window did not appear after the box went" main_window_shows
box_open && fail "a box is still open"
kill -TERM "$game_pid"
expect_end "after the box was destroyed"
expect_status "SIGTERM after the box was destroyed" 0

step "SIGTERM with the box of an unreadable settings file open: the file is left alone"
chmod 755 "$work" # the unprivileged player must reach the run folder
fresh_run_dir
unwritten
chmod 000 "$file"
start "${as_player[@]}" "$game"
wait_for 30 "no box for the unreadable file" box_open
said 'Cannot open the file "VORNEL.TXT"' || fail "the box's reason is not on standard error"
kill -TERM "$game_pid"
expect_end "with the unreadable file's box open"
expect_status "SIGTERM at the unreadable file's box" 0
chmod 644 "$file"
expect_file "the unreadable file after SIGTERM" unwritten

step "SIGTERM with the end's box open: the box goes, the status tells of the failed save"
fresh_run_dir
unwritten
launch
wait_for_play
rm "$file" && mkdir "$file" # the save now fails
xdotool key Escape          # START holds the focus: the program ends
wait_for 30 "no box for the failed save" box_open
# The window stays until the end is over, its picture behind the box.
main_window_shows || fail "the window went before the failed save's box"
kill -TERM "$game_pid"
expect_end "with the end's box open"
[ "$end_status" -ne 0 ] || fail "exit status 0 after a failed save"
[ -d "$file" ] || fail "what stood in the file's place was replaced"
said 'Cannot write the file "VORNEL.TXT"' || fail "the failed save's reason is not on standard error"

step "a save that fails after a signal: no box, the reason on standard error, a non-zero status"
rmdir "$file"
unwritten
launch
wait_for_play
rm "$file" && mkdir "$file"
kill -TERM "$game_pid"
expect_end "after SIGTERM with a save that fails"
[ "$end_status" -ne 0 ] || fail "exit status 0 after a failed save"
said 'Cannot write the file "VORNEL.TXT"' || fail "the failed save's reason is not on standard error"
rmdir "$file"

# flashing: the flash_window program's flash of three seconds has begun;
# its handler is busy until the flash is over. Time is what the next rows
# test: the flash is calibrated against this machine as play mode begins,
# and lasts many times as long as the signals take to send.
flashing() { grep -qx flashing "$work/game.log"; }
flash_over() { grep -qx flashed "$work/game.log"; }

step "SIGTERM during a busy handler: the end waits for it, then saves"
fresh_run_dir
unwritten
launch "$flash_window"
wait_for 30 "the flash did not begin" flashing
kill -TERM "$game_pid"
flash_over && fail "the flash was over before the signal"
expect_end "after SIGTERM during the flash"
flash_over || fail "the program ended before the flash was over"
expect_status "one SIGTERM during the flash" 0
expect_file "the file after one signal" 300 200 9 8 7 6 5 "" 1 ""

# Signals that come together are one end, which saves: systemd's SIGTERM
# and SIGHUP at logout, SIGHUP from the shell and from the kernel when the
# terminal closes, Ctrl+C and a SIGTERM. A row sends its signals one right
# after the other, after a game of 2 points, or during the flash (where the
# first end is sure to be waiting still when the next signal comes). The
# same signal again while the first is pending would merge with it: it goes
# as soon as the first has been taken, the shell spinning on its own reads
# of the program's pending signals, which costs microseconds where the
# program's end takes milliseconds. The fault these rows catch came at
# random after a game, so each of those runs three times; during the flash
# the order is sure.
# On a loaded machine the shell may lose that race: the game may have
# ended by the signals sent before, and then the rest cannot be sent; the
# row's status and file are checked all the same.
gone() { ! running "$game_pid"; }
taken() {
    local line
    running "$game_pid" || return 1
    while read -r line; do
        [[ $line == ShdPnd:* ]] && { [[ $line =~ ^ShdPnd:[[:space:]]*0+$ ]]; return; }
    done <"/proc/$game_pid/status" 2>/dev/null
    return 1
}
send_together() { # signals, sent to the game one right after the other
    local signal last="" deadline
    for signal in "$@"; do
        if [ "$signal" = "$last" ]; then
            deadline=$((${EPOCHREALTIME/[.,]/} + $(scaled 10) * 1000000))
            until taken || gone; do
                [ "${EPOCHREALTIME/[.,]/}" -lt "$deadline" ] || fail "the first SIG$signal was not taken"
            done
        fi
        signal "$signal" "$game_pid" || gone || fail "SIG$signal could not be sent"
        gone && return
        last=$signal
    done
}
while read -r when signals; do
    when=${when//-/ } tries=3
    [ "$when" = "after a game" ] || tries=1
    for try in $(seq $tries); do
        step "SIG${signals// / and SIG} together $when (try $try of $tries): one end, saved, status 0"
        fresh_run_dir
        unwritten
        if [ "$when" = "after a game" ]; then
            launch
            wait_for_play
            play_two_points
            # shellcheck disable=SC2086 # a word for each signal
            send_together $signals
            saved=(300 200 9 8 7 6 5 2 1 "")
        else
            launch "$flash_window"
            wait_for 30 "the flash did not begin" flashing
            # shellcheck disable=SC2086 # a word for each signal
            send_together $signals
            flash_over && fail "the flash was over before the signals"
            saved=(300 200 9 8 7 6 5 "" 1 "")
        fi
        expect_end "after SIG${signals// / and SIG} $when"
        [ "$when" = "after a game" ] || flash_over || fail "the program ended before the flash was over"
        expect_status "SIG${signals// / and SIG} $when" 0
        expect_file "the file after SIG${signals// / and SIG} $when" "${saved[@]}"
    done
done <<'ROWS'
after-a-game TERM HUP
after-a-game HUP HUP
after-a-game INT TERM
during-the-flash TERM HUP
during-the-flash HUP HUP
ROWS

# The terminal closed under a game that an interactive shell runs in its
# foreground: `script` holds the pseudo-terminal's master, an interactive
# bash on its slave leads the session with job control, and the game is its
# foreground job. Killing `script` ends the master side, as closing a
# terminal's window does; the kernel's hangup goes to the shell, which
# sends SIGHUP to its jobs and exits, and the kernel sends the foreground
# job SIGHUP again as it does. The game's own output goes to the terminal,
# whose every word `script` keeps in game.log.
# proc_stat PID: /proc/PID/stat past the command's name (which may hold
# anything): state, parent, group, session, terminal, its foreground group.
proc_stat() { local line; read -r line <"/proc/$1/stat" && echo "${line##*) }"; }
child_of() { # PID: a process whose parent it is
    local dir line fields
    for dir in /proc/[0-9]*; do
        read -r line <"$dir/stat" 2>/dev/null || continue
        read -ra fields <<<"${line##*) }"
        [ "${fields[1]}" = "$1" ] && { echo "${dir#/proc/}"; return; }
    done
    return 1
}
term_pid=""
trap '[ -z "$term_pid" ] || kill -KILL "$term_pid" 2>/dev/null; cleanup' EXIT
for try in 1 2 3; do
    step "the terminal closed under a game in an interactive shell's foreground (try $try of 3): saved, status 0"
    fresh_run_dir
    unwritten
    rm -f "$work/keys" "$work/status"
    mkfifo "$work/keys"
    (cd "$work/run" && exec env HISTFILE=/dev/null script -qfc "exec bash --norc --noprofile -i" "$work/game.log") \
        <"$work/keys" >/dev/null 2>&1 &
    term_pid=$!
    exec {keys}>"$work/keys"
    # Typed at the prompt: the game, under a shell that tells its own number
    # and keeps the game's status for this test, since the interactive shell
    # that would tell it goes with the terminal. That shell's trap is a
    # handler, which exec resets: the game starts with the signals as it
    # does from the prompt.
    # shellcheck disable=SC2016 # expanded by that shell
    printf '%q -c %q %q %q %q\n' bash 'trap : HUP; echo $$ >"$2"; "$0"; echo $? >"$1"' \
        "$game" "$work/status" "$work/keeper" >&"$keys"
    game_in_terminal() {
        keeper_pid=$(cat "$work/keeper" 2>/dev/null) && [ -n "$keeper_pid" ] &&
            game_pid=$(child_of "$keeper_pid") && [ "$(readlink "/proc/$game_pid/exe")" = "$game" ]
    }
    rm -f "$work/keeper"
    wait_for 30 "the game did not start in the terminal" game_in_terminal
    read -r _ keeper_parent _ <<<"$(proc_stat "$keeper_pid")"
    read -r _ _ game_group shell_pid game_tty foreground _ <<<"$(proc_stat "$game_pid")"
    read -r _ _ shell_group shell_session shell_tty _ <<<"$(proc_stat "$shell_pid")"
    { [ "$shell_session" = "$shell_pid" ] && [ "$keeper_parent" = "$shell_pid" ] &&
        [[ "$(readlink "/proc/$shell_pid/exe")" == */bash ]]; } ||
        fail "the game's job was not started by the bash that leads its session"
    { [ "$game_tty" != 0 ] && [ "$game_tty" = "$shell_tty" ]; } || fail "the game is not on the shell's terminal"
    { [ "$game_group" != "$shell_group" ] && [ "$foreground" = "$game_group" ]; } ||
        fail "the game is not the shell's foreground job (its group $game_group, the shell's $shell_group, the foreground $foreground)"
    [[ "$(readlink "/proc/$game_pid/fd/2")" == /dev/pts/* ]] || fail "the game's standard error is not the terminal"
    wait_for 30 "no window appeared" main_window_shows
    window=$(xdotool search --onlyvisible --name '^Vornels Dalgorin$' | head -n1)
    find_origin
    wait_for_play
    play_two_points
    kill -KILL "$term_pid"
    wait "$term_pid" || true
    term_pid=""
    exec {keys}>&-
    wait_for 30 "the game did not end when its terminal closed" gone
    game_pid=""
    wait_for 30 "the shell under the terminal did not tell the game's status" test -s "$work/status"
    end_status=$(cat "$work/status")
    expect_status "the terminal closed" 0
    expect_file "the file after the terminal closed" 300 200 9 8 7 6 5 2 1 ""
done

# A player's second signal a while after the first, whose end shows nothing
# (a handler busy for a long time): the program ends at once, saving
# nothing. Time is what this row tests: the second signal comes 3 s after
# the first, as a player would send it.
# The process is killed by the second signal, whichever it is.
for second in TERM HUP; do
    step "SIG$second 3 s after SIGTERM, whose end waits for a long flash: the end at once, the file untouched"
    fresh_run_dir
    unwritten
    launch env FLASH_SECONDS=30 "$flash_window"
    wait_for 30 "the flash did not begin" flashing
    kill -TERM "$game_pid"
    wait_for 10 "the first signal was not taken" taken
    sleep 3
    flash_over && fail "the flash was over before the second signal"
    kill -"$second" "$game_pid"
    expect_end "after SIG$second 3 s after SIGTERM"
    expect_status "SIG$second 3 s after SIGTERM" $((128 + $(kill -l "$second")))
    expect_file "the file after SIG$second 3 s after SIGTERM" unwritten
done

# A logout's two signals half a second apart, as a loaded machine may
# deliver them, while the end waits on the flash: one end, which saves.
# Time is what this row tests: the second signal half a second after the
# first, well inside the second that makes them one. A try whose shell was
# held up until the two were 0.9 s apart or more shows nothing of that and
# goes again.
step "a second signal half a second after the first, whose end waits for the flash: one end, saved, status 0"
for try in 1 2 3 4; do
    [ "$try" != 4 ] || fail "the two signals could not be sent half a second apart"
    fresh_run_dir
    unwritten
    launch "$flash_window"
    wait_for 30 "the flash did not begin" flashing
    first_us=$(now_us)
    kill -TERM "$game_pid"
    wait_for 10 "the first signal was not taken" taken
    rest_us=$((first_us + 500000 - $(now_us)))
    [ "$rest_us" -le 0 ] || sleep "$((rest_us / 1000000)).$(printf %06d $((rest_us % 1000000)))"
    flash_over && fail "the flash was over before the second signal"
    kill -HUP "$game_pid"
    apart_us=$(($(now_us) - first_us))
    expect_end "after a SIGHUP half a second after SIGTERM"
    [ "$apart_us" -lt 900000 ] && break
done
flash_over || fail "the program ended before the flash was over"
expect_status "a SIGHUP half a second after SIGTERM" 0
expect_file "the file after a SIGHUP half a second after SIGTERM" 300 200 9 8 7 6 5 "" 1 ""

# Standard error a pipe whose reader has gone, as a launcher leaves it that
# closed its log: `closed_pipe` is its descriptor, the reader waited for
# until it has ended, so that the program's first message meets no one.
exec {closed_pipe}> >(exec true)
wait $! || true
# shellcheck disable=SC2016 # expanded by that shell
with_closed_stderr=(bash -c 'exec "$0" "$@" 2>&'"$closed_pipe")

step "standard error a closed pipe, a picture missing: the box shows all the same"
fresh_run_dir
rm "$work/run/stro0.bmp"
unwritten
start "${with_closed_stderr[@]}" "$game"
box_or_end() { box_open || gone; }
wait_for 30 "no box for the missing picture" box_or_end
gone && { expect_end "with standard error closed"; fail "ended with status $end_status before its box"; }
kill -TERM "$game_pid"
expect_end "with the box open and standard error closed"
expect_status "SIGTERM at the box with standard error closed" 0

# A QT_SCALE_FACTOR that is not a positive number is said and ignored: the
# window has its own size and place, which the file keeps.
for factor in 0 -1 inf; do
    step "QT_SCALE_FACTOR=$factor: ignored, the window at 300,200 and 526x900, the place kept"
    fresh_run_dir
    unwritten
    launch env QT_SCALE_FACTOR="$factor" "$game"
    said "QT_SCALE_FACTOR=$factor is not a positive number and is ignored" ||
        fail "QT_SCALE_FACTOR=$factor: not told on standard error"
    wait_for 30 "QT_SCALE_FACTOR=$factor: the window is not at 300,200 in 526x900" frame_at "300,200 526x900"
    kill -TERM "$game_pid"
    expect_end "after SIGTERM with QT_SCALE_FACTOR=$factor"
    expect_status "QT_SCALE_FACTOR=$factor" 0
    expect_file "the file with QT_SCALE_FACTOR=$factor" 300 200 9 8 7 6 5 "" 1 ""
done

# The display lost after a game, with standard error a log and a closed
# pipe: Qt's message of the loss must not cost the save.
for stderr in log closed; do
    step "the X server killed after a game, standard error $stderr: the scores and the last position are saved"
    [ -n "$xvfb_pid" ] || start_display
    fresh_run_dir
    unwritten
    if [ "$stderr" = log ]; then launch; else launch "${with_closed_stderr[@]}" "$game"; fi
    wait_for_play
    play_two_points
    kill "$xvfb_pid"
    xvfb_pid=""
    expect_end "after the X server went"
    [ "$end_status" -ne 0 ] || fail "exit status 0 after the display was lost"
    [ "$end_status" -lt 128 ] || fail "ended by signal $((end_status - 128)) after the display was lost"
    expect_file "the file after the display was lost" 300 200 9 8 7 6 5 2 1 ""
done

# Both at once: the display gone and the save failing. Its reason goes to
# standard error only, as no box can show.
step "the X server killed, the save failing: the reason on standard error, status 1"
[ -n "$xvfb_pid" ] || start_display
fresh_run_dir
unwritten
launch
wait_for_play
rm "$file" && mkdir "$file"
kill "$xvfb_pid"
xvfb_pid=""
expect_end "after the X server went, the save failing"
if [ "$end_status" = 0 ] || [ "$end_status" -ge 128 ]; then
    fail "exit status $end_status after the display was lost and the save failed"
fi
said 'Cannot write the file "VORNEL.TXT"' || fail "the failed save's reason is not on standard error"
rmdir "$file"

# Below 15 bits a pixel Qt cannot paint, and the window would stay black;
# at 15 and 16 it plays. Nothing has been played on a refused display, so
# the file is left as it was.
step "a display of 8-bit colour: refused with the depth named, status 1, the file untouched"
start_display 1280x1024x8
fresh_run_dir
unwritten
start
refusal_box() { xdotool search --onlyvisible --name "colours are too few" 2>/dev/null | grep .; }
wait_for 30 "no box for the display's depth" refusal_box
said "The display's colour depth is too low: it has 8 bits a pixel, and the game needs at least 15." ||
    fail "the depth is not told on standard error"
said "QPainter" && fail "Qt's complaints about painting came with the refusal"
kill -TERM "$game_pid"
expect_end "after SIGTERM at the depth's box"
expect_status "the 8-bit display" 1
expect_file "the file on an 8-bit display" unwritten

for depth in 16 15; do
    step "a display of $depth-bit colour: the window opens"
    stop_session
    start_display "1280x1024x$depth"
    fresh_run_dir
    unwritten
    start
    wait_for 30 "no main window at $depth bits a pixel" main_window_shows
    said "colour depth" && fail "a $depth-bit display was refused"
    kill -TERM "$game_pid"
    expect_end "after SIGTERM at $depth bits"
    expect_status "the $depth-bit display" 0
    expect_file "the file at $depth bits" 300 200 9 8 7 6 5 "" 1 ""
done
echo "PASS"
