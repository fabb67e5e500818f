#!/usr/bin/env bash
# Under Wine a data folder may hold Unix symbolic links, which Wine resolves
# where Windows would not (a link to a file looks like a plain file, and
# deleting it deletes its target). Purging must never reach through them:
# whatever they point to stays, while the folder's own files go.
# Usage: wine_symlink_purge.sh WIN32_HELPER_EXE   (WINEPREFIX set)
set -euo pipefail
# Wine programs of tests that run at once must not race to start the prefix's
# server: it is up, and its session booted, before this script's first.
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"
helper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
remove() { WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$helper" remove "Z:${1//\//\\}" </dev/null || true; }

mkdir -p "$work/outside/sub" "$work/empty-outside" "$work/DATA/SH/day" "$work/DATA/SZ"
echo p >"$work/outside/precious.dat"
echo s >"$work/outside/sub/also.dat"
echo d >"$work/DATA/SH/day/1.dat"
echo q >"$work/DATA/SH/quotes.dat"
ln -s "$work/outside" "$work/DATA/SH/day/escape"
ln -s "$work/empty-outside" "$work/DATA/SH/empty-escape"
ln -s "$work/outside/precious.dat" "$work/DATA/SH/file-link"
ln -s "$work/outside" "$work/DATA/HK"
ln -s "$work/empty-outside" "$work/DATA/HK2"

remove "$work/DATA/SH"
remove "$work/DATA/HK"
remove "$work/DATA/HK2"
[ "$(cat "$work/outside/precious.dat")" = p ] || fail "a file outside DATA was deleted through a link"
[ "$(cat "$work/outside/sub/also.dat")" = s ] || fail "a folder outside DATA was emptied through a link"
[ -d "$work/empty-outside" ] || fail "an empty folder outside DATA was removed through a link"
[ -d "$work/DATA/SZ" ] || fail "a sibling folder was touched"
[ -e "$work/DATA/SH/day/1.dat" ] && fail "the folder's own files were not deleted"
[ -e "$work/DATA/SH/quotes.dat" ] && fail "the folder's own files were not deleted"
echo "nothing outside DATA/SH was reached through a link"
