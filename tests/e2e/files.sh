#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program with files that are not what they seem: a picture that
# is a pipe, an endless device or a folder is refused with its box, and
# the window opens all the same; and the save fits the folder it lands in:
# a shared folder that takes no new file, a run as root in a player's
# folder, a link to a device node swapped in during the run, and a
# file-size limit; and a link is followed only as the kernel's
# protected-symlinks rule trusts it, so that a link planted by another user
# can neither feed the table nor aim the save at a file not the planter's,
# and by a player only if it is their own, since their save would take the
# file from its owner. A save that cannot be made (a read-only file, a
# read-only mount, another user's file in a sticky folder) is said at the
# start and refused at the end with its box, the file left as it was; in a
# group's shared folder each member's save keeps the file the group's. In
# two parts: "any-user", and "root" for the rows that only root can set up
# (skipped for anyone else), which runs in a mount namespace of its own
# where it can, for a read-only mount that vanishes with it.
# Usage: files.sh <vornels binary> <assets folder> <part>
set -euo pipefail

if [ "$3" = root ] && [ "$(id -u)" = 0 ] && [ -z "${E2E_OWN_MOUNTS:-}" ] && unshare --mount true 2>/dev/null; then
    E2E_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
game=$(realpath "$1") assets=$(realpath "$2") part=$3
. "$(dirname "$0")/lib.sh"
parts any-user "root:the run folder of another user, a device node of our own, links of another user"
start_display
chmod 755 "$work" # the unprivileged player must reach the run folder

file=$work/run/VORNEL.TXT
# end: SIGTERM, and the program's own end.
end() {
    kill -TERM "$game_pid"
    expect_end "after SIGTERM"
}
expect_new_file() { # what
    crlf 300 200 9 8 7 6 5 "" 1 "" | cmp -s - "$file" ||
        fail "$1: the file holds $(od -An -c "$file" | tr -s ' ' | head -c 200)"
}
unwritten() { printf '300\n200\n9\n8\n7\n6\n5\n4\n1\n' >"$file"; }
owner() { stat -c '%u:%g %a' "$1"; }
# unsavable WHAT WHY: the start says that the save cannot be made, and why.
unsavable() {
    said "vornels: the best scores cannot be saved when the game ends: cannot write the file \"VORNEL.TXT\": $2" ||
        fail "$1: the start did not say that the save cannot be made"
}
# end_refused WHAT: Esc ends the program (START holds the focus), the failed
# save's box shows, SIGTERM closes it; the exit status of a failed save.
end_refused() {
    xdotool key Escape
    wait_for 30 "$1: no box for the failed save" box_open
    kill -TERM "$game_pid"
    expect_end "$1"
    ((end_status != 0 && end_status < 128)) || fail "$1: exit status $end_status"
}

