#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack builds it from the build folder, its control
# fields and contents are what Debian expects of a game, lintian finds no
# error, dpkg installs it into a throwaway root, and the game installed
# there starts in the player's folder under Xvfb.
# Usage: deb.sh <vornels binary> <assets folder> <cpack> <build folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") cpack=$3 build=$(realpath "$4")
dist=$(realpath "$(dirname "$0")/../../dist")
. "$(dirname "$0")/lib.sh"
id=org.vornels.Vornels

step "cpack builds the package"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" ||
    fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/pkg/*.deb)
[ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

step "its control fields"
[ "$(field Package)" = vornels ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
version=$(dpkg-parsechangelog -l "$dist/changelog" -S Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$dist/$id.metainfo.xml" | head -n1)
[ "$(field Version)" = "$version" ] || fail "version $(field Version), changelog $version"
[ "$release" = "$version" ] || fail "the newest release of the metainfo is $release, the changelog's $version"
depends=$(field Depends)
# The packages as this machine names them (libqt6core6, or libqt6core6t64
# since the 64-bit time_t transition): those holding the Qt libraries the
# game links and the font files the window's faces resolve to.
owner() { dpkg -S "$(realpath "$1")" | head -n1 | cut -d: -f1; }
wanted=(qt6-qpa-plugins)
for lib in Core Gui Widgets; do
    path=$(ldd "$game" | awk -v lib="libQt6$lib.so" 'index($1, lib) == 1 { print $3 }')
    [ -n "$path" ] || fail "the game links no libQt6$lib"
    wanted+=("$(owner "$path")")
done
for face in "Liberation Sans" "Liberation Sans Narrow" "DejaVu Sans"; do
    file=$(fc-match -f '%{file}' "$face")
    [ "$(fc-match -f '%{family[0]}' "$face")" = "$face" ] || fail "no $face on this machine: $file"
    wanted+=("$(owner "$file")")
done
for package in "${wanted[@]}"; do
    grep -qE "(^|[,|] *)$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done
# This machine runs the game, so each dependency must be one it has.
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "dependencies this machine does not satisfy"

step "its contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/games/vornels /usr/libexec/vornels/vornels /usr/share/vornels/stro0.bmp \
    /usr/share/vornels/stro1.bmp /usr/share/vornels/VORNEL.TXT /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
    /usr/share/man/man6/vornels.6.gz /usr/share/doc/vornels/copyright /usr/share/doc/vornels/changelog.gz; do
    grep -qxF "$file" "$work/contents" || fail "not in the package: $file"
done
outside=$(grep -vx -e / -e '/usr/.*' "$work/contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -qx /usr/bin/vornels "$work/contents" || fail "the command is in /usr/bin, not /usr/games"

step "lintian finds no error"
status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
sed 's/^/  lintian: /' "$work/lintian.log"
[ "$status" = 0 ] || fail "lintian reports errors, or did not run (status $status)"

step "dpkg installs it into a throwaway root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The throwaway root has none of the libraries; this machine has them all.
dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg -i: $(cat "$work/dpkg.log")"
[ "$(dpkg-query --root="$root" -W -f '${Status}' vornels)" = "install ok installed" ] ||
    fail "dpkg does not list the package as installed"
[ -x "$root/usr/games/vornels" ] || fail "no command in /usr/games"

step "the game installed there starts in the player's folder"
start_display
start_window_manager
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/run"
launch "$root/usr/games/vornels"
[ "$(readlink "/proc/$game_pid/exe")" = "$root/usr/libexec/vornels/vornels" ] ||
    fail "the running program is $(readlink "/proc/$game_pid/exe")"
[ "$(readlink "/proc/$game_pid/cwd")" = "$HOME/.local/share/vornels" ] ||
    fail "the game runs in $(readlink "/proc/$game_pid/cwd")"
cmp -s "$HOME/.local/share/vornels/VORNEL.TXT" "$assets/VORNEL.TXT" || fail "not the supplied settings file"
wait_for_play
shoot installed
xdotool windowactivate --sync "$window" key Escape
expect_end "after Esc"
echo "PASS"
