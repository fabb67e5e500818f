#!/usr/bin/env bash
# Starts the real program from another working directory inside a copy of the
# demo terminal folder, on a virtual display, double-clicks a market, clicks
# 禁止即时通讯, closes it with Esc, and checks the bytes on disk.
# Usage: end_to_end.sh PROGRAM DEMO_FOLDER
set -euo pipefail
program=$1
demo=$2

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -r "$demo" "$work/host"
cp "$program" "$work/host/tarnwick"
market="$work/host/cfg/system/simpleconfig/Market.xml"
script="$work/host/cfg/system/dzh_main/dzhmain.ds"
# The expected document: the same bytes with SH taken out of the markets entry.
LC_ALL=C sed 's/type="STRING">SH SZ /type="STRING">SZ /' "$market" >"$work/expected.xml"
cmp -s "$market" "$work/expected.xml" && fail "the fixture's markets entry does not start with SH"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

(cd / && exec "$work/host/tarnwick") &
app_pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window appeared"

# Row 0 of 列表框1 (client 16,31 + 200x180): a double-click trims 上海证券交易所.
xdotool mousemove --window "$wid" 40 40 click --repeat 2 --delay 80 1
for _ in $(seq 50); do cmp -s "$market" "$work/expected.xml" && break; sleep 0.1; done
cmp "$market" "$work/expected.xml" || fail "Market.xml differs from the expected bytes"
[ -d "$work/host/DATA/SH" ] && fail "DATA/SH was not purged"
[ -f "$work/host/DATA/SZ/stock.dat" ] || fail "DATA/SZ was touched"

# 选择框2 starts unchecked (the script holds the IM line); a click checks it.
xdotool mousemove --window "$wid" 334 20 click 1
for _ in $(seq 50); do [ "$(wc -c <"$script")" -eq 51 ] && break; sleep 0.1; done
[ "$(cat "$script")" = "system::CreateChildProcess(GetExeName()+' main=\$');" ] || fail "start script is not the one-line text"

# The window is gone as soon as Esc is handled, so xdotool may report it missing.
xdotool key --window "$wid" Escape 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Esc did not close the window"
app_pid=
echo "end-to-end: trim, purge, IM switch and Esc all checked"
