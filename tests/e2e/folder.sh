#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One game per folder, on bare X and under openbox: a second start where
# the game runs says so, ends with status 0, leaves the file alone and
# brings the running game's window forward, and no other program's window
# that claims the game's process, also where a new build replaced the
# game's program meanwhile; a game killed by SIGKILL leaves no lock behind;
# a start removes the new files that killed saves left, and nothing else.
# The lock is the game's own: a folder that can be entered but not read is
# locked, and one that takes no new file; a lock file that is a link or
# that others may open, or a holder that is not a game, is said on standard
# error and the game plays. The running game keeps its lock when the lock
# file is removed or replaced. A start in a PID namespace of its own, which
# the kernel does not tell the holder, counts it as the game. In two parts:
# "any-user", and "root" for a neighbour, another user who can read the
# player's folder or write a shared one, who takes or plants what they can,
# and for a PID namespace (skipped for anyone else).
# Usage: folder.sh <vornels binary> <assets folder> <hold_lock> <part>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") hold_lock=$(realpath "$3") part=$4
. "$(dirname "$0")/lib.sh"
parts any-user "root:a neighbour: another user beside the player's folder; a PID namespace of its own"
start_display

file=$work/run/VORNEL.TXT lock=$work/run/.vornels.lock
busy="the game is already running in this folder"
unlocked="vornels: playing without the folder's lock, so a second game here would go unnoticed: "
not_a_game=", which is not this program of yours running in this folder"

# The holders and windows of other programs that a row starts, ended with the test.
holder_pid="" impostor_pid=""
trap 'stop "$holder_pid" "$impostor_pid"; cleanup' EXIT

# active WINDOW: whether the window manager calls that window the active one.
active() {
    local now
    now=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p')
    [ "$((now))" = "$(($1))" ] || { echo "the active window is $now"; return 1; }
}
# second_start [COMMAND...]: the program started again in the run folder
# (by COMMAND, as it is when none), beside the first; its pid in second_pid.
second_start() {
    (cd "$work/run" && exec "$@" "$game") >"$work/second.log" 2>&1 &
    second_pid=$!
}
second_gone() { ! running "$second_pid"; }
# expect_second_refused WHAT: the second start's box, OK pressed, its end
# with status 0 and its line on standard error; the first game untouched.
expect_second_refused() {
    wait_for 30 "$1: no box from the second start" box_open
    # The box takes the keyboard, through the window manager when there is one.
    if [ -n "$wm_pid" ]; then
        xdotool windowactivate --sync "$box" key Return
    else
        xdotool windowfocus --sync "$box" key Return
    fi
    wait_for 30 "$1: the second start did not end" second_gone
    local status=0
    wait "$second_pid" || status=$?
    [ "$status" = 0 ] || fail "$1: the second start's exit status is $status"
    # A line of its own, as every message of the program: "vornels: " first
    # and no full stop last.
    local line
    line=$(grep -F "$busy" "$work/second.log" | head -n1)
    [[ "$line" == "vornels: $busy"* && "$line" != *. ]] || fail "$1: the second start said $(cat "$work/second.log")"
    kill -0 "$game_pid" 2>/dev/null || fail "$1: the first game ended"
}
# viewable WINDOW: whether it is mapped (not minimised), and shows.
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
# listing: the run folder's names and contents.
listing() { (cd "$work/run" && ls -A && cat -- * 2>/dev/null | md5sum); }

# focused WINDOW: whether the X server gives that window the keyboard.
focused() {
    local now
    now=$(xdotool getwindowfocus)
    [ "$((now))" = "$(($1))" ] || { echo "the keyboard is window $now's"; return 1; }
}

