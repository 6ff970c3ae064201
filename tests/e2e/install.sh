#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a player installs it: the README's `cmake --install BUILD
# --prefix ~/.local`, run by the player (by nobody when root runs this),
# with a fresh home and XDG_DATA_HOME unset; the files a desktop needs, the
# menu entry and the metainfo valid and translated; the command `vornels`
# started from the PATH under Xvfb, which runs the game in the player's own
# folder, keeps the player's settings file through later starts and
# installs, and takes newer pictures; and the README's uninstall, which
# takes away all the installs put, in every prefix, and keeps the scores.
# In two parts: "any-user", and "root" for the launcher run by root in a
# data folder of another user's (skipped for anyone else), which runs in a
# mount namespace of its own, where /etc may be covered by an overlay that
# vanishes with it.
# Usage: install.sh <vornels binary> <assets folder> <cmake> <build folder> <swap_names> <part>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") cmake=$3 build=$(realpath "$4") swap_names=$(realpath "$5") part=$6
if [ "$part" = root ] && [ "$(id -u)" = 0 ] && [ -z "${E2E_OWN_MOUNTS:-}" ] && unshare --mount true 2>/dev/null; then
    E2E_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
parts any-user "root:a data folder of another user's"
id=org.vornels.Vornels
export HOME=$work/home
unset XDG_DATA_HOME
prefix=$HOME/.local data=$HOME/.local/share/games/vornels player=$HOME/.local/share/vornels
source=$(realpath "$(dirname "$0")/../..")
chmod 755 "$work"
mkdir -p "$HOME" "$work/run"
[ "$(id -u)" != 0 ] || chown 65534:65534 "$HOME"
# This script's installs are written down in a record of its own, which
# its uninstall reads: the build folder's own is for whoever built it.
export VORNELS_INSTALL_RECORD=$work/install_record.txt
touch "$VORNELS_INSTALL_RECORD"
[ "$(id -u)" != 0 ] || chown 65534:65534 "$VORNELS_INSTALL_RECORD"

# install_for_player: the README's install for oneself, by the player. As
# root the player is nobody, who may not write the list of installed files
# that cmake leaves in the build folder, root's: that file is the player's
# while the command runs. (The root part installs as root, at the same time.)
manifest=$build/install_manifest.txt manifest_owner=""
give_back_manifest() { [ -z "$manifest_owner" ] || chown "$manifest_owner" "$manifest"; manifest_owner=""; }
trap 'give_back_manifest; cleanup' EXIT
install_for_player() {
    local status=0
    if [ "$part" = root ]; then
        "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
    elif [ "$(id -u)" = 0 ]; then
        touch "$manifest"
        manifest_owner=$(stat -c %u:%g "$manifest")
        chown 65534:65534 "$manifest"
        "${as_player[@]}" "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
        give_back_manifest
    else
        "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
    fi
    [ "$status" = 0 ] || fail "cmake --install failed: $(cat "$work/install.log")"
}

step "cmake --install puts the game under ~/.local, and nothing in the player's folder"
install_for_player
for file in bin/vornels libexec/vornels/vornels libexec/vornels/box.so share/games/vornels/stro0.bmp \
    share/games/vornels/stro1.bmp \
    share/games/vornels/VORNEL.TXT share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/symbolic/apps/$id-symbolic.svg \
    share/man/man6/vornels.6.gz share/doc/vornels/copyright; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ ! -e "$player" ] || fail "the install made the player's folder: $(ls -A "$player")"
# The package's own files, its command in games/ and lintian's overrides, stay out.
for file in games share/lintian; do
    [ ! -e "$prefix/$file" ] || fail "installed: $file"
done
[ -x "$prefix/bin/vornels" ] || fail "the command is not executable"
# The command loads no Qt of its own: its box, the one part that needs
# Qt, is a module that it loads only to show one, read and not run.
qt=$(readelf -d "$prefix/bin/vornels" | grep -i 'NEEDED.*libQt' || true)
[ -z "$qt" ] || fail "the command links Qt: $qt"
readelf -d "$prefix/libexec/vornels/box.so" | grep -q 'NEEDED.*libQt6Widgets' || fail "the box links no Qt Widgets"
[ "$(stat -c %a "$prefix/libexec/vornels/box.so")" = 644 ] ||
    fail "the box's mode is $(stat -c %a "$prefix/libexec/vornels/box.so")"