# The rows anyone can run: pictures that are not files, a shared folder.
part_any_user() {
    for kind in fifo zero folder; do
        step "stro0.bmp as a $kind: refused with its box, and the window opens"
        fresh_run_dir
        rm "$work/run/stro0.bmp"
        case $kind in
        fifo) mkfifo "$work/run/stro0.bmp" ;;
        zero) ln -s /dev/zero "$work/run/stro0.bmp" ;;
        folder) mkdir "$work/run/stro0.bmp" ;;
        esac
        launch
        wait_for 30 "no box for the refused picture" box_open
        said 'Cannot open the picture file "stro0.bmp": it is not a regular file' ||
            fail "the refusal's reason is not on standard error"
        end
        [ "$end_status" = 0 ] || fail "exit status $end_status with stro0.bmp as a $kind"
    done

    step "a shared folder that takes no new file, its VORNEL.TXT writable: saved in place"
    fresh_run_dir
    unwritten
    chmod 666 "$file"
    chmod 555 "$work/run"
    was=$(owner "$file")
    launch "${as_player[@]}" "$game"
    wait_for_play
    end
    [ "$end_status" = 0 ] || fail "exit status $end_status in the shared folder"
    said "Cannot" && fail "an error in the shared folder"
    expect_new_file "the shared folder's file"
    [ "$(owner "$file")" = "$was" ] || fail "the shared file is now $(owner "$file"), not $was"

    step "the same folder, its VORNEL.TXT a hard link of a file elsewhere: refused, neither name written"
    fresh_run_dir
    unwritten
    chmod 666 "$file"
    ln "$file" "$work/other-name"
    cp "$file" "$work/before.txt"
    chmod 555 "$work/run"
    launch "${as_player[@]}" "$game"
    wait_for_play
    end
    [ "$end_status" -ne 0 ] || fail "exit status 0 after a refused save"
    said "it has other names (hard links)" || fail "the refusal's reason is not on standard error"
    cmp -s "$work/other-name" "$work/before.txt" || fail "the file's other name was written"
    rm "$work/other-name"

    step "the player's VORNEL.TXT made read-only: said at the start, refused with its box at the end, left as it was"
    fresh_run_dir
    unwritten
    chmod 444 "$file"
    [ "$(id -u)" != 0 ] || chown -R 65534:65534 "$work/run" # the player's own folder and file
    cp "$file" "$work/before.txt"
    was="$(stat -c %i "$file") $(owner "$file")"
    launch "${as_player[@]}" "$game"
    wait_for_play
    unsavable "the read-only file" "Permission denied"
    end_refused "the read-only file"
    said 'Cannot write the file "VORNEL.TXT": Permission denied' || fail "the refusal's reason is not on standard error"
    cmp -s "$file" "$work/before.txt" || fail "the read-only file was written"
    [ "$(stat -c %i "$file") $(owner "$file")" = "$was" ] || fail "the read-only file is now $(owner "$file")"
    [ -z "$(find "$work/run" -name '.VORNEL.TXT.*')" ] || fail "a new file was left: $(ls -A "$work/run")"

    step "a file-size limit: the save fails with its box and reason, the old file whole, no new file left"
    fresh_run_dir
    unwritten
    cp "$file" "$work/before.txt"
    # Its output through a pipe: the limit holds for every file the program writes, a log as well.
    # shellcheck disable=SC2016 # expanded by that shell
    launch bash -c 'exec prlimit --fsize=0 "$0" > >(cat) 2>&1' "$game"
    wait_for_play
    xdotool key Escape # START holds the focus: the program ends
    wait_for 30 "no box for the failed save" box_open
    kill -TERM "$game_pid"
    expect_end "under a file-size limit"
    { [ "$end_status" -ne 0 ] && [ "$end_status" -lt 128 ]; } || fail "exit status $end_status under a file-size limit"
    said 'Cannot write the file "VORNEL.TXT": File too large' ||
        fail "the failed save's reason is not on standard error"
    cmp -s "$file" "$work/before.txt" || fail "the old file changed"
    [ -z "$(find "$work/run" -name '.VORNEL.TXT.*')" ] || fail "a new file was left: $(ls -A "$work/run")"
}

# Users of the rows that need root, their user and group numbers all
# different: two members of a group "games", and a third user.
first=1001 first_group=1011 second=1002 second_group=1012 games=1003
as_first=(setpriv --reuid="$first" --regid="$first_group" --groups="$games")
as_second=(setpriv --reuid="$second" --regid="$second_group" --groups="$games")

