#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lint.sh shellcheck|clang-format <source>: every file git tracks in the
# source folder that the tool reads is clean under it. shellcheck takes the
# shell scripts (a name ending in .sh, or a first line #! naming sh, bash,
# dash or ksh), following what they source as .shellcheckrc says, and warns
# of nothing, down to its style notes; clang-format takes the C++ sources
# and headers (.cpp, .h, and their .in templates) and changes none of them
# under the repo's .clang-format. Reads the source folder, writes nothing
# there. Skipped (77) where the tool or git is missing, or the folder is
# not a git checkout of its own.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: lint.sh shellcheck|clang-format <source>" >&2; exit 2; }
tool=$1 source=$2
case "$tool" in
shellcheck | clang-format) ;;
*) echo "lint.sh: no tool '$tool'" >&2; exit 2 ;;
esac
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit 77
}
# count N THING THINGS: "1 file", "2 files".
count() { if [ "$1" = 1 ]; then echo "1 $2"; else echo "$1 $3"; fi; }

command -v "$tool" >/dev/null || skip "$tool is not installed (the Debian package $tool; scripts/setup test installs it)"
command -v git >/dev/null || skip "git, which lists the tracked files, is not installed"
cd "$source"
top=$(git rev-parse --show-toplevel 2>&1) || skip "git lists no files here: ${top%%$'\n'*}"
[ "$(realpath "$top")" = "$(realpath .)" ] || skip "$source is not the top of a git checkout, but inside $top"

# The files git tracks that the tool reads, as paths from the source folder.
files=()
while IFS= read -r -d '' file; do
    [[ -f $file && ! -L $file ]] || continue
    if [ "$tool" = shellcheck ]; then
        first=""
        IFS= read -r first <"$file" || true
        [[ "$file" == *.sh ]] ||
            [[ "$first" =~ ^#![[:space:]]*[^[:space:]]*/(env[[:space:]]+)?(sh|bash|dash|ksh)([[:space:]]|$) ]] ||
            continue
    else
        [[ "$file" =~ \.(cpp|h)(\.in)?$ ]] || continue
    fi
    files+=("$file")
done < <(git ls-files -z)
[ ${#files[@]} -gt 0 ] || fail "git tracks no file for $tool here"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
if [ "$tool" = shellcheck ]; then
    version=$(shellcheck --version | awk '$1 == "version:" { print $2 }')
    status=0
    shellcheck -x --severity=style --format=gcc -- "${files[@]}" >"$out" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        cat "$out" >&2
        fail "shellcheck $version: $(count "$(grep -c ': [a-z]*: ' "$out")" finding findings), the first: $(head -n1 "$out")"
    fi
else
    version=$(clang-format --version | sed -n 's/.*clang-format version \([^ ]*\).*/\1/p')
    status=0
    clang-format --dry-run -Werror -- "${files[@]}" >"$out" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        # The changes clang-format would make, file by file.
        unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' "$out" | awk '!seen[$0]++')
        if [ -z "$unformatted" ]; then
            cat "$out" >&2
            fail "clang-format $version failed (status $status): $(head -n1 "$out")"
        fi
        while IFS= read -r file; do
            clang-format -- "$file" | diff -u --label "$file" --label "$file, formatted" -- "$file" - >&2 || true
        done <<<"$unformatted"
        fail "clang-format $version would change $(count "$(wc -l <<<"$unformatted")" file files): $(paste -sd' ' <<<"$unformatted")"
    fi
fi
echo "PASS: ${#files[@]} files clean under $tool $version"