cmp -s "$prefix/libexec/vornels/vornels" "$game" || fail "the installed game is not the one built"
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$icon" ] || fail "no icon of $size px"
    [ "$("$probe" size "$icon")" = "${size}x$size" ] || fail "the $size px icon is not $size px"
done

step "the menu entry, the software centre's description and the manual page are valid"
entry=$prefix/share/applications/$id.desktop metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.log")"
[ ! -s "$work/desktop.log" ] || fail "desktop-file-validate warns: $(cat "$work/desktop.log")"
# The project has no homepage yet, and names none: AppStream 1.0 warns of
# that alone, and is told so by name; 0.16 (Debian 12) knows no such tag.
appstream=(appstreamcli validate --pedantic --no-net)
told=$("${appstream[@]}" --override=url-homepage-missing=info "$metainfo" 2>&1 || true)
[[ "$told" == *"'url-homepage-missing' is not recognized"* ]] || appstream+=(--override=url-homepage-missing=info)
"${appstream[@]}" "$metainfo" >"$work/appstream.log" 2>&1 || fail "${appstream[*]}: $(cat "$work/appstream.log")"
warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/vornels.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"
grep -qx "Exec=vornels" "$entry" || fail "the entry does not run vornels"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon"
grep -qx "StartupNotify=true" "$entry" || fail "the entry does not let the desktop follow the start"
! grep -q "https\?://" "$metainfo" || fail "the metainfo names an address: $(grep "https\?://" "$metainfo")"

step "the menu entry and the metainfo in every language, read back in French"
# key=value of the entry, or the text of an element of the metainfo, in a language.
entry_value() { sed -n "s/^$1=//p" "$entry"; }
in_language() { xmllint --xpath "string($1[@xml:lang='$2'])" "$metainfo"; }
while read -r language; do
    case "$language" in '' | '#'*) continue ;; esac
    for key in Name GenericName Comment Keywords; do
        [ -n "$(entry_value "$key\\[$language\\]")" ] || fail "the entry has no ${key}[$language]"
    done
    [ -n "$(in_language /component/summary "$language")" ] || fail "the metainfo has no summary in $language"
    paragraphs=$(xmllint --xpath "count(/component/description/p[not(@xml:lang)])" "$metainfo")
    translated=$(xmllint --xpath "count(/component/description/p[@xml:lang='$language'])" "$metainfo")
    if [ "$paragraphs" = 0 ] || [ "$translated" != "$paragraphs" ]; then
        fail "the description has $translated of its $paragraphs paragraphs in $language"
    fi
done <"$source/po/LINGUAS"
[ "$(entry_value 'GenericName\[fr\]')" = "Casse-tête de joyaux qui tombent" ] || fail "GenericName[fr]: $(entry_value 'GenericName\[fr\]')"
[ "$(entry_value 'Comment\[fr\]')" = "Alignez trois joyaux identiques et regardez-les disparaître" ] ||
    fail "Comment[fr]: $(entry_value 'Comment\[fr\]')"
[ "$(in_language /component/summary fr)" = "$(entry_value 'Comment\[fr\]')" ] ||
    fail "the French summary: $(in_language /component/summary fr)"
in_language /component/description/p fr | grep -q "^Un trio de joyaux tombe dans un puits large de six cases\." ||
    fail "the French description: $(in_language /component/description/p fr)"
[ "$(entry_value Comment)" = "Line up three equal jewels and watch them vanish" ] || fail "Comment: $(entry_value Comment)"

start_display
start_window_manager
export PATH=$prefix/bin:$PATH

# The lines of a settings file that hold the five best scores.
scores() { sed -n '3,7p' "$1" | tr -d '\r' | paste -sd' '; }

# run_launcher: `vornels` from the PATH; the game must run in the player's
# folder. Leaves it running.
run_launcher() {
    launch "${as_player[@]}" vornels
    [ "$(readlink "/proc/$game_pid/exe")" = "$prefix/libexec/vornels/vornels" ] ||
        fail "the running program is $(readlink "/proc/$game_pid/exe")"
    [ "$(readlink "/proc/$game_pid/cwd")" = "$player" ] || fail "the game runs in $(readlink "/proc/$game_pid/cwd")"
}

