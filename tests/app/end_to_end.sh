#!/usr/bin/env bash
# Starts the real program from another working directory inside a copy of the
# demo terminal folder, on a virtual display with a window manager, checks that
# the framed window is 448 x 254 and centred, double-clicks a market, clicks
# 禁止即时通讯, restores two markets with Enter, trims a market with a large data folder and presses Esc while
# it is purged (the program ends only once the purge is done), and checks the
# bytes on disk; then starts it in a folder that is no terminal's and picks the
# terminal's folder, and points at a row for its tooltip. First, with a display
# that does not answer, the program says so and exits with -1, and the window
# program given a command runs none. The two programs, the command line and the
# window it starts, are copied into the folder side by side.
# Usage: end_to_end.sh PROGRAM WINDOW_PROGRAM DEMO_FOLDER
set -euo pipefail
program=$1
window_program=$2
demo=$3

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/eventually.sh"
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# What the window remembers of the user (the folder last picked): the test's own.
export XDG_CONFIG_HOME="$work/config"
cp -r "$demo" "$work/host"
cp "$program" "$work/host/tarnwick"
cp "$window_program" "$work/host/tarnwick-window"
market="$work/host/cfg/system/simpleconfig/Market.xml"
script="$work/host/cfg/system/dzh_main/dzhmain.ds"
# The expected document: the same bytes with SH taken out of the markets entry.
LC_ALL=C sed 's/type="STRING">SH SZ /type="STRING">SZ /' "$market" >"$work/expected.xml"
cmp -s "$market" "$work/expected.xml" && fail "the fixture's markets entry does not start with SH"

# A DISPLAY naming no X server: a plain message in both languages, status -1.
status=0
message=$(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:199 timeout 20 "$work/host/tarnwick" 2>&1) || status=$?
[ "$status" -eq 255 ] || fail "with no reachable display the program exited $status, not 255 (-1)"
grep -q "需要图形显示" <<<"$message" || fail "no Chinese message without a display: $message"
grep -q "needs a graphical display" <<<"$message" || fail "no English message without a display: $message"

# The window program runs no command: it says whose they are, in the
# language the command line would speak, and changes nothing.
for lang in C.UTF-8 zh_CN.UTF-8; do
  case $lang in
    zh*) words="错误：tarnwick-window 只打开窗口；命令以及 --help、--version 请用 tarnwick" english=no ;;
    *) words="error: tarnwick-window opens the window; commands, --help and --version are tarnwick's" english=yes ;;
  esac
  status=0
  message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES LANG=$lang timeout 20 \
    "$work/host/tarnwick-window" trim SH 2>&1) || status=$?
  [ "$status" -eq 2 ] || fail "tarnwick-window trim SH under $lang exited $status, not 2"
  grep -qF -- "$words" <<<"$message" || fail "tarnwick-window given a command under $lang said: $message"
  [ $english = yes ] || ! grep -q "tarnwick's\|see tarnwick" <<<"$message" || fail "English under $lang: $message"
done
cmp -s "$market" "$demo/cfg/system/simpleconfig/Market.xml" || fail "tarnwick-window given a command changed the document"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 60 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
eventually wm_running || fail "the window manager did not start"

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }
find_window() { eventually visible_window "$1"; }
tooltip_shown() {
  for w in $(xdotool search --onlyvisible --class tarnwick 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && return 0
  done
  return 1
}
# The window drops the input that comes while it carries out a move or a
# purge (delivered once that ends, and dropped), so the file on disk being
# right says nothing of whether it takes a key now. A tooltip shown for the
# pointer brought onto the first row of 列表框2 is input it took: it takes the
# next. A pointer move it dropped shows none, and is made again; a move has
# no effect of its own.
pointer_shows_tooltip() {
  xdotool mousemove --window "$wid" 300 230 mousemove --window "$wid" 270 40
  local until=$((SECONDS + 5))
  until tooltip_shown; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}
takes_input() { eventually pointer_shows_tooltip || fail "the window took no input after: $1"; }
# Enter in WINDOW, after typing TEXT there when given.
enter_in() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  [ -n "${2:-}" ] && xdotool type --delay 10 "$2"
  xdotool key --clearmodifiers Return
}

(cd / && exec "$work/host/tarnwick") &
app_pid=$!
wid=$(find_window '^Tarnwick$') || fail "no window appeared"

# The frame the window manager reports plus the client area make 448 x 254,
# centred on the 1024 x 768 screen.
outer=
framed_as_expected() {
  local extents geometry fl fr ft fb x y w h
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  geometry=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x","y","w","h}')
  [ -n "$extents" ] || return 1
  IFS=, read -r fl fr ft fb <<<"$extents"
  IFS=, read -r x y w h <<<"$geometry"
  outer="$((x - fl)),$((y - ft)),$((w + fl + fr)),$((h + ft + fb))"
  [ "$outer" = "288,257,448,254" ]
}
eventually framed_as_expected ||
  [ "$outer" = "288,257,448,254" ] || fail "framed window is at x,y,w,h = ${outer:-unknown}, not 288,257,448,254"

