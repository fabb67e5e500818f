#!/usr/bin/env bash
# The real tarnwick.exe under Wine, driven from another process: started in a
# folder that is no terminal's, it bears the failure caption and asks, naming
# the folder; the system's folder picker, titled in Chinese, takes the
# terminal's folder, which then lists, moves and shows a row's size in its
# tooltip. Started in a folder whose name code page 936 cannot write, it says
# so; started while another program holds Market.xml, it says that, and loads
# the document once the user comes back to it, and again on F5. The folder
# picked is remembered: the next start in the wrong folder opens it, a start
# one folder too deep opens the terminal above, and a remembered value that
# names no folder is passed over.
# Usage: wine_window.sh TARNWICK_EXE DRIVER_EXE DEMO_FOLDER   (WINEPREFIX set)
set -euo pipefail
# Wine programs of tests that run at once must not race to start the prefix's
# server: it is up, and its session booted, before this script's first.
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"
program=$1
driver_exe=$2
demo=$3
work=$(mktemp -d)
app_pid=
# What the program remembers of the user (the folder last picked) is the
# prefix's user's: none at the start, none left at the end.
forget() { wine reg delete 'HKCU\Software\Tarnwick' /f </dev/null >/dev/null 2>&1 || true; }
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  forget
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/eventually.sh"
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
export WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
driver() { timeout 60 wine "$driver_exe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
dos() { printf 'Z:%s' "${1//\//\\}"; }
start() {  # FOLDER: tarnwick.exe copied there and started from there
  cp "$program" "$1/tarnwick.exe"
  (cd "$1" && exec wine tarnwick.exe </dev/null >/dev/null 2>&1) &
  app_pid=$!
}
stop() {
  driver close >/dev/null
  eventually app_ended || fail "the window did not close"
  app_pid=
}
forget
failure=$(printf 'Orvalent-\346\234\254\345\267\245\345\205\267\345\217\252\350\203\275\347\224\250\344\272\216\346\226\260\351\207\221\350\236\215\347\273\210\347\253\257')

cp -r "$demo" "$work/host"
mkdir "$work/wrong"
start "$work/wrong"
[ "$(driver caption)" = "$failure" ] || fail "a wrong folder does not bear the failure caption"
asked=$(driver answer ok)
grep -qF "$(dos "$work/wrong")" <<<"$asked" || fail "the question does not name the folder tried: $asked"
grep -q "cfg\\\\system\\\\simpleconfig\\\\Market.xml" <<<"$asked" || fail "the question does not name the document: $asked"
[ "$(tail -n 2 <<<"$asked" | head -n 1)" = "选择文件夹…" ] || fail "the question's first button is not 选择文件夹…: $asked"
[ "$(tail -n 1 <<<"$asked")" = "取消" ] || fail "the question's second button is not 取消: $asked"
picker=$(driver pick "$(dos "$work/host")")
grep -q "^选择行情终端的安装文件夹" <<<"$picker" || fail "the picker's title is not Chinese: $picker"
[ "$(sed -n 2p <<<"$picker")" = "选择这个文件夹" ] || fail "the picker's OK button says: $picker"
driver wait-caption Tarnwick >/dev/null || fail "the folder picked was not loaded: $(driver caption)"
[ "$(driver count)" -gt 1 ] || fail "the folder picked lists no markets"
tip=$(driver tooltip "正在计算本地数据的大小…")
grep -q "^本地数据 .*个文件$" <<<"$tip" || fail "the first row's tooltip does not say its size: $tip"
# 上海证券交易所 trimmed by a double-click: its data folder goes, the caption says what it freed.
driver dblclick 0
driver wait-caption "$(printf 'Tarnwick - \345\267\262\346\270\205\347\220\206 DATA\\SH\357\274\214\351\207\212\346\224\276 ')$(sed -n 's/^本地数据 \(.*\)，.*/\1/p' <<<"$tip")" >/dev/null ||
  fail "after the purge the caption says: $(driver caption)"
[ -d "$work/host/DATA/SH" ] && fail "DATA/SH was not purged"
grep -q 'type="STRING">SZ ' "$work/host/cfg/system/simpleconfig/Market.xml" || fail "the trim was not written"
stop

# The folder picked is remembered for this user: started again in the wrong
# folder, the program opens it without asking, and says so.
start "$work/wrong"
caption=$(driver caption)
[ "$caption" = "Tarnwick - 已打开上次选择的文件夹：$(dos "$work/host")" ] ||
  fail "started again in the wrong folder, the caption says: $caption"
[ "$(driver count)" -gt 1 ] || fail "the folder remembered lists no markets"
stop
# Unzipped one folder too deep, into a folder named after the zip: the
# terminal in the folder that holds it is taken, and the caption says so.
mkdir "$work/host/Tarnwick-1.0.0-win64"
start "$work/host/Tarnwick-1.0.0-win64"
caption=$(driver caption)
[ "$caption" = "Tarnwick - 已打开上一级文件夹中的终端：$(dos "$work/host")" ] ||
  fail "one folder too deep, the caption says: $caption"
stop
# What is remembered is outside input: a value that names no folder is
# passed over, and the program starts as it did before anything was.
wine reg add 'HKCU\Software\Tarnwick' /v LastFolder /t REG_DWORD /d 7 /f </dev/null >/dev/null 2>&1 ||
  fail "the remembered value could not be replaced"
start "$work/wrong"
[ "$(driver caption)" = "$failure" ] || fail "a remembered value that is no folder was taken: $(driver caption)"
driver answer cancel >/dev/null
stop
forget

# A folder whose name code page 936 cannot write: refused with that reason.
korean="$work/한국터미널"
cp -r "$demo" "$korean"
start "$korean"
[ "$(driver caption)" = "$failure" ] || fail "an unspellable folder does not bear the failure caption"
asked=$(driver answer cancel)
grep -q "<U+D55C><U+AD6D>" <<<"$asked" || fail "the unspellable folder is not named: $asked"
grep -q "936" <<<"$asked" || fail "the reason is not the code page: $asked"
grep -q "没有市场配置文件" <<<"$asked" && fail "an unspellable folder is told as a missing document: $asked"
stop

# Market.xml held by another program: told with the reason; loaded once it
# is released and the user comes back to the window; F5 loads again.
market="$work/host/cfg/system/simpleconfig/Market.xml"
driver hold "$(dos "$market")" &
holder=$!
eventually test -e "$market.held" || fail "the document could not be held"
start "$work/host"
[ "$(driver caption)" = "$failure" ] || fail "a held document does not bear the failure caption"
asked=$(driver answer cancel)
grep -q "正被其他程序使用" <<<"$asked" || fail "a held document is not told as held: $asked"
grep -q "F5" <<<"$asked" || fail "the message does not say F5 loads it again: $asked"
touch "$market.release"
wait "$holder"
driver activate
driver wait-caption Tarnwick >/dev/null || fail "the released document was not loaded on activation"
before=$(driver count)
LC_ALL=C sed -i 's/type="STRING">SZ /type="STRING">/' "$market"
driver f5
fewer_rows() { [ "$(driver count)" -lt "$before" ]; }
eventually fewer_rows || true
[ "$(driver count)" -eq $((before - 1)) ] || fail "F5 did not load the document again"
stop
echo "wine window: wrong folder and picker, tooltip, purge caption, the folder remembered, one folder too deep, unspellable folder, held document, F5 all checked"
