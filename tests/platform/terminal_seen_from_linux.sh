#!/usr/bin/env bash
# The Linux program sees a terminal that runs under Wine from the host folder:
# by the Unix path it was started by, and by its Windows path through the
# prefix's drive letters.
# Usage: terminal_seen_from_linux.sh LINUX_TARNWICK WIN32_HELPER   (WINEPREFIX set)
set -euo pipefail
# Wine programs of tests that run at once must not race to start the prefix's
# server: it is up, and its session booted, before this script's first.
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"
linux_program=$1
helper=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/eventually.sh"
export WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
# The words matched below are the English ones, whatever the machine speaks.
export LC_ALL=C.UTF-8

mkdir -p "$work/host/cfg/system/simpleconfig" "$WINEPREFIX/drive_c/terminal/cfg/system/simpleconfig"
document='<section name="g"><entry name="markets" type="STRING">SH</entry></section><section name="SH"></section>'
printf '%s' "$document" >"$work/host/cfg/system/simpleconfig/Market.xml"
printf '%s' "$document" >"$WINEPREFIX/drive_c/terminal/cfg/system/simpleconfig/Market.xml"
cp "$helper" "$work/host/term.exe"
cp "$helper" "$WINEPREFIX/drive_c/terminal/term.exe"

check() {  # FOLDER STARTED-AS [STARTED-IN]
  (cd "${3:-.}" && exec wine "$2" sleep 60000 </dev/null >/dev/null 2>&1) &
  pid=$!
  # Wine takes its time to start the program; ask until it is seen.
  err=
  seen() {
    err=$("$linux_program" --folder "$1" trim SH --dry-run 2>&1 >/dev/null)
    grep -q "is running (term.exe)" <<<"$err"
  }
  eventually seen "$1" || true
  # wine execs the program in the process it started as: $! is the terminal.
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  pid=
  grep -q "is running (term.exe)" <<<"$err" || fail "a terminal started as $2 was not seen: $err"
}
check "$work/host" "$work/host/term.exe"
check "$WINEPREFIX/drive_c/terminal" 'C:\terminal\term.exe'
# As the guide says to start it: from its folder, by a name relative to it.
check "$work/host" term.exe "$work/host"
# By a Windows path in another letter case than the folder's.
check "$WINEPREFIX/drive_c/terminal" 'C:\TERMINAL\TERM.EXE'
err=$("$linux_program" --folder "$work/host" trim SH --dry-run 2>&1 >/dev/null)
[ -z "$err" ] || fail "a terminal was reported with none running: $err"
rm -rf "$WINEPREFIX/drive_c/terminal"
echo "terminals under Wine seen from Linux, by Unix, Windows and relative paths"
