#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# uninstall.sh <cmake> <source>: the uninstall's script (dist/uninstall.cmake,
# the target uninstall) against records of installs made up here. It
# removes the files written down and the folders the installs made, a
# folder only once it is empty, deepest first; it keeps a made folder that
# holds a file no install put there (the player's folder) and any folder
# not written down; a file already gone is no error. A file it cannot remove fails the uninstall, named, and stays in
# the record with its folders, for a later uninstall to remove.
set -eu
cmake=$1 source=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# The script as a copy of the test's own, which nobody reaches wherever the
# source lives (a clone in root's home, say).
cp "$source/dist/uninstall.cmake" "$work/uninstall.cmake"
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$work/log" ] || sed 's/^/  uninstall: /' "$work/log" >&2
    exit 1
}
# uninstall [COMMAND...]: the script on $work/record, run by COMMAND; its status in $status.
uninstall() {
    status=0
    env -u VORNELS_INSTALL_RECORD "$@" "$cmake" -DRECORD_DEFAULT="$work/record" -P "$work/uninstall.cmake" \
        >"$work/log" 2>&1 || status=$?
}
# What is left under the prefix, one sorted line.
left() { (cd "$work/p" && find . -mindepth 1 | sort | paste -sd' '); }

p=$work/p
mkdir -p "$p/share/games/vornels" "$p/share/vornels" "$p/bin" "$p/empty"
for f in share/games/vornels/VORNEL.TXT share/games/vornels/stro0.bmp bin/vornels; do echo installed >"$p/$f"; done
echo "the player's scores" >"$p/share/vornels/VORNEL.TXT"
cat >"$work/record" <<RECORD
file $p/share/games/vornels/VORNEL.TXT
file $p/share/games/vornels/stro0.bmp
file $p/bin/vornels
file $p/share/games/vornels/stro1.bmp
folder $p/share/games
folder $p/bin
folder $p/share/games/vornels
folder $p/share
folder $p/gone
file $p/bin/vornels
RECORD
uninstall
[ "$status" = 0 ] || fail "status $status"
[ "$(left)" = "./empty ./share ./share/vornels ./share/vornels/VORNEL.TXT" ] || fail "left: $(left)"
[ "$(cat "$p/share/vornels/VORNEL.TXT")" = "the player's scores" ] || fail "the player's file changed"
[ ! -e "$work/record" ] || fail "the record is left: $(cat "$work/record")"
grep -q "Keeping $p/share/" "$work/log" || fail "the folder kept is not named"

# A file that cannot be removed: its folder is root's, or read-only for
# anyone else; the uninstall is then run by nobody, who may write the record.
mkdir -p "$p/locked"
echo installed >"$p/locked/file"
printf 'file %s\nfolder %s\nfile %s\nfolder %s\n' "$p/locked/file" "$p/locked" "$p/bin/vornels" "$p/bin" >"$work/record"
mkdir -p "$p/bin" && echo installed >"$p/bin/vornels"
runner=""
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$p" "$work/record"
    chown -R 65534:65534 "$p/bin"
    chmod 755 "$work"
    runner="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
    chmod 555 "$p/locked"
fi
# shellcheck disable=SC2086 # the runner's words
uninstall $runner
[ "$status" != 0 ] || fail "the uninstall succeeded with a file left"
grep -qF "$p/locked/file" "$work/log" || fail "the file left is not named"
if [ ! -e "$p/locked/file" ] || [ -e "$p/bin" ]; then fail "left: $(left)"; fi
[ "$(sort "$work/record" | paste -sd' ')" = "file $p/locked/file folder $p/locked" ] ||
    fail "the record holds: $(cat "$work/record")"
chmod 755 "$p/locked"
[ "$(id -u)" != 0 ] || chown -R 65534:65534 "$p/locked"
# shellcheck disable=SC2086 # the runner's words
uninstall $runner
[ "$status" = 0 ] || fail "the second uninstall: status $status"
[ ! -e "$p/locked" ] || fail "left: $(left)"
# Root's folder, where nobody cannot remove the record: emptied.
[ ! -s "$work/record" ] || fail "the record still holds: $(cat "$work/record")"
rm -f "$work/record"

# No record: nothing to do, and said.
uninstall
[ "$status" = 0 ] || fail "without a record: status $status"
grep -q "Nothing to uninstall" "$work/log" || fail "without a record: not said"
echo PASS