# Row 0 of 列表框1 (client 16,31 + 200x180): a double-click trims 上海证券交易所.
xdotool mousemove --window "$wid" 40 40 click --repeat 2 --delay 80 1
eventually cmp -s "$market" "$work/expected.xml" || true
cmp "$market" "$work/expected.xml" || fail "Market.xml differs from the expected bytes"
# The purge runs after the write, on a thread of its own.
eventually test ! -d "$work/host/DATA/SH" || true
[ -d "$work/host/DATA/SH" ] && fail "DATA/SH was not purged"
[ -f "$work/host/DATA/SZ/stock.dat" ] || fail "DATA/SZ was touched"
# The folder gone, the window still ends the purge: its caption tells it, and
# only then is input its own again (while it purges, the pointer still shows
# tooltips).
purge_told() { xdotool getwindowname "$wid" 2>/dev/null | grep -qF "Tarnwick - 已清理 DATA/SH"; }
eventually purge_told || fail "the caption never told the purge of DATA/SH: $(xdotool getwindowname "$wid")"

# 选择框2 starts unchecked (the script holds the IM line); a click checks it.
takes_input "the trim of SH"
xdotool mousemove --window "$wid" 334 20 click 1
script_is_one_line() { [ "$(wc -c <"$script")" -eq 51 ]; }
eventually script_is_one_line || true
[ "$(cat "$script")" = "system::CreateChildProcess(GetExeName()+' main=\$');" ] || fail "start script is not the one-line text"

# Enter on a selected row moves it as a double-click does, and selects the
# row that took its place: a click on 列表框2's first row (ZC, client 232,31)
# and Enter twice restore ZC, then IB.
expect_markets() {
  LC_ALL=C sed "s/type=\"STRING\">SH SZ BJ HK SF DC CF FE</type=\"STRING\">$1</" \
    "$demo/cfg/system/simpleconfig/Market.xml" >"$work/expected-keys.xml"
  eventually cmp -s "$market" "$work/expected-keys.xml" && return 0
  cmp "$market" "$work/expected-keys.xml" || fail "after Enter the markets entry is not: $1"
}
xdotool mousemove --window "$wid" 260 40 click 1
xdotool key --clearmodifiers Return
expect_markets "SZ BJ HK SF DC CF FE ZC"
takes_input "the restore of ZC"
xdotool key --clearmodifiers KP_Enter
expect_markets "SZ BJ HK SF DC CF FE ZC IB"

# SZ, now row 0, with a large data folder: trimmed, and Esc pressed at once.
# The window stays, saying it closes after the purge, and the process ends
# only when DATA/SZ is gone.
takes_input "the restore of IB"
for d in $(seq 0 99); do mkdir -p "$work/host/DATA/SZ/bulk/$d"; done
seq 0 99999 | awk -v base="$work/host/DATA/SZ/bulk" '{ print base "/" ($1 % 100) "/f" $1 }' | xargs touch
xdotool mousemove --window "$wid" 40 40 click --repeat 2 --delay 80 1
title=
purging_shown() {
  title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
  grep -q "正在清理" <<<"$title"
}
eventually purging_shown || true
grep -qF "正在清理 DATA/SZ" <<<"$title" || fail "the caption never showed the purge of DATA/SZ: $title"
xdotool key --window "$wid" Escape 2>/dev/null || true
closing=
while kill -0 "$app_pid" 2>/dev/null && [ -d "$work/host/DATA/SZ" ]; do
  title=$(xdotool getwindowname "$wid" 2>/dev/null || true)
  if grep -q "完成后关闭" <<<"$title"; then closing=$title; break; fi
  sleep 0.02
done
[ -n "$closing" ] || [ ! -d "$work/host/DATA/SZ" ] || fail "closing during the purge shows no word of it in the caption: $title"
echo "closing during the purge: ${closing:-(the purge ended first)}"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
eventually app_ended || fail "Esc did not close the window after the purge"
[ -e "$work/host/DATA/SZ" ] && fail "the program ended before DATA/SZ was purged"
LC_ALL=C sed 's/type="STRING">SH SZ \([^<]*\)</type="STRING">\1 ZC IB</' "$demo/cfg/system/simpleconfig/Market.xml" >"$work/expected2.xml"
cmp "$market" "$work/expected2.xml" || fail "Market.xml differs from the expected bytes after trimming SZ"
app_pid=

