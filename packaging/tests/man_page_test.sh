#!/bin/sh
# The man page renders without a groff warning, and it and the program's
# usage name the same options: a new option must reach the man page, and
# the man page must not promise one the program does not know.
# usage: man_page_test.sh MAN_PAGE KELVOX
set -eu
page=$1 program=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

warnings=$(groff -man -ww -z "$page" 2>&1) || true
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"

options() { grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//' | sort -u; }
# Wide lines and no hyphenation keep each option in one piece.
in_page=$(groff -man -Tascii -P-cbou -rLL=300n -rHY=0 "$page" | sed -n '/^OPTIONS/,/^[A-Z]/p' | options)
in_usage=$("$program" --help | options)
[ -n "$in_usage" ] || fail "no options found in kelvox --help"
for option in $in_usage; do
  printf '%s\n' "$in_page" | grep -qx -- "$option" || fail "the man page's OPTIONS lack $option"
done
# The page may name a short form the usage leaves out; the program must take it.
for option in $in_page; do
  if ! printf '%s\n' "$in_usage" | grep -qx -- "$option"; then
    if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$option" </dev/null 2>&1 |
      grep -q "unknown option"; then
      fail "the man page names $option, which kelvox does not know"
    fi
  fi
done

[ "$failures" = 0 ] || exit 1
echo "man page: all checks passed"