# holds_lock PID FILE: whether the kernel lists a POSIX write lock of that
# process on that file.
holds_lock() {
    awk -v pid="$1" -v inode="$(stat -c %i "$2")" \
        '$2 == "POSIX" && $4 == "WRITE" && $5 == pid && $6 ~ (":" inode "$") { found = 1 } END { exit !found }' \
        /proc/locks
}
# expect_locked WHAT: the game plays holding its lock, and says nothing of it.
expect_locked() {
    holds_lock "$game_pid" "$lock" || fail "$1: the game holds no lock on $lock"
    ! said "$unlocked" || fail "$1: the game said it has no lock"
}
# expect_unlocked WHAT WHY: the game plays, and says on standard error that
# it has no lock, and why.
expect_unlocked() {
    grep -qxF -- "$unlocked$2" "$work/game.log" || fail "$1: the game did not say \"$unlocked$2\""
    main_window_shows || fail "$1: the game's window does not show"
}
# end_game WHAT: SIGTERM, and the game's own end with status 0.
end_game() {
    kill -TERM "$game_pid"
    expect_end "$1, after SIGTERM"
    [ "$end_status" = 0 ] || fail "$1: the game's exit status is $end_status"
}
# hold [COMMAND...] read|write FILE: a lock of the hold_lock program on the
# file, run by COMMAND (setpriv, as another user); its process in
# holder_pid, and what it said in holder_said.
hold() {
    # Emptied first: the background job's own redirection may come after
    # the first look, which would read the last holder's answer.
    : >"$work/holder.log"
    "${@:1:$#-2}" "$hold_lock" "${@: -2}" >"$work/holder.log" 2>&1 &
    holder_pid=$!
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    holder_answered() { [ -s "$work/holder.log" ]; }
    wait_for 20 "hold_lock said nothing" holder_answered
    holder_said=$(cat "$work/holder.log")
}
release() {
    stop "$holder_pid"
    holder_pid=""
}
# looks PATH: what is at that name, for telling that nothing changed it.
looks() { stat -c '%F %a %u %s %N' -- "$1" 2>/dev/null || echo nothing; }
# saved_bytes WHAT: the file as the game saves it, from unsaved bytes that
# `unsaved` writes (the first place of the window, on bare X).
unsaved() { printf '300\n200\n9\n8\n7\n6\n5\n4\n1\n' >"$file"; }
expect_saved() {
    crlf 300 200 9 8 7 6 5 "" 1 "" | cmp -s - "$file" ||
        fail "$1: the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
}

# play_beside_planted WHAT WHY: with something planted at the lock file's
# name, the game plays and says why it has no lock; the thing and
# $work/precious, which a link may name, stay as they were.
play_beside_planted() {
    local before
    before=$(looks "$lock")
    launch
    wait_for_play
    expect_unlocked "$1" "$2"
    end_game "$1"
    [ "$(looks "$lock")" = "$before" ] || fail "$1: the lock file is now $(looks "$lock")"
    [ "$(cat "$work/precious")" = precious ] || fail "$1: the file behind the link changed"
}

# impostor_start: a window of another program (xmessage), made before the
# game's, so that it comes first among the windows; its id in `impostor`.
impostor_start() {
    xmessage -name impostor -title impostor "not the game" >/dev/null 2>&1 &
    impostor_pid=$!
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    impostor_shows() {
        impostor=$(xdotool search --onlyvisible --name '^impostor$' 2>/dev/null | head -n1) || true
        [ -n "$impostor" ]
    }
    wait_for 30 "the impostor's window did not show" impostor_shows
}
# impostor_claims MACHINE: the impostor's window says it is of the game's
# process (_NET_WM_PID), as any X client may, with that WM_CLIENT_MACHINE
# (none when empty).
impostor_claims() {
    xprop -id "$impostor" -f _NET_WM_PID 32c -set _NET_WM_PID "$game_pid"
    if [ -z "$1" ]; then
        xprop -id "$impostor" -remove WM_CLIENT_MACHINE
    else
        xprop -id "$impostor" -f WM_CLIENT_MACHINE 8s -set WM_CLIENT_MACHINE "$1"
    fi
}
# lowest: the bottom window of the screen's stack (xwininfo lists the top first).
lowest() { echo $(($(xwininfo -root -children | awk '$1 ~ /^0x/ { w = $1 } END { print w }'))); }
# The machines an impostor claims: none, another; and this one's own where
# the X server tells each window's process (X-Resource) and the game asks it.
claimed_machines=("" elsewhere.invalid)
if [[ "$(ldd "$game")" == *libxcb-res* ]] && [[ "$(xdpyinfo)" == *X-Resource* ]]; then
    claimed_machines+=("$(uname -n)")
fi

