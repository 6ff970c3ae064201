#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# current.sh <po folder> <xgettext command...>: the translations are those
# of today's texts. The template made afresh from the menu entry's and the
# metainfo's templates holds the messages po/vornels.pot holds, no more and
# no fewer, and every language of po/LINGUAS translates each of them, none
# fuzzy, with no mistake msgfmt finds. A text changed without
# `cmake --build BUILD --target pot` (and its translation) fails here.
set -eu
po=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$@" -o "$work/fresh.pot" >"$work/log" 2>&1 || fail "xgettext: $(cat "$work/log")"
grep -q '^msgid "..*"' "$work/fresh.pot" || fail "no message in the fresh template"
# msgcmp DEF REF: every message of REF is in DEF.
msgcmp --use-untranslated "$po/vornels.pot" "$work/fresh.pot" >"$work/log" 2>&1 ||
    fail "po/vornels.pot lacks today's texts: $(cat "$work/log")"
msgcmp --use-untranslated "$work/fresh.pot" "$po/vornels.pot" >"$work/log" 2>&1 ||
    fail "po/vornels.pot holds texts no longer used: $(cat "$work/log")"
languages=$(grep -v '^#' "$po/LINGUAS")
[ -n "$languages" ] || fail "no language in po/LINGUAS"
count=0
for language in $languages; do
    count=$((count + 1))
    file=$po/$language.po
    [ -f "$file" ] || fail "po/LINGUAS names $language, but there is no $language.po"
    msgfmt --check -o /dev/null "$file" >"$work/log" 2>&1 || fail "$language.po: $(cat "$work/log")"
    msgcmp "$file" "$work/fresh.pot" >"$work/log" 2>&1 ||
        fail "$language.po does not translate every text: $(cat "$work/log")"
    # Nothing translated that is no longer asked for.
    msgcmp --use-untranslated "$work/fresh.pot" "$file" >"$work/log" 2>&1 ||
        fail "$language.po translates texts no longer used: $(cat "$work/log")"
done
echo "PASS: $count languages"