# end_with_esc: with no game running, Esc ends the program.
end_with_esc() {
    wait_for_play
    xdotool windowactivate --sync "$window" key Escape
    expect_end "after Esc"
}

# The rows that need root: what the launcher makes in another user's
# folder is that user's, and a link planted there is never written through.
part_root() {
    # The user, whose user and group numbers differ.
    local user=1001:1002
    step "run as root with another user's data folder: what the launcher and the game make is that user's"
    chmod 755 "$work"
    local other=$work/other made
    mkdir -p "$other"
    chown "$user" "$other"
    export XDG_DATA_HOME=$other/.local/share
    echo precious >"$work/precious"
    launch vornels
    wait_for_play
    made=$(cd "$other" && find . -printf '%U:%G %p\n' | sort | paste -sd' ')
    [ "$made" = "$(printf "$user %s\\n" . ./.local ./.local/share ./.local/share/vornels \
        ./.local/share/vornels/.vornels.lock ./.local/share/vornels/VORNEL.TXT ./.local/share/vornels/stro0.bmp \
        ./.local/share/vornels/stro1.bmp |
        sort | paste -sd' ')" ] || fail "the launcher made $made"
    end_with_esc
    [ "$(stat -c %u:%g "$XDG_DATA_HOME/vornels/VORNEL.TXT")" = "$user" ] ||
        fail "the saved file is $(stat -c %u:%g "$XDG_DATA_HOME/vornels/VORNEL.TXT")"

    step "run as root, a picture in the player's folder planted as a link: replaced, never written through"
    rm "$XDG_DATA_HOME/vornels/stro0.bmp"
    ln -s "$work/precious" "$XDG_DATA_HOME/vornels/stro0.bmp"
    chown -h "$user" "$XDG_DATA_HOME/vornels/stro0.bmp"
    launch vornels
    wait_for_play
    [ "$(cat "$work/precious")" = precious ] || fail "the file behind the planted link was written"
    [ ! -L "$XDG_DATA_HOME/vornels/stro0.bmp" ] || fail "the planted link is still there"
    cmp -s "$XDG_DATA_HOME/vornels/stro0.bmp" "$data/stro0.bmp" ||
        fail "stro0.bmp is not the installed one"
    [ "$(stat -c %u:%g "$XDG_DATA_HOME/vornels/stro0.bmp")" = "$user" ] ||
        fail "the new stro0.bmp is not the player's"
    end_with_esc

    step "run as root for a user whose ~/.local is root's: what the launcher makes is the user's, who then plays"
    local home=$work/user
    mkdir -p "$home/.local"
    chown "$user" "$home" # its .local stays root's, as an install with sudo leaves it
    launch env -u XDG_DATA_HOME HOME="$home" vornels
    wait_for_play
    made=$(cd "$home/.local" && find share -printf '%U:%G %p\n' | sort | paste -sd' ')
    [ "$made" = "$(printf "$user %s\\n" share share/vornels share/vornels/.vornels.lock share/vornels/VORNEL.TXT \
        share/vornels/stro0.bmp share/vornels/stro1.bmp | sort | paste -sd' ')" ] ||
        fail "the launcher made $made"
    end_with_esc
    launch env -u XDG_DATA_HOME HOME="$home" setpriv --reuid="${user%:*}" --regid="${user#*:}" --clear-groups vornels
    wait_for_play
    ! said "cannot" || fail "the user's own start refused"
    play_two_points
    xdotool key Escape # START holds the focus: the program ends
    expect_end "the user's own game, after Esc at game over"
    [ "$end_status" = 0 ] || fail "the user's own game: exit status $end_status"
    # The game of 2 points, below all five, fell out of the table into line 8: saved.
    [ "$(sed -n 8p "$home/.local/share/vornels/VORNEL.TXT" | tr -d '\r')" = 2 ] ||
        fail "the user's game was not saved: $(od -An -c "$home/.local/share/vornels/VORNEL.TXT" | tr -s ' ')"
    [ "$(stat -c %u:%g "$home/.local/share/vornels/VORNEL.TXT")" = "$user" ] ||
        fail "the user's saved file is $(stat -c %u:%g "$home/.local/share/vornels/VORNEL.TXT")"

    # Where the launcher must not write: /etc, seen through an overlay whose
    # upper folder, on a tmpfs of this namespace's own, holds whatever is
    # written there.
    if [ -z "${E2E_OWN_MOUNTS:-}" ]; then
        step "skipped: the rows against /etc need a mount namespace of their own"
        return
    fi
    mkdir "$work/etc"
    mount -t tmpfs tmpfs "$work/etc"
    mkdir "$work/etc/upper" "$work/etc/work"
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc/upper,workdir=$work/etc/work" /etc
    written_in_etc() { (cd "$work/etc/upper" && find . -mindepth 1 -printf '%u %p\n' | head -n 5); }
    local home=$work/linked status=0
    mkdir -p "$home/.local"
    ln -s /etc "$home/.local/share"
    chown -hR 65534:65534 "$home"

    step "run as root, the user's ~/.local/share a link to /etc: refused, nothing written in /etc"
    env -u DISPLAY -u XDG_DATA_HOME HOME="$home" timeout "$(scaled 10)" vornels >"$work/linked.log" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "exit status $status: $(cat "$work/linked.log")"
    grep -qF "$home/.local/share is another user's link to a folder that is not theirs" "$work/linked.log" ||
        fail "the refusal's reason is not on standard error: $(cat "$work/linked.log")"
    [ -z "$(written_in_etc)" ] || fail "the launcher wrote in /etc: $(written_in_etc)"

    step "run as root, while the user swaps their folder with a link to /etc: nothing written in /etc"
    rm "$home/.local/share"
    mkdir -p "$home/.local/share/vornels"
    ln -s /etc "$home/.local/share/decoy"
    chown -hR 65534:65534 "$home"
    "${as_nobody[@]}" "$swap_names" "$home/.local/share/vornels" "$home/.local/share/decoy" >"$work/swap.log" 2>&1 &
    local swapper=$! refusals=0
    wait_for 10 "the swaps did not begin: $(cat "$work/swap.log")" grep -q swapping "$work/swap.log"
    for _ in $(seq 200); do
        env -u DISPLAY -u XDG_DATA_HOME HOME="$home" timeout "$(scaled 10)" vornels >"$work/race.log" 2>&1 || true
        grep -qF "is another user's link" "$work/race.log" && refusals=$((refusals + 1))
    done
    stop "$swapper"
    echo "   $refusals of 200 starts refused the link"
    [ -z "$(written_in_etc)" ] || fail "the launcher wrote in /etc: $(written_in_etc)"
    umount /etc "$work/etc"
}
# The rows any user runs: the player's own install, its starts and its
# refusals.
part_any_user() {
    step "the first start makes the player's folder"
    [ ! -e "$player" ] || fail "the player's folder is there before the first start"
    run_launcher
    for file in VORNEL.TXT stro0.bmp stro1.bmp; do
        cmp -s "$player/$file" "$data/$file" || fail "$file is not the installed one"
    done
    [ "$(stat -c %U "$player/VORNEL.TXT")" = "$(stat -c %U "$HOME")" ] || fail "the player's file is not the player's"
    [ "$(xprop -id "$window" WM_CLASS)" = 'WM_CLASS(STRING) = "vornels", "vornels"' ] ||
        fail "the menu entry's StartupWMClass does not match $(xprop -id "$window" WM_CLASS)"
    shoot first
    end_with_esc
    [ -f "$player/VORNEL.TXT" ] || fail "the settings file is gone after the first run"
    [ "$(scores "$player/VORNEL.TXT")" = "$(scores "$assets/VORNEL.TXT")" ] || fail "the first run lost the scores"

    step "a later start keeps the player's file and takes the newer pictures; a game's score is saved"
    printf '713\r\n51\r\n500\r\n400\r\n300\r\n200\r\n0\r\n0\r\n2\r\n\r\n' >"$player/VORNEL.TXT"
    cp "$player/VORNEL.TXT" "$work/own.txt"
    rm "$player/stro0.bmp"
    cp "$data/stro0.bmp" "$data/stro1.bmp" # a newer install's picture
    run_launcher
    cmp -s "$player/VORNEL.TXT" "$work/own.txt" || fail "the player's settings file was replaced"
    for file in stro0.bmp stro1.bmp; do
        cmp -s "$player/$file" "$data/$file" || fail "$file is not the newly installed one"
    done
    wait_for_play
    play_two_points
    xdotool key Escape # START holds the focus: the program ends
    expect_end "after Esc at game over"
    [ "$(scores "$player/VORNEL.TXT")" = "500 400 300 200 2" ] || fail "the game's score was not saved"

    step "the next start shows that score as the newest"
    run_launcher
    wait_for_play
    wait_for 20 "the last game's score is not marked in row 5" now next marked 5
    end_with_esc
    [ "$(scores "$player/VORNEL.TXT")" = "500 400 300 200 2" ] || fail "the player's scores are lost"

    step "a second install over the first keeps that score"
    cp "$player/VORNEL.TXT" "$work/own.txt"
    install_for_player
    cmp -s "$data/stro1.bmp" "$assets/stro1.bmp" || fail "the second install did not put back stro1.bmp"
    cmp -s "$player/VORNEL.TXT" "$work/own.txt" || fail "the second install changed the player's file"
    run_launcher
    cmp -s "$player/stro1.bmp" "$assets/stro1.bmp" || fail "stro1.bmp is not the one installed again"
    wait_for_play
    wait_for 20 "the player's score is not shown marked in row 5" now reinstalled marked 5
    end_with_esc
    [ "$(scores "$player/VORNEL.TXT")" = "500 400 300 200 2" ] || fail "the player's scores are lost"

    step "the folder an earlier install filled in ~/.local/share is the player's, its scores kept"
    # That install put its supplied files where the player's folder is, as
    # cmake installs files: the player's own, readable by all.
    export HOME=$work/earlier
    prefix=$HOME/.local data=$HOME/.local/share/games/vornels player=$HOME/.local/share/vornels
    export PATH=$prefix/bin:$PATH
    mkdir -p "$player"
    crlf 713 51 900 800 700 600 500 0 0 "" >"$player/VORNEL.TXT"
    cp "$assets/stro0.bmp" "$player/stro0.bmp"
    cp "$assets/stro0.bmp" "$player/stro1.bmp" # an older picture
    chmod 644 "$player"/*
    [ "$(id -u)" != 0 ] || chown -R 65534:65534 "$HOME"
    cp "$player/VORNEL.TXT" "$work/own.txt"
    install_for_player
    run_launcher
    cmp -s "$player/VORNEL.TXT" "$work/own.txt" || fail "the player's settings file was replaced"
    cmp -s "$player/stro1.bmp" "$data/stro1.bmp" || fail "stro1.bmp is not the newly installed one"
    end_with_esc
    [ "$(scores "$player/VORNEL.TXT")" = "900 800 700 600 500" ] || fail "the earlier install's scores are lost"

    step "a folder that cannot be made is told on standard error and in a dialog"
    touch "$work/blocker"
    export XDG_DATA_HOME=$work/blocker/share
    message="cannot create the folder $XDG_DATA_HOME/vornels for the best scores: Not a directory"
    launch vornels # the dialog has the game's title
    [ "$(readlink "/proc/$game_pid/exe")" = "$prefix/bin/vornels" ] || fail "the game started all the same"
    wait_for 20 "no message on standard error" grep -qF "$message" "$work/game.log"
    shoot dialog
    xdotool windowactivate --sync "$window" key Return
    expect_end "the launcher, after the dialog"
    [ "$end_status" = 1 ] || fail "the launcher's exit status is $end_status"
    status=0
    env -u DISPLAY timeout "$(scaled 10)" vornels 2>"$work/nodisplay.log" || status=$?
    [ "$status" = 1 ] || fail "without a display the exit status is $status"
    grep -qF "$message" "$work/nodisplay.log" || fail "no message on standard error without a display"

    step "SIGTERM while the launcher's dialog is open: the dialog goes, and the exit status is 1"
    launch vornels
    wait_for 20 "no dialog" box_open
    kill -TERM "$game_pid"
    expect_end "the launcher, after SIGTERM"
    [ "$end_status" = 1 ] || fail "the launcher's exit status after SIGTERM is $end_status"

    step "without its box the launcher says the message all the same, and that no box shows, status 1"
    mv "$prefix/libexec/vornels/box.so" "$work/box.so"
    status=0
    timeout "$(scaled 10)" vornels 2>"$work/nobox.log" || status=$?
    mv "$work/box.so" "$prefix/libexec/vornels/box.so"
    [ "$status" = 1 ] || fail "without its box the exit status is $status: $(cat "$work/nobox.log")"
    grep -qF "vornels: $message" "$work/nobox.log" || fail "no message without the box: $(cat "$work/nobox.log")"
    grep -qF "vornels: cannot show it in a box: " "$work/nobox.log" ||
        fail "not said that no box shows: $(cat "$work/nobox.log")"

    # refused MESSAGE [COMMAND...]: the launcher, run by COMMAND (as it is
    # when none), without a display, says MESSAGE, exits with 1 and starts no
    # game.
    refused() {
        local message=$1 status=0
        shift
        env -u DISPLAY timeout "$(scaled 10)" "$@" vornels >"$work/refused.log" 2>&1 || status=$?
        [ "$status" = 1 ] || fail "exit status $status, not 1: $(cat "$work/refused.log")"
        grep -qF "$message" "$work/refused.log" || fail "not said: $message; said: $(cat "$work/refused.log")"
    }

    step "a file-size limit: the copy fails with its reason and dialog, status 1, no new file left"
    export XDG_DATA_HOME=$work/limited
    # Its output through a pipe: the limit holds for every file the launcher writes, a log as well.
    # shellcheck disable=SC2016 # expanded by that shell
    launch bash -c 'exec prlimit --fsize=100 "$0" > >(cat) 2>&1' vornels
    wait_for 20 "the failed copy's reason is not on standard error" grep -qF \
        "cannot copy $data/stro0.bmp to $XDG_DATA_HOME/vornels/stro0.bmp: File too large" "$work/game.log"
    xdotool windowactivate --sync "$window" key Return
    expect_end "the launcher, after the dialog"
    [ "$end_status" = 1 ] || fail "the launcher's exit status under a file-size limit is $end_status"
    [ -z "$(find "$XDG_DATA_HOME/vornels" -name '.*')" ] || fail "a new file was left: $(ls -A "$XDG_DATA_HOME/vornels")"
    # Its message into a file at the limit too: cut short, never the launcher's end.
    refused "vornels: cannot copy" prlimit --fsize=100
    [ -z "$(find "$XDG_DATA_HOME/vornels" -name '.*')" ] || fail "a new file was left: $(ls -A "$XDG_DATA_HOME/vornels")"

    step "the install's own folder as the player's is refused, its files untouched"
    packaged=$(md5sum "$data/VORNEL.TXT")
    export XDG_DATA_HOME=$prefix/share/games
    refused "the folder $data for the best scores is the installed game's own"
    [ "$(md5sum "$data/VORNEL.TXT")" = "$packaged" ] || fail "the packaged VORNEL.TXT changed"

    step "a folder the player cannot write is refused"
    chmod 755 "$work"
    mkdir -p "$work/shared/vornels"
    chmod 555 "$work/shared/vornels"
    export XDG_DATA_HOME=$work/shared
    refused "cannot write in the folder $XDG_DATA_HOME/vornels for the best scores: Permission denied" "${as_player[@]}"

    step "the uninstall takes away what the three installs put, from both prefixes, and keeps the scores"
    # The player's folders as they stand: every file with its bytes.
    players() {
        local home
        for home in "$work/home" "$work/earlier"; do
            echo "$home:"
            (cd "$home/.local/share/vornels" && find . -type f -exec md5sum {} + | sort) || echo "no player's folder"
        done
    }
    players >"$work/players.before"
    [ "$(grep -c 'VORNEL.TXT$' "$work/players.before")" = 2 ] || fail "no scores to keep: $(cat "$work/players.before")"
    "$cmake" --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
        fail "the uninstall failed: $(cat "$work/uninstall.log")"
    for home in "$work/home" "$work/earlier"; do
        left=$(cd "$home" && find .local -path .local/share/vornels -prune -o -print | sort | paste -sd' ')
        [ "$left" = ".local .local/share" ] || fail "left in $home beside the player's folder: $left"
    done
    players | cmp -s - "$work/players.before" || fail "the player's files changed: $(players | diff "$work/players.before" -)"
    [ ! -e "$VORNELS_INSTALL_RECORD" ] || fail "the record is left: $(cat "$VORNELS_INSTALL_RECORD")"
    "$cmake" --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
        fail "a second uninstall failed: $(cat "$work/uninstall.log")"
    grep -q "Nothing to uninstall" "$work/uninstall.log" || fail "a second uninstall: $(cat "$work/uninstall.log")"
}

run_part