part_any_user() {
    step "without a window manager a second start gives the first game's window the keyboard"
    impostor_start
    start_game
    first=$window
    [ "$(lowest)" = "$((impostor))" ] || fail "the impostor's window is not the lowest"
    expect_locked "the first game"
    second_start
    expect_second_refused "the second start without a window manager"
    wait_for 20 "the first game's window does not have the keyboard" focused "$first"
    for machine in "${claimed_machines[@]}"; do
        step "without a window manager, another program's window with the game's process and machine '${machine:-none}' is passed over"
        impostor_claims "$machine"
        xdotool windowfocus --sync "$impostor"
        second_start
        expect_second_refused "the second start beside the impostor of machine '${machine:-none}'"
        wait_for 20 "machine '${machine:-none}': the first game's window does not have the keyboard" focused "$first"
        # Raised, it would have gone up among the game's windows, and left
        # the game's first for the next look.
        [ "$(lowest)" = "$((impostor))" ] || fail "machine '${machine:-none}': the impostor's window was raised"
    done
    end_game "the first game"
    stop "$impostor_pid"
    impostor_pid=""

    start_window_manager
    step "a second start: its box and message, status 0, the file untouched, the first game brought forward"
    impostor_start
    start_game
    first=$window
    xdotool windowminimize "$first"
    # shellcheck disable=SC2016 # expanded by eval
    wait_for 20 "the first game's window is still active" eval '! active "$first"'
    listing >"$work/before"
    second_start
    # Forward before the box, for the player to see what runs, and after it.
    wait_for 30 "the second start: no box" box_open
    wait_for 20 "the first game's window was not brought forward before the box" viewable "$first"
    expect_second_refused "the second start"
    wait_for 20 "the first game's window was not brought forward" active "$first"
    listing | cmp -s - "$work/before" || fail "the second start changed the run folder"
    for machine in "${claimed_machines[@]}"; do
        step "under openbox, another program's window with the game's process and machine '${machine:-none}' is passed over"
        impostor_claims "$machine"
        xdotool windowminimize "$first"
        xdotool windowactivate --sync "$impostor"
        wait_for 20 "the impostor's window is not active" active "$impostor"
        second_start
        expect_second_refused "the second start beside the impostor of machine '${machine:-none}'"
        wait_for 20 "machine '${machine:-none}': the first game's window was not brought forward" active "$first"
    done
    end_game "the first game"
    stop "$impostor_pid"
    impostor_pid=""

    # The lock file removed, or a copy renamed over it, under the running
    # game: it locks the new file there, says nothing, and a second start
    # is refused as ever.
    for change in removed replaced; do
        step "the lock file $change under a running game: the game locks it again, and a second start is refused"
        start_game
        expect_locked "the game before its lock file is $change"
        was=$(stat -c %i "$lock")
        if [ "$change" = removed ]; then
            rm "$lock"
        else
            cp "$lock" "$work/run/copy" && mv "$work/run/copy" "$lock"
        fi
        # shellcheck disable=SC2317,SC2329 # run by wait_for
        locked_anew() { [ -f "$lock" ] && [ "$(stat -c %i "$lock")" != "$was" ] && holds_lock "$game_pid" "$lock"; }
        wait_for 20 "the game did not lock the $change lock file" locked_anew
        [ "$(stat -c '%a %u' "$lock")" = "600 $(id -u)" ] || fail "the new lock file is $(stat -c '%a %u' "$lock")"
        second_start
        expect_second_refused "the second start after the lock file was $change"
        ! said "lock" || fail "the game spoke of its lock: $(cat "$work/game.log")"
        end_game "the game whose lock file was $change"
    done

    step "a game killed by SIGKILL leaves no lock: the next start runs"
    launch
    wait_for_play
    kill -KILL "$game_pid"
    expect_end "after SIGKILL"
    launch
    wait_for_play
    said "$busy" && fail "the start after a killed game was refused"
    expect_locked "the start after a killed game"
    end_game "the start after a killed game"

    step "the game's program replaced by a new build while it runs: a second start is still refused"
    mkdir -p "$work/bin"
    cp "$game" "$work/bin/vornels"
    launch "$work/bin/vornels"
    wait_for_play
    cp "$game" "$work/bin/vornels.new" && mv -f "$work/bin/vornels.new" "$work/bin/vornels"
    [[ "$(readlink "/proc/$game_pid/exe")" == *" (deleted)" ]] ||
        fail "the running game's program is $(readlink "/proc/$game_pid/exe"), not a replaced one"
    game=$work/bin/vornels second_start
    expect_second_refused "the second start after the program was replaced"
    end_game "the game whose program was replaced"

    step "the new files of killed saves go at the next start, and only they; the lock file stays"
    fresh_run_dir
    echo precious >"$work/precious"
    leftovers=(.VORNEL.TXT.saving~a1B2c3d4e5F6 .VORNEL.TXT.saving~ZZZZZZZZZZZZ)
    files=(.VORNEL.TXT.backup .VORNEL.TXT.saving~a1B2c3d4e5F .VORNEL.TXT.saving~a1B2c3d4e5F67 .VORNEL.TXT.saving~a1-2c3d4e5F6)
    kept=("${files[@]}" .VORNEL.TXT.saving~folder123456 .VORNEL.TXT.saving~linked123456)
    for name in "${leftovers[@]}" "${files[@]}"; do
        printf '300\r\n' >"$work/run/$name"
    done
    mkdir "$work/run/.VORNEL.TXT.saving~folder123456"
    ln -s "$work/precious" "$work/run/.VORNEL.TXT.saving~linked123456"
    launch
    wait_for_play
    for name in "${leftovers[@]}"; do
        [ ! -e "$work/run/$name" ] || fail "the leftover $name is still there"
    done
    for name in "${kept[@]}"; do
        [ -e "$work/run/$name" ] || fail "$name was removed"
    done
    [ "$(cat "$work/precious")" = precious ] || fail "the file behind a link was touched"
    expect_locked "the start that removed the leftovers"
    end_game "the start that removed the leftovers"

    chmod 755 "$work" # the unprivileged player must reach the run folder
    step "a folder that takes no new file is locked by its file: a second start there is refused"
    fresh_run_dir
    chmod 666 "$file"
    chmod 555 "$work/run"
    launch "${as_player[@]}" "$game"
    wait_for_play
    [ ! -e "$lock" ] || fail "a lock file was made in a folder that takes no new file"
    listing >"$work/before"
    second_start "${as_player[@]}"
    expect_second_refused "the second start in a folder that takes no new file"
    listing | cmp -s - "$work/before" || fail "the second start changed the run folder"
    end_game "the game in a folder that takes no new file"

    step "a folder that takes no new file, its file read-locked by another program: named, and the game plays"
    hold "${as_player[@]}" read "$file"
    [ "$holder_said" = locked ] || fail "hold_lock could not read-lock the file: $holder_said"
    launch "${as_player[@]}" "$game"
    wait_for_play
    expect_unlocked "the start beside the reader" \
        "$file is locked by process $holder_pid (hold_lock) of the user $(id -un "$(stat -c %u /proc/"$holder_pid")")$not_a_game"
    end_game "the game beside the reader"
    release

    step "a folder that can be entered but not read is locked: a second start there is refused"
    fresh_run_dir
    [ "$(id -u)" != 0 ] || chown -R 65534:65534 "$work/run" # the player's own folder
    unsaved
    chmod 300 "$work/run"
    launch "${as_player[@]}" "$game"
    wait_for_play
    expect_locked "the game in a folder that can be entered but not read"
    [ "$(stat -c '%a %u' "$lock")" = "600 $(stat -c %u "$work/run")" ] ||
        fail "the lock file is $(stat -c '%a %u' "$lock")"
    second_start "${as_player[@]}"
    expect_second_refused "the second start in a folder that can be entered but not read"
    kill -TERM "$game_pid"
    expect_end "the game in a folder that can be entered but not read, after SIGTERM"
    [ "$end_status" = 0 ] || fail "the game in a folder that can be entered but not read ended with $end_status"
    chmod 700 "$work/run"
    # Saved: the table as it was, in the lines the game writes, wherever
    # the window manager put the window.
    { [ "$(tr -d '\r' <"$file" | sed -n 3,9p | tr '\n' ' ')" = "9 8 7 6 5  1 " ] && [ "$(grep -c $'\r$' "$file")" = 10 ]; } ||
        fail "the game in a folder that can be entered but not read did not save: $(od -An -c "$file" | tr -s ' ' | head -c 200)"

    step "a holder of the lock file that is not the game: named, and the game plays"
    fresh_run_dir
    install -m 600 /dev/null "$lock"
    hold write "$lock"
    [ "$holder_said" = locked ] || fail "hold_lock could not lock the lock file: $holder_said"
    launch
    wait_for_play
    expect_unlocked "the start beside hold_lock" \
        "$lock is held by process $holder_pid (hold_lock) of the user $(id -un)$not_a_game"
    end_game "the game beside hold_lock"
    release

    # What is at the lock file's name: what the row is, how it is made, why
    # it is not locked. The game plays and says why; the thing stays as it was.
    while IFS='|' read -r what kind why; do
        step "a lock file that is $what: no lock, said, and the game plays"
        fresh_run_dir
        echo precious >"$work/precious"
        case "$kind" in
        link) ln -s "$work/precious" "$lock" ;;
        dangling) ln -s "$work/nothing" "$lock" ;;
        0644) install -m 644 /dev/null "$lock" ;;
        fifo) mkfifo -m 600 "$lock" ;;
        esac
        play_beside_planted "$what" "${why//LOCK/$lock}"
        [ ! -e "$work/nothing" ] || fail "$what: a file was made behind the link"
    done <<'ROWS'
