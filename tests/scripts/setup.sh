#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup's choices, against an apt, a dpkg and a sudo of the test's
# own that say what a system would and note what they are asked: nothing
# installed when all is there, even without root; the narrow face only
# where apt has a version of it to install, not where only an installed
# package's Depends names it; lists that know nothing fetched first;
# without root or sudo, the missing packages named, what to do said, and a
# status of its own.
# Usage: setup.sh <scripts/setup>
set -euo pipefail

setup=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The system's answers, from files in $work/state: "missing" the packages
# not installed, "candidates" those apt has a version of, "records" those
# it only knows by name; after an update apt knows "candidates.updated".
# Every apt-get and sudo is noted in $work/state/calls.
mkdir "$work/bin" "$work/state"
cat >"$work/bin/id" <<'EOF'
#!/bin/bash
echo "$STUB_UID"
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
package=${!#}
grep -qx -- "$package" "$STUB_STATE/missing" && exit 1
echo "install ok installed"
EOF
cat >"$work/bin/apt-cache" <<'EOF'
#!/bin/bash
package=$2
if grep -qx -- "$package" "$STUB_STATE/candidates"; then known=candidate
elif grep -qx -- "$package" "$STUB_STATE/records"; then known=record
else known=""
fi
case $1 in
show) [ -n "$known" ] || exit 100; echo "Package: $package" ;;
policy)
    [ -n "$known" ] || exit 0
    echo "$package:"
    echo "  Installed: (none)"
    [ $known = candidate ] && echo "  Candidate: 1.0-1" || echo "  Candidate: (none)"
    echo "  Version table:"
    ;;
esac
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get${STUB_SUDO:+ (sudo)} $*" >>"$STUB_STATE/calls"
[[ " $* " == *" update "* ]] && cat "$STUB_STATE/candidates.updated" >>"$STUB_STATE/candidates"
exit 0
EOF
cat >"$work/sudo" <<'EOF'
#!/bin/bash
STUB_SUDO=1 exec "$@"
EOF
chmod +x "$work/bin"/* "$work/sudo"
# The system's own tools beside them, linked once the stubs are executable.
for tool in bash grep awk cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done

# run UID SUDO MISSING CANDIDATES RECORDS UPDATED [PARTS]: scripts/setup as
# that user (with sudo or without), on a system without the packages
# MISSING, whose apt has versions of CANDIDATES and names RECORDS, and
# after an update CANDIDATES and UPDATED. Leaves the status in `status`,
# the output in $work/out and $work/err and the calls in `calls`.
run() {
    local uid=$1 sudo=$2 list
    for list in missing candidates records candidates.updated; do
        tr ' ' '\n' <<<"$3" | grep -v '^$' >"$work/state/$list" || true
        shift
    done
    shift 2
    : >"$work/state/calls"
    rm -f "$work/bin/sudo"
    if [ "$sudo" = sudo ]; then ln -s "$work/sudo" "$work/bin/sudo"; fi
    status=0
    env -i PATH="$work/bin" STUB_UID="$uid" STUB_STATE="$work/state" bash "$setup" "$@" \
        >"$work/out" 2>"$work/err" || status=$?
    calls=$(cat "$work/state/calls")
}
said() { cat "$work/out" "$work/err"; }

install_line="-o DPkg::Lock::Timeout=300 install -y -q"
narrow=fonts-liberation-sans-narrow

echo "-- all installed: nothing to do, with or without root or sudo"
for who in "0 nosudo" "1000 sudo" "1000 nosudo"; do
    read -r uid sudo <<<"$who"
    run "$uid" "$sudo" "" "cmake $narrow" "" "" test
    [ "$status" = 0 ] || fail "user $uid, $sudo: status $status: $(said)"
    [ -z "$calls$(said)" ] || fail "user $uid, $sudo: with all installed: $calls $(said)"
done

echo "-- the narrow face named only by an installed package's Depends: not installed"
run 0 nosudo "$narrow" "cmake" "$narrow" "" test
[ "$status" = 0 ] || fail "status $status: $(said)"
[ -z "$calls" ] || fail "apt-get was run for a package that has no version to install: $calls"

echo "-- the narrow face where apt has it: installed with what is missing"
run 0 nosudo "cmake $narrow" "cmake $narrow" "" ""
[ "$status" = 0 ] || fail "status $status: $(said)"
[ "$calls" = "apt-get $install_line cmake $narrow" ] || fail "the calls: $calls"

echo "-- lists that know nothing: fetched first, and the narrow face is then seen"
run 0 nosudo "cmake $narrow" "" "" "cmake $narrow"
[ "$status" = 0 ] || fail "status $status: $(said)"
[ "$calls" = "apt-get -o DPkg::Lock::Timeout=300 update -q"$'\n'"apt-get $install_line cmake $narrow" ] ||
    fail "the calls: $calls"

echo "-- a user with sudo: apt-get through sudo"
run 1000 sudo "cmake xvfb" "cmake xvfb" "" "" test
[ "$status" = 0 ] || fail "status $status: $(said)"
[ "$calls" = "apt-get (sudo) $install_line cmake xvfb" ] || fail "the calls: $calls"

echo "-- a user without sudo: the missing packages and what to do, status 3, no apt-get"
run 1000 nosudo "cmake xvfb" "cmake xvfb" "" "" test
[ "$status" = 3 ] || fail "status $status, not 3: $(said)"
[ -z "$calls" ] || fail "apt-get was run: $calls"
grep -q "missing: cmake xvfb$" "$work/err" || fail "the missing packages are not named: $(said)"
grep -q "run .* as root, or install sudo" "$work/err" || fail "what to do is not said: $(said)"
grep -q "not found" "$work/err" && fail "a command not found: $(said)"

echo "-- an unknown part: status 2"
run 0 nosudo "" "" "" "" tests
[ "$status" = 2 ] || fail "status $status, not 2: $(said)"
grep -q "unknown part 'tests'" "$work/err" || fail "the unknown part is not named: $(said)"
echo PASS
