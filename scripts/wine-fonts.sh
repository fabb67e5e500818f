#!/usr/bin/env bash
# Makes Chinese text show under Wine without manual set-up: puts the CJK font
# WenQuanYi Micro Hei (Debian package fonts-wqy-microhei) into the Wine prefix
# and links it behind the fonts Wine draws windows and dialogs with, as the
# project's own tests do. Changes nothing else in the prefix.
# Usage: scripts/wine-fonts.sh [WINEPREFIX]   (default: $WINEPREFIX, else ~/.wine)
set -euo pipefail
prefix=${1:-${WINEPREFIX:-$HOME/.wine}}
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
echo "Linking the Chinese font WenQuanYi Micro Hei into the Wine prefix $prefix"
echo "把中文字体 WenQuanYi Micro Hei 链接到 Wine 前缀 $prefix，使中文不再显示为方框"
if [ ! -f "$font" ]; then
  echo "The font is missing: install it with  sudo apt-get install fonts-wqy-microhei  and run this again." >&2
  echo "缺少字体：请先运行  sudo apt-get install fonts-wqy-microhei  再运行本命令。" >&2
  exit 1
fi
if [ ! -d "$prefix/drive_c" ]; then
  echo "There is no Wine prefix at $prefix (start a Windows program with wine once to make one)." >&2
  echo "$prefix 不是 Wine 前缀（先用 wine 运行一次任意 Windows 程序即可生成）。" >&2
  exit 1
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix/drive_c/windows/Fonts"
cp -f "$font" "$prefix/drive_c/windows/Fonts/"
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI"; do
  wine reg add "$key" /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f </dev/null >/dev/null 2>&1
done
echo "Done: Chinese text shows in Windows programs run with this prefix. 完成。"