a link to a file of the player's|link|LOCK is a link
a link to nothing|dangling|LOCK is a link
a file that others may read|0644|others than its owner may open LOCK (its mode is 0644)
a named pipe|fifo|LOCK is not a plain file
ROWS
}

# A neighbour: another user, who can read the player's folder (the player
# is root here) or write a shared one.
as_neighbour=("${as_nobody[@]}")
part_root() {
    chmod 755 "$work" # the neighbour must reach the run folder
    step "a neighbour who can read the folder takes what locks they can: the game plays, locked"
    fresh_run_dir
    unsaved
    # The folder's flock, which the game once took: kept by the shell that
    # became sleep.
    # shellcheck disable=SC2016 # expanded by that shell
    "${as_neighbour[@]}" bash -c 'exec 9<"$1" && flock -n 9 && echo locked && exec sleep infinity' _ "$work/run" \
        >"$work/holder.log" 2>&1 &
    holder_pid=$!
    # shellcheck disable=SC2317,SC2329 # run by wait_for
    holder_answered() { [ -s "$work/holder.log" ]; }
    wait_for 20 "the neighbour's flock said nothing" holder_answered
    [ "$(cat "$work/holder.log")" = locked ] || fail "the neighbour could not flock the folder: $(cat "$work/holder.log")"
    # The lock file before the game makes it, and after.
    for when in before after; do
        "${as_neighbour[@]}" flock -n "$lock" true 2>"$work/flock.log" && fail "the neighbour flocked the lock file ($when)"
        grep -q "Permission denied" "$work/flock.log" || fail "the neighbour's flock ($when): $(cat "$work/flock.log")"
        if [ "$when" = before ]; then
            [ ! -e "$lock" ] || fail "the neighbour's flock made the lock file"
            launch
            wait_for_play
            expect_locked "the start beside the neighbour's flock on the folder"
            [ "$(stat -c '%a %u' "$lock")" = "600 0" ] || fail "the lock file is $(stat -c '%a %u' "$lock")"
        fi
    done
    for mode in read write; do
        "${as_neighbour[@]}" "$hold_lock" "$mode" "$lock" >"$work/neighbour.log" 2>&1 &&
            fail "the neighbour took a $mode lock on the lock file"
        [ "$(cat "$work/neighbour.log")" = "refused: Permission denied" ] ||
            fail "the neighbour's $mode lock: $(cat "$work/neighbour.log")"
    done
    second_start
    expect_second_refused "the player's second start beside the neighbour"
    end_game "the game beside the neighbour"
    expect_saved "the game beside the neighbour"
    release

    step "a second start in a PID namespace of its own, which cannot see the game: refused, its window said out of reach"
    start_game
    listing >"$work/before"
    second_start unshare --pid --fork --mount-proc
    expect_second_refused "the second start in a PID namespace of its own"
    grep -qF "$busy, in another PID namespace: its window cannot be brought forward" "$work/second.log" ||
        fail "the second start did not say that the window cannot be brought forward: $(cat "$work/second.log")"
    listing | cmp -s - "$work/before" || fail "the second start changed the run folder"
    end_game "the game beside the start in a PID namespace of its own"

    # A shared folder that anyone may write (mode 1777, as /tmp), where the
    # neighbour plants the lock file before the player's first start.
    while IFS='|' read -r what kind why; do
        step "in a shared folder, the neighbour's lock file that is $what: no lock, said, and the game plays"
        fresh_run_dir
        unsaved
        chmod 1777 "$work/run"
        echo precious >"$work/precious"
        case "$kind" in
        held)
            "${as_neighbour[@]}" install -m 600 /dev/null "$lock"
            hold "${as_neighbour[@]}" write "$lock"
            [ "$holder_said" = locked ] || fail "the neighbour could not lock their file: $holder_said"
            ;;
        open) "${as_neighbour[@]}" install -m 666 /dev/null "$lock" ;;
        link) "${as_neighbour[@]}" ln -s "$work/precious" "$lock" ;;
        esac
        play_beside_planted "$what" "${why//LOCK/$lock}"
        expect_saved "$what"
        release
    done <<'ROWS'
theirs, and locked|held|LOCK belongs to the user nobody
theirs, and open to anyone|open|LOCK belongs to the user nobody
a link to the player's file|link|LOCK is a link
ROWS
}

run_part
