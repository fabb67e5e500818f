#!/usr/bin/env bash
# A fleet: 200 terminal folders set up at once with `ensure`, 16 at a time, as
# an administrator's loop would; all end in the same state, and a second pass
# finds nothing to do. Prints the wall time of each pass.
# Usage: cli_fleet.sh PROGRAM            (Linux)
#        cli_fleet.sh --wine PROGRAM     (tarnwick-cli.exe under Wine)
set -euo pipefail
wine_mode=false
if [ "$1" = --wine ]; then wine_mode=true; shift; fi
program=$1
count=${FLEET_SIZE:-200}
# The second pass's words are compared: English, whatever the user's language
# (Wine takes its language from LC_ALL too).
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Sixteen Wine programs that find no server each start one, and race; the
# prefix's server is up and its session booted before the first of them.
if $wine_mode; then "$here/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

template="$work/template"
mkdir -p "$template/cfg/system/simpleconfig" "$template/DATA/HK" "$template/DATA/NQ"
{
  printf '<simpleconfig>\r\n<section name="system">\r\n\t<entry name="markets" type="STRING">SH SZ HK</entry>\r\n</section>\r\n'
  for code in SH SZ HK NQ SG; do printf '<section name="%s"><entry name="name" type="STRING">%s</entry></section>\r\n' $code $code; done
  printf '</simpleconfig>\r\n'
} >"$template/cfg/system/simpleconfig/Market.xml"
echo d >"$template/DATA/HK/1.dat"
echo d >"$template/DATA/NQ/1.dat"
for i in $(seq "$count"); do cp -r "$template" "$work/t$i"; done

run_all() {
  local started
  started=$(date +%s.%N)
  seq "$count" | xargs -P 16 -I{} bash -c '
    folder="$1/t$2"
    status=0
    if [ "$3" = true ]; then
      out=$(WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$4" --folder "Z:${folder//\//\\}" ensure SZ NQ SG --purge </dev/null 2>"$folder.err") || status=$?
    else
      out=$("$4" --folder "$folder" ensure SZ NQ SG --purge </dev/null 2>"$folder.err") || status=$?
    fi
    printf "%s\n" "$out" | tr -d "\r" >"$folder.out"
    echo "$status" >"$folder.status"' _ "$work" {} "$wine_mode" "$program"
  echo "$(date +%s.%N) $started" | awk '{ printf "%.2f", $1 - $2 }'
}
# Whatever fails, a run says why: a status with no word is a fault of its own
# (Wine's errors are on, for when Wine fails before the program runs).
told() {  # TERMINAL
  local status
  status=$(cat "$work/t$1.status")
  [ "$status" = 0 ] && return 0
  [ -s "$work/t$1.err" ] || fail "terminal $1 ended with status $status and nothing on standard error" \
    "(standard output: $(cat "$work/t$1.out"))"
  fail "terminal $1 ended with status $status: $(cat "$work/t$1.out" "$work/t$1.err")"
}
first=$(run_all)
for i in $(seq "$count"); do
  told "$i"
  cmp -s "$work/t1/cfg/system/simpleconfig/Market.xml" "$work/t$i/cfg/system/simpleconfig/Market.xml" ||
    fail "terminal $i ended in another state (exit $(cat "$work/t$i.status"): $(cat "$work/t$i.out" "$work/t$i.err"))"
  [ -e "$work/t$i/DATA/HK" ] && fail "terminal $i still has DATA/HK"
done
grep -q 'type="STRING">SZ NQ SG<' "$work/t1/cfg/system/simpleconfig/Market.xml" || fail "the markets are not SZ NQ SG"
second=$(run_all)
for i in $(seq "$count"); do
  told "$i"
  [ "$(cat "$work/t$i.out")" = "nothing to change" ] || fail "terminal $i had something to do on the second pass: $(cat "$work/t$i.out")"
done
echo "fleet of $count terminals, 16 at a time: first pass ${first} s, second pass ${second} s"
