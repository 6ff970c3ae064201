#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# catches.sh <lint.sh> shellcheck|clang-format <source>: lint.sh, on a
# checkout of the test's own with the source's .shellcheckrc and
# .clang-format, fails on each tracked file the tool reads that holds a
# fault, names it, and names no other: not a file it does not read, not an
# untracked one, not a script whose sourced file it follows. With the
# faults mended it passes; in a folder that is no checkout, or without the
# tool, it is skipped, never passed.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: catches.sh <lint.sh> shellcheck|clang-format <source>" >&2; exit 2; }
lint=$(realpath "$1") tool=$2 source=$(realpath "$3")
command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
command -v git >/dev/null || { echo "SKIP: git is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# No configuration of the user's or the system's reaches the checkout.
export HOME=$work/home GIT_CONFIG_NOSYSTEM=1
mkdir "$HOME"

tree=$work/tree
mkdir -p "$tree/bin" "$tree/e2e" "$tree/src"
# put FILE: the file holds what stdin does.
put() { cat >"$tree/$1"; }
if [ "$tool" = shellcheck ]; then
    cp "$source/.shellcheckrc" "$tree/"
    faulty=(bin/tool run lib.sh) read=(bin/tool run lib.sh e2e/shared.sh e2e/main.sh) stray=stray.sh
    put bin/tool <<'EOF'
#!/usr/bin/env bash
echo $1
EOF
    put run <<'EOF'
#!/bin/sh
cd $1
EOF
    put lib.sh <<'EOF'
# shellcheck shell=bash
shared=$1
echo $shared
EOF
    # Sources shared.sh by its own folder, as the e2e scripts do, and
    # uses what it sets: clean only when shared.sh is followed from there.
    put e2e/shared.sh <<'EOF'
# shellcheck shell=bash
shared=$1
echo "$shared"
EOF
    put e2e/main.sh <<'EOF'
#!/usr/bin/env bash
. "$(dirname "$0")/shared.sh"
echo "$shared"
EOF
    put notes.txt <<'EOF'
echo $1
EOF
    put tool.py <<'EOF'
#!/usr/bin/env python3
print("$1")
EOF
    put stray.sh <<'EOF'
#!/bin/sh
echo $1
EOF
    mend() {
        put bin/tool <<'EOF'
#!/usr/bin/env bash
echo "$1"
EOF
        put run <<'EOF'
#!/bin/sh
cd "$1" || exit
EOF
        put lib.sh <<'EOF'
# shellcheck shell=bash
shared=$1
echo "$shared"
EOF
    }
    # The file a finding names begins its line ("FILE:LINE:COLUMN: ...").
    named() { cut -d: -f1 "$work/out" | grep -qxF -- "$1"; }
else
    cp "$source/.clang-format" "$tree/"
    faulty=(src/a.cpp src/b.h src/c.h.in) read=(src/a.cpp src/b.h src/c.h.in src/ok.cpp) stray=src/stray.cpp
    echo 'int  f( ) { return 1; }' | put src/a.cpp
    printf '%s\n' '#pragma once' 'int g(int x,int y);' | put src/b.h
    printf '%s\n' '#pragma once' 'inline  const char* version = "@VERSION@";' | put src/c.h.in
    echo 'int f() { return 1; }' | put src/ok.cpp
    echo 'int  f( ) { return 1; }' | put notes.txt
    printf '%s\n' '[Desktop Entry]' 'Name=@NAME@' | put src/menu.desktop.in
    echo 'int  h( ) { return 1; }' | put src/stray.cpp
    mend() {
        echo 'int f() { return 1; }' | put src/a.cpp
        printf '%s\n' '#pragma once' 'int g(int x, int y);' | put src/b.h
        printf '%s\n' '#pragma once' 'inline const char* version = "@VERSION@";' | put src/c.h.in
    }
    # The files the failure names, on its FAIL line.
    named() { grep '^FAIL: ' "$work/out" | tr ' ' '\n' | grep -qxF -- "$1"; }
fi

step() { echo "-- $*"; }

step "not a git checkout: skipped"
status=0
"$lint" "$tool" "$tree" >"$work/out" 2>&1 || status=$?
[ "$status" = 77 ] || fail "status $status in a folder that is no checkout: $(cat "$work/out")"

step "without $tool: skipped"
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" rm -q --cached -- "$stray" # a file of the tool's, untracked
# A PATH that has git alone.
mkdir "$work/bin"
ln -s "$(command -v git)" "$work/bin/git"
status=0
env PATH="$work/bin" "$BASH" "$lint" "$tool" "$tree" >"$work/out" 2>&1 || status=$?
[ "$status" = 77 ] || fail "status $status without $tool: $(cat "$work/out")"

step "a fault in each of ${faulty[*]}: failed, each named, no other file"
status=0
"$lint" "$tool" "$tree" >"$work/out" 2>&1 || status=$?
sed 's/^/  /' "$work/out"
[ "$status" = 1 ] || fail "status $status with faults planted"
for file in "${faulty[@]}"; do
    named "$file" || fail "$file, which holds a fault, is not named"
done
for file in $(git -C "$tree" ls-files) "$stray"; do
    [[ " ${faulty[*]} " == *" $file "* ]] && continue
    ! named "$file" || fail "$file, which is clean, untracked or not the tool's, is named"
done

step "the faults mended: passed"
mend
status=0
"$lint" "$tool" "$tree" >"$work/out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "status $status with no fault: $(cat "$work/out")"
# Those it reads, and no more: the clean one among them.
grep -q "^PASS: ${#read[@]} files clean under $tool " "$work/out" ||
    fail "not the ${#read[@]} files ${read[*]} read: $(cat "$work/out")"
echo PASS
