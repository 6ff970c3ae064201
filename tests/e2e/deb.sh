#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack builds it from the build folder, the same
# bytes again, its control fields and contents are what Debian expects of a
# game, its programs are hardened, lintian reports nothing, dpkg installs
# it into a throwaway root, and the game installed there starts in the
# player's folder under Xvfb. And the flags a packager passes reach the
# build, beside the hardening of our own.
# Usage: deb.sh <vornels binary> <assets folder> <cpack> <build folder>
set -euo pipefail

game=$(realpath "$1") assets=$(realpath "$2") cpack=$3 build=$(realpath "$4")
source=$(realpath "$(dirname "$0")/../..")
dist=$source/dist
. "$(dirname "$0")/lib.sh"
id=org.vornels.Vornels
# A package is made from an optimised build, whose programs are fortified
# as they ship; a Debug build's are not, and lintian says so.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
case "$build_type" in
Release | RelWithDebInfo | MinSizeRel) ;;
*)
    echo "SKIP: the package is made from an optimised build, not a ${build_type:-plain} one"
    exit 77
    ;;
esac

# package FOLDER [UMASK]: cpack's package, made in FOLDER as README.PACKAGERS
# says to make it reproducibly (with umask 022, unless another is given);
# its path in `deb`.
package() {
    (umask "${2:-022}" && SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$dist/changelog" -S Timestamp) \
        "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$1") >"$work/cpack.log" ||
        fail "cpack: $(cat "$work/cpack.log")"
    local debs=("$1"/*.deb)
    [ ${#debs[@]} = 1 ] || fail "cpack made ${#debs[@]} packages"
    deb=${debs[0]}
}

step "cpack builds the package, the same bytes again in another folder"
package "$work/first"
first=$deb
package "$work/umask" 002
other=$deb
package "$work/pkg"
cmp "$first" "$deb" || fail "two packages of one build differ: $(cmp "$first" "$deb")"
# Another umask changes the modes cpack gives the members of the package's
# own archive (hence the umask above), but not what they hold.
for part in --ctrl-tarfile --fsys-tarfile; do
    cmp -s <(dpkg-deb $part "$deb") <(dpkg-deb $part "$other") ||
        fail "made with umask 002, the package holds other files: $(diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other"))"
done
field() { dpkg-deb -f "$deb" "$1"; }
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

step "its control fields"
[ "$(field Package)" = vornels ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
version=$(dpkg-parsechangelog -l "$dist/changelog" -S Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$dist/$id.metainfo.xml.in" | head -n1)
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
for file in /usr/games/vornels /usr/libexec/vornels/vornels /usr/libexec/vornels/box.so \
    /usr/share/games/vornels/stro0.bmp /usr/share/games/vornels/stro1.bmp /usr/share/games/vornels/VORNEL.TXT \
    /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/icons/hicolor/symbolic/apps/$id-symbolic.svg \
    /usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$id.png \
    /usr/share/man/man6/vornels.6.gz /usr/share/doc/vornels/copyright /usr/share/doc/vornels/changelog.gz \
    /usr/share/lintian/overrides/vornels; do
    grep -qxF "$file" "$work/contents" || fail "not in the package: $file"
done
outside=$(grep -vx -e / -e '/usr/.*' "$work/contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -qx /usr/bin/vornels "$work/contents" || fail "the command is in /usr/bin, not /usr/games"

step "its programs are hardened, their compiler's notes stripped"
dpkg-deb -x "$deb" "$work/unpacked"
# The menu entry and the metainfo as the build translated them.
for file in applications/$id.desktop metainfo/$id.metainfo.xml; do
    cmp -s "$work/unpacked/usr/share/$file" "$build/dist/$(basename "$file")" || fail "the package's $file is not the build's"
done
for program in usr/games/vornels usr/libexec/vornels/vornels usr/libexec/vornels/box.so; do
    # lintian checks RELRO, immediate binding and the fortified functions.
    readelf --dyn-syms -W "$work/unpacked/$program" >"$work/symbols"
    grep -qw __stack_chk_fail "$work/symbols" || fail "$program has no stack protector"
    readelf -SW "$work/unpacked/$program" >"$work/sections"
    ! grep -E '\] \.(comment|note) ' "$work/sections" || fail "$program keeps those sections"
done

step "lintian reports no tag, not even a pedantic or informational one"
status=0
lintian --pedantic --display-info --show-overrides "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
sed 's/^/  lintian: /' "$work/lintian.err" "$work/lintian.log"
[ "$status" = 0 ] || fail "lintian failed (status $status)"
# The project serves no homepage yet and names none, of which AppStream 1.0
# warns, and lintian passes its validator's failure on: that tag may stand
# only where the validator's one word on the package is the homepage.
homepage_only=()
if grep -qxF 'W: vornels: appstream-metadata-validation-failed Problems reported by "appstreamcli validate-tree".' \
    "$work/lintian.log"; then
    dpkg-deb -x "$deb" "$work/unpacked"
    appstreamcli validate-tree --no-net "$work/unpacked" >"$work/tree.log" 2>&1 || true
    said=$(grep -E '^ +[EWI]: ' "$work/tree.log" | grep -v -E ': url-homepage-missing$' || true)
    { grep -qE '^ +W: [^ ]+ url-homepage-missing$' "$work/tree.log" && [ -z "$said" ]; } ||
        fail "appstreamcli validate-tree: $(cat "$work/tree.log")"
    homepage_only=(-e 'W: vornels: appstream-metadata-validation-failed Problems reported by "appstreamcli validate-tree".')
fi
# The tags overridden, each with its reason, show that lintian read the
# package; no other tag may stand.
tags=$(grep -v '^N: ' "$work/lintian.log" | grep -v -x -F "${homepage_only[@]}" \
    -e "O: vornels: package-contains-documentation-outside-usr-share-doc [usr/share/games/vornels/VORNEL.TXT]" \
    -e "O: vornels: hardening-no-fortify-functions [usr/libexec/vornels/box.so]" || true)
{ [ -z "$tags" ] && grep -q '^O: vornels: package-contains-documentation' "$work/lintian.log"; } ||
    fail "lintian reports: $(grep -v '^N: ' "$work/lintian.log")"

step "dpkg installs it into a throwaway root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The throwaway root has none of the libraries; this machine has them all.
# dpkg wants ldconfig and start-stop-daemon on the PATH, which on Debian a
# user's PATH lacks (they are in /sbin).
PATH=$PATH:/usr/sbin:/sbin dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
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

step "a packager's flags reach the build, after the hardening of our own, which they override"
cmake=$(dirname "$cpack")/cmake
x86=0
[ "$(uname -m)" != x86_64 ] || x86=1
# configure N SHELL ARGUMENTS...: the project configured afresh in
# $work/flagsN, with the packager's environment that SHELL exports.
configure() {
    local n=$1 code=$2
    shift 2
    (unset CPPFLAGS CFLAGS CXXFLAGS LDFLAGS && eval "$code" && exec "$cmake" -S "$source" -B "$work/flags$n" -G Ninja "$@") \
        >"$work/flags$n.log" 2>&1
}
# The cases: the packager's environment, cmake's arguments, and the checks
# of the flags the game is compiled and linked with: "N FLAG", FLAG there N
# times; "A<B", the last A before the last B, so that B wins.
envs=() args=() checks=()
case_() { envs+=("$1") args+=("$2") checks+=("$3"); }
case_ "$(dpkg-buildflags --export=sh)" "-DCMAKE_BUILD_TYPE=None" \
    "1 -Wdate-time;1 -D_FORTIFY_SOURCE=2;1 -Wl,-z,relro,-z,now"
case_ "export CPPFLAGS=-DPACKAGER CXXFLAGS='-O2 -fno-stack-protector' LDFLAGS=-Wl,-z,lazy" "-DCMAKE_BUILD_TYPE=None" \
    "1 -DPACKAGER;1 -D_FORTIFY_SOURCE=2;-fstack-protector-strong<-fno-stack-protector;-Wl,-z,relro,-z,now<-Wl,-z,lazy"
case_ "" "-DCMAKE_BUILD_TYPE=Release" \
    "1 -D_FORTIFY_SOURCE=2;1 -fstack-protector-strong;$x86 -fcf-protection;1 -Wl,-z,relro,-z,now"
case_ "export CXXFLAGS='-O2 -O0'" "" "0 -D_FORTIFY_SOURCE=2;1 -fstack-protector-strong"
case_ "" "-DCMAKE_BUILD_TYPE=Debug" "0 -D_FORTIFY_SOURCE=2;1 -fstack-protector-strong;1 -Wl,-z,relro,-z,now"
case_ "" "-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-fsanitize=address" "0 -D_FORTIFY_SOURCE=2"
case_ "export CPPFLAGS=-DPACKAGER" "-DCMAKE_BUILD_TYPE=Release -DVORNELS_HARDENING=OFF" \
    "1 -DPACKAGER;0 -D_FORTIFY_SOURCE=2;0 -fstack-protector-strong;0 -fcf-protection;0 -Wl,-z,relro,-z,now"
pids=()
for n in "${!envs[@]}"; do
    read -ra arguments <<<"${args[n]}"
    configure "$n" "${envs[n]}" "${arguments[@]}" &
    pids+=($!)
done
for n in "${!envs[@]}"; do
    wait "${pids[n]}" || fail "configure failed (${envs[n]} ${args[n]}): $(tail -n 20 "$work/flags$n.log")"
    # The game's compile and link lines, a flag a line.
    grep -F "\"command\": " "$work/flags$n/compile_commands.json" | grep -F -- "-c $source/src/main.cpp\"" |
        tr ' ' '\n' >"$work/flags"
    awk '/^build vornels:/ { on = 1 } on && /^  LINK_FLAGS = / { sub(/^  LINK_FLAGS = /, ""); print; exit }' \
        "$work/flags$n/build.ninja" | tr ' ' '\n' >>"$work/flags"
    [ "$(grep -cx -- "-Wall" "$work/flags")" = 1 ] || fail "no compile line of the game in $work/flags$n"
    IFS=';' read -ra wanted_flags <<<"${checks[n]}"
    for check in "${wanted_flags[@]}"; do
        if [[ "$check" == *"<"* ]]; then
            a=$(grep -nxF -- "${check%<*}" "$work/flags" | tail -n1 | cut -d: -f1)
            b=$(grep -nxF -- "${check#*<}" "$work/flags" | tail -n1 | cut -d: -f1)
            { [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]; } || fail "${envs[n]} ${args[n]}: not $check: $(paste -sd' ' "$work/flags")"
        else
            count=$(grep -cxF -- "${check#* }" "$work/flags" || true)
            [ "$count" = "${check%% *}" ] ||
                fail "${envs[n]} ${args[n]}: ${check#* } $count times, not ${check%% *}: $(paste -sd' ' "$work/flags")"
        fi
    done
done
echo "PASS"