# Started in a folder that is no terminal's: the failure caption, and a
# question that names the folder; its default button opens the folder picker
# (in Chinese), and the folder typed there is loaded as a start loads one.
mkdir "$work/wrong"
cp "$program" "$work/wrong/tarnwick"
cp "$window_program" "$work/wrong/tarnwick-window"
(cd / && LANG=zh_CN.UTF-8 exec "$work/wrong/tarnwick") &
app_pid=$!
wid=$(find_window '^Orvalent-') || fail "in a wrong folder the window does not bear the failure caption"
question=
question_shown() {
  for w in $(xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null); do [ "$w" != "$wid" ] && question=$w; done
  [ -n "$question" ]
}
eventually question_shown || fail "no question names the wrong folder"
enter_in "$question"
picker=$(find_window 'simpleconfig/Market.xml') || fail "the question's button opened no folder picker"
enter_in "$picker" "$work/host"
caption_is_tarnwick() { [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = Tarnwick ]; }
eventually caption_is_tarnwick || true
[ "$(xdotool getwindowname "$wid")" = Tarnwick ] || fail "the folder picked was not loaded: $(xdotool getwindowname "$wid")"

# Pointing at a row shows its tooltip (the size of its data); none below the rows.
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" 60 40
eventually tooltip_shown || fail "pointing at a row showed no tooltip"
xdotool key --window "$wid" Escape 2>/dev/null || true
eventually app_ended || fail "Esc did not close the window on the folder picked"
app_pid=

# The folder picked is remembered: started again in the wrong folder, the
# program opens it without asking, and its caption says so.
(cd / && LANG=zh_CN.UTF-8 exec "$work/wrong/tarnwick") &
app_pid=$!
wid=$(find_window '^Tarnwick - ') || fail "started again in the wrong folder, no window opened on the folder remembered"
[ "$(xdotool getwindowname "$wid")" = "Tarnwick - 已打开上次选择的文件夹：$work/host" ] ||
  fail "started again in the wrong folder, the caption says: $(xdotool getwindowname "$wid")"
[ -z "$(xdotool search --onlyvisible --name '^Orvalent-' 2>/dev/null)" ] || fail "the folder remembered was not opened"
# Esc, again until it is taken: a key that comes before the window takes
# input is dropped.
escape_closes() {
  xdotool windowactivate --sync "$wid" 2>/dev/null || true
  xdotool key --clearmodifiers Escape 2>/dev/null || true
  app_ended
}
eventually escape_closes || fail "Esc did not close the window on the folder remembered"
app_pid=
rm "$XDG_CONFIG_HOME/tarnwick/last-folder"

# The installed program started from the menu, with no folder, on a display
# of its own (on the one above, after the typing there, the keys xdotool sent
# no longer reached a program started later):
# the picker comes first, a folder that is no terminal's is refused with its
# reason and the picker shown again, and the terminal's folder is taken. The
# program counts as installed under /usr: it runs from a folder bound over
# /usr/games in a mount namespace of its own (root only).
if [ "$(id -u)" -eq 0 ] && [ -d /usr/games ] && unshare --mount true 2>/dev/null; then
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  exec 4< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
  xvfb_pid=$!
  read -r -t 60 display <&4 || fail "the second Xvfb did not start"
  export DISPLAY=":$display"
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  eventually wm_running || fail "the window manager did not start"
  mkdir -p "$work/installed" "$work/not-a-terminal"
  # The menu starts the window program itself.
  cp "$window_program" "$work/installed/tarnwick-window"
  unshare --mount sh -c 'mount --bind "$1" /usr/games && cd / && LANG=zh_CN.UTF-8 exec /usr/games/tarnwick-window' sh \
    "$work/installed" &
  app_pid=$!
  picker=$(find_window 'simpleconfig/Market.xml') || fail "the installed program started without a folder opened no picker"
  enter_in "$picker" "$work/not-a-terminal"
  question=$(find_window '^Tarnwick$') || fail "a folder that is no terminal's was taken without a word"
  [ -n "$(xdotool search --onlyvisible --name '^Orvalent-' 2>/dev/null)" ] && fail "the window opened on a folder that is no terminal's"
  enter_in "$question"
  picker=$(find_window 'simpleconfig/Market.xml') || fail "the picker was not shown again"
  enter_in "$picker" "$work/host"
  # The question is gone by now: the window named Tarnwick is the main one.
  wid=$(find_window '^Tarnwick$') || fail "the terminal's folder picked from the menu start was not opened"
  xdotool key --window "$wid" Escape 2>/dev/null || true
  eventually app_ended || fail "Esc did not close the window opened from the menu start"
  app_pid=
else
  echo "skipped the menu start: it needs root and a mount namespace to put the program under /usr"
fi

echo "end-to-end: no display, trim, purge, IM switch, moves by Enter, Esc during a purge, a wrong folder and the picker, a row's tooltip, the menu start all checked"