# The rows that need root.
part_root() {
    step "a run as root in a player's folder: the file stays the player's"
    fresh_run_dir
    unwritten
    chown -R "$first:$first_group" "$work/run"
    chmod 640 "$file"
    launch
    wait_for_play
    end
    [ "$end_status" = 0 ] || fail "exit status $end_status in the player's folder"
    expect_new_file "the player's file"
    [ "$(owner "$file")" = "$first:$first_group 640" ] || fail "the player's file is now $(owner "$file")"

    step "a group's shared folder without setgid: each member's save keeps the file the group's, and the other plays on"
    fresh_run_dir
    unwritten
    chown "$first:$games" "$work/run" "$file"
    chmod 775 "$work/run"
    chmod 660 "$file"
    for who in second first; do
        if [ "$who" = second ]; then launch "${as_second[@]}" "$game"; else launch "${as_first[@]}" "$game"; fi
        wait_for_play
        end
        [ "$end_status" = 0 ] || fail "the $who member's game: exit status $end_status"
        said "Cannot" && fail "the $who member's game: an error"
        expect_new_file "the $who member's save"
        want=$([ "$who" = second ] && echo "$second" || echo "$first")
        [ "$(owner "$file")" = "$want:$games 660" ] || fail "after the $who member's save the file is $(owner "$file")"
        unwritten
    done

    step "a sticky folder that anyone may write, beside another user's game: said at the start, refused at the end"
    fresh_run_dir
    chown "$first:$first_group" "$file"
    chmod 644 "$file"
    chmod 1777 "$work/run"
    launch setpriv --reuid="$first" --regid="$first_group" --clear-groups "$game"
    wait_for_play
    end
    [ "$end_status" = 0 ] || fail "the first user's game: exit status $end_status"
    unwritten
    cp "$file" "$work/before.txt"
    launch "${as_nobody[@]}" "$game"
    wait_for_play
    said "$work/run/.vornels.lock belongs to the user $first" || fail "the second user's start did not tell of the lock"
    unsavable "the other user's file" "Permission denied"
    end_refused "beside another user's game"
    said 'Cannot write the file "VORNEL.TXT": Permission denied' || fail "the refusal's reason is not on standard error"
    cmp -s "$file" "$work/before.txt" || fail "the other user's file was written"
    [ "$(owner "$file")" = "$first:$first_group 644" ] || fail "the other user's file is now $(owner "$file")"

    step "a read-only mount: said at the start, refused at the end, the file left as it was"
    if [ -z "${E2E_OWN_MOUNTS:-}" ]; then
        echo "   skipped: it needs a mount namespace of its own"
    else
        fresh_run_dir
        unwritten
        cp "$file" "$work/before.txt"
        mount --bind "$work/run" "$work/run"
        trap 'umount "$work/run" 2>/dev/null; cleanup' EXIT
        mount -o remount,bind,ro "$work/run"
        launch
        wait_for_play
        unsavable "the read-only mount" "Read-only file system"
        end_refused "on a read-only mount"
        umount "$work/run"
        trap cleanup EXIT
        cmp -s "$file" "$work/before.txt" || fail "the file on the read-only mount changed"
    fi

    step "a link to a device node swapped in during the run: refused, the node untouched"
    fresh_run_dir
    unwritten
    mknod "$work/node" c 1 3 # a node of our own, in the test's folder
    launch
    wait_for_play
    rm "$file" && ln -s "$work/node" "$file"
    end
    [ "$end_status" -ne 0 ] || fail "exit status 0 after a refused save"
    said 'link to something that is not a file' || fail "the refusal's reason is not on standard error"
    [ -c "$work/node" ] || fail "the device node was replaced"
    [ -L "$file" ] || fail "the link was replaced"

    # Links as a table: what the row is, who runs the game, the run folder's
    # mode and owner, the owners of the link and of the file it names (each
    # USER:GROUP), and
    # whether it is followed. A refused link is the read's box, and the file
    # behind it keeps its bytes and mode; either way the link stays.
    while IFS='|' read -r what runner mode folder_owner link_owner target_owner followed; do
        step "$what: $followed"
        fresh_run_dir
        rm "$file"
        # The file in a folder of its owner's, who may save there; with a
        # group's shared folder (2775), the group may too.
        target=$work/elsewhere/target target_mode=640
        [ "$mode" = 2775 ] && target_mode=660
        rm -rf "$work/elsewhere" && mkdir "$work/elsewhere"
        printf '300\n200\n9\n8\n7\n6\n5\n4\n1\n' >"$target"
        cp "$target" "$work/target.before"
        chmod "$target_mode" "$target"
        chown "$target_owner" "$target" "$work/elsewhere"
        [ "$mode" = 2775 ] && chmod 2775 "$work/elsewhere"
        ln -s "$target" "$file"
        chown -h "$link_owner" "$file"
        chown "$folder_owner" "$work/run"
        chmod "$mode" "$work/run"
        case $runner in
        player) launch setpriv --reuid="$first" --regid="$first_group" --clear-groups "$game" ;;
        member) launch setpriv --reuid="$second" --regid="$first_group" --clear-groups "$game" ;; # of the player's group
        *) launch ;;
        esac
        if [ "$followed" = followed ]; then
            wait_for_play
            end
            [ "$end_status" = 0 ] || fail "$what: exit status $end_status"
            crlf 300 200 9 8 7 6 5 "" 1 "" | cmp -s - "$target" || fail "$what: the file behind it was not saved"
        else
            wait_for 30 "$what: no box for the refused link" box_open
            said "Cannot open the file \"VORNEL.TXT\": it is another user's link" ||
                fail "$what: the refusal's reason is not on standard error"
            end
            [ "$end_status" = 0 ] || fail "$what: exit status $end_status"
            cmp -s "$target" "$work/target.before" || fail "$what: the file behind the link changed"
        fi
        [ -L "$file" ] || fail "$what: the link was replaced"
        [ "$(owner "$target")" = "$target_owner $target_mode" ] ||
            fail "$what: the file behind the link is now $(owner "$target")"
        [ -z "$(find "$work" -name '.target.*' -o -name '.VORNEL.TXT.*')" ] || fail "$what: a new file was left"
    done <<'ROWS'
another user's link to root's file, run as root|root|755|0:0|1001:1011|0:0|refused
the player's own link to their own file|player|755|1001:1011|1001:1011|1001:1011|followed
another user's link to their own file, run as root|root|755|0:0|1001:1011|1001:1011|followed
another user's link to their own file in a folder that anyone may write, run as root|root|1777|0:0|1001:1011|1001:1011|refused
the player's own link in a folder that anyone may write|player|1777|0:0|1001:1011|1001:1011|followed
another member's link to their own file in a group's shared folder, whose save would take it|member|2775|1001:1011|1001:1011|1001:1011|refused
ROWS
}

run_part
