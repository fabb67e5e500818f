#!/usr/bin/env bash
# tarnwick on Linux runs the command line without the toolkit and starts the
# window program for everything else: it needs no Qt library, loads none for
# a command, hands the window program its arguments (and, started from a
# terminal's folder without --folder, that folder), looks for it beside
# itself and then where the package puts it, and says so, in Chinese and
# English, exiting -1, when there is none.
# Usage: launcher_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
grep -qiE 'qt|xcb|libGL|libX' <<<"$needed" && fail "tarnwick needs toolkit libraries: $needed"

mkdir -p "$work/host/cfg/system/simpleconfig" "$work/plain" "$work/prefix/bin" "$work/prefix/lib/tarnwick"
printf '<section name="a">\r\n<entry name="markets" type="STRING">SH</entry>\r\n</section>\r\n<section name="SH">\r\n</section>\r\n' \
  >"$work/host/cfg/system/simpleconfig/Market.xml"
if command -v strace >/dev/null; then
  # A leak check cannot run under a tracer (an AddressSanitizer build).
  strace -f -qq -e trace=openat -o "$work/trace" env -u DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$program" --folder "$work/host" list >/dev/null
  loaded=$(grep -oE '[^/"]*(Qt|xcb)[^/"]*\.so[^"]*' "$work/trace" | sort -u | tr '\n' ' ' || true)
  [ -z "$loaded" ] || fail "list opened toolkit libraries: $loaded"
fi

# A window program that writes down how it was started.
stand_in() {
  printf '#!/bin/sh\nprintf "%%s|" "$0" "$@" >"%s"\nexit 7\n' "$work/started" >"$1"
  chmod +x "$1"
}
# Runs the copy at $1 with the rest as its arguments: "status|what the stand-in saw|stderr".
run() {
  local copy=$1 status=0
  shift
  rm -f "$work/started"
  (cd / && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$copy" "$@") >/dev/null 2>"$work/err" </dev/null || status=$?
  printf '%s|%s|%s' "$status" "$(cat "$work/started" 2>/dev/null)" "$(tr '\n' ' ' <"$work/err")"
}

cp "$program" "$work/plain/tarnwick"
got=$(run "$work/plain/tarnwick")
[[ $got == "255||"*"tarnwick-window"*"It comes in the package tarnwick"* ]] || fail "no window program: $got"
grep -q "窗口程序在软件包 tarnwick 中" "$work/err" || fail "no Chinese message without a window program: $(cat "$work/err")"

stand_in "$work/plain/tarnwick-window"
got=$(run "$work/plain/tarnwick" --folder "$work/host")
[ "$got" = "7|$work/plain/tarnwick-window|--folder|$work/host||" ] || fail "the window was not given the arguments: $got"
got=$(run "$work/plain/tarnwick")
[ "$got" = "7|$work/plain/tarnwick-window||" ] || fail "outside a terminal's folder, the window got: $got"
got=$(run "$work/plain/tarnwick" --folder "$work/host" list)
[[ $got == "0||" ]] || fail "a command started the window: $got"
got=$(run "$work/plain/tarnwick" --version)
[[ $got == "0||" ]] || fail "--version started the window: $got"

# In a terminal's folder, the window opens that terminal, as the program's own.
cp "$program" "$work/host/tarnwick"
stand_in "$work/host/tarnwick-window"
got=$(run "$work/host/tarnwick")
[ "$got" = "7|$work/host/tarnwick-window|--folder|$work/host||" ] || fail "in the terminal's folder, the window got: $got"

# Installed: bin/tarnwick starts lib/tarnwick/tarnwick-window.
cp "$program" "$work/prefix/bin/tarnwick"
stand_in "$work/prefix/lib/tarnwick/tarnwick-window"
got=$(run "$work/prefix/bin/tarnwick" --folder "$work/host")
[ "$got" = "7|$work/prefix/bin/../lib/tarnwick/tarnwick-window|--folder|$work/host||" ] ||
  fail "the installed layout's window got: $got"

# One that is there but cannot be run is told as it is.
chmod -x "$work/plain/tarnwick-window"
got=$(run "$work/plain/tarnwick")
[[ $got == "255||"*"$work/plain/tarnwick-window"*"ermission denied"* ]] || fail "an unrunnable window program: $got"

[ "$failures" = 0 ] || exit 1
echo "launcher: no toolkit, the window started with its arguments wherever it is installed"
