#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program with files that are not what they seem: a picture that
# is a pipe, an endless device or a folder is refused with its box, and
# the window opens all the same; and the save fits the folder it lands in:
# a shared folder that takes no new file, a run as root in a player's
# folder, and a link to a device node swapped in during the run. In two
# parts: "any-user", and "root" for the rows that only root can set up
# (skipped for anyone else).
# Usage: files.sh <vornels binary> <assets folder> <part>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") part=$3
. "$(dirname "$0")/lib.sh"
case "$part" in
any-user) ;;
root) needs_root "the run folder of another user, a device node of our own" ;;
*) fail "no part '$part'" ;;
esac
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
}

# The rows that need root.
part_root() {
    step "a run as root in a player's folder: the file stays the player's"
    fresh_run_dir
    unwritten
    chown -R 65534:65534 "$work/run"
    chmod 640 "$file"
    launch
    wait_for_play
    end
    [ "$end_status" = 0 ] || fail "exit status $end_status in the player's folder"
    expect_new_file "the player's file"
    [ "$(owner "$file")" = "65534:65534 640" ] || fail "the player's file is now $(owner "$file")"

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
}

case "$part" in
any-user) part_any_user ;;
root) part_root ;;
esac
echo "PASS"
