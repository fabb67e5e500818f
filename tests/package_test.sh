#!/usr/bin/env bash
# The release packages hold what a user needs, as their platforms expect it,
# and it works:
# - the zip: its two programs (small, with their icon, a manifest that asks
#   for per-monitor DPI, and version information in Chinese and English), the
#   JSON schema, the licence, the traders' guides and the administrators'
#   beside them, plain text that Notepad shows right, naming no file the zip
#   lacks; the same bytes from a second build of the commit in another
#   folder, with another time zone and umask; SHA256SUMS beside it, naming
#   every package;
# - the two .deb: tarnwick-cli (the command line, its manual pages in English
#   and Chinese, the schema, the guides) depends on no toolkit library and
#   its program links none; tarnwick (the window) depends on it; lintian finds
#   no error and no warning in either; installed into a scratch root by dpkg,
#   with this machine's packages for their dependencies only, tarnwick-cli on
#   a root whose database holds no toolkit library and tarnwick on top of it,
#   the command line runs on a copy of the demo terminal folder, each manual
#   page renders without a warning and names every command, option and exit
#   status the program knows and where the schema is, the Chinese one with
#   the English one's sections, the window opens from `tarnwick` without a
#   command, Qt's dialogs are Chinese in a Chinese locale only, and purged
#   they leave nothing behind;
# - the Ansible collection beside them (tests/ansible/collection_test.sh).
# Usage: package_test.sh ZIP DEB DEMO_FOLDER OBJDUMP SOURCE_DIR
#   (DEB: the window's tarnwick_<version>_amd64.deb; tarnwick-cli's and the
#   collection lie beside it)
set -euo pipefail
zip=$1
deb=$2
demo=$3
objdump=$4
source=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(basename "$zip" | sed -n 's/^Tarnwick-\(.*\)-win64\.zip$/\1/p')
[ -n "$version" ] || fail "the zip's name $(basename "$zip") carries no version"
[ "$(basename "$deb")" = "tarnwick_${version}_amd64.deb" ] || fail "the .deb is named $(basename "$deb")"
utf16_hex() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n'; }
# Where a hex needle starts in a hex haystack, in hex digits; -1 when absent.
offset_of() {
  local before=${1%%"$2"*}
  if [ "$before" = "$1" ]; then echo -1; else echo "${#before}"; fi
}

# Text a user reads: no Markdown left, and no file named that the package
# lacks (the terminal's own files and the examples' list of PCs aside).
check_guide() {
  local file=$1 what=$2 contents=$3
  local mark
  mark=$(grep -nE '\*\*|`|^#|<!--|\]\(' "$file" | head -1 || true)
  [ -z "$mark" ] || fail "$what keeps a Markdown mark: $mark"
  local developer
  developer=$(grep -nE 'scripts/|\.deb\b|cmake|\./|apt install' "$file" | head -1 || true)
  [ -z "$developer" ] || fail "$what speaks of the developers' files: $developer"
  local name
  for name in $(grep -oE '[A-Za-z0-9_.-]*[A-Za-z0-9_-]\.(exe|txt|sh|py|deb|zip|md|ps1|bat|cmd|dll|json|gz)\b' "$file" | sort -u); do
    [ "$name" = pcs.txt ] && continue
    grep -qxF "$name" <<<"$contents" || fail "$what names $name, which the package does not hold"
  done
}
# The traders' guide and the administrators' one, each under its own name
# (what each must and must not say is tests/packaging/guide_test.py's).
check_guide_parts() {
  local file=$1 what=$2 reader=$3
  local heading
  local -a headings
  case $reader in
    zh-traders) headings=("Tarnwick $version 使用说明" 它做什么 第一次使用 "标题栏显示“Orvalent-本工具只能用于新金融终端”" 报告问题) ;;
    en-traders) headings=("Tarnwick $version user guide" "What it does" "First use"
                          "What the caption \"Orvalent-本工具只能用于新金融终端\" means" "Reporting a problem") ;;
    zh-admin) headings=("Tarnwick $version 管理员说明" 管理员：批量设置 退出码) ;;
    en-admin) headings=("Tarnwick $version for administrators" "For administrators" "Exit status") ;;
  esac
  for heading in "${headings[@]}"; do
    grep -qF "$heading" "$file" || fail "$what has no part '$heading'"
  done
  local codes
  codes=$(tr -d '\r' <"$file" | grep -cE '^- [0-4] ' || true)
  case $reader in
    *-admin) [ "$codes" = 5 ] || fail "$what does not list the exit codes 0 to 4" ;;
    *) [ "$codes" = 0 ] || fail "$what, for traders, lists exit codes" ;;
  esac
}
declare -A guide_names=([zh-traders]=使用说明.txt [en-traders]=README.txt [zh-admin]=管理员说明.txt [en-admin]=ADMINISTRATORS.txt)

# The zip: the programs, the licence and the guides at its root, each entry
# with the commit's time, fixed permissions and no extra fields, the Chinese
# name flagged as UTF-8.
names=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$names" = "ADMINISTRATORS.txt LICENSE.txt README.txt tarnwick-cli.exe tarnwick-cli.schema.json tarnwick.exe 使用说明.txt 管理员说明.txt " ] ||
  fail "the zip holds $names"
epoch=$(git -C "$source" log -1 --format=%ct)
entries=$(/usr/bin/python3 - "$zip" "$epoch" <<'EOF'
import sys, time, zipfile
stamp = time.gmtime(int(sys.argv[2]) // 2 * 2)[:6]
for e in zipfile.ZipFile(sys.argv[1]).infolist():
    utf8 = bool(e.flag_bits & 0x800)
    print(e.filename, oct(e.external_attr >> 16), "commit-time" if e.date_time == stamp else e.date_time,
          "utf8" if utf8 else "-", "extra" if e.extra else "-")
EOF
)
want="ADMINISTRATORS.txt 0o100644 commit-time - -
LICENSE.txt 0o100644 commit-time - -
README.txt 0o100644 commit-time - -
tarnwick-cli.exe 0o100755 commit-time - -
tarnwick-cli.schema.json 0o100644 commit-time - -
tarnwick.exe 0o100755 commit-time - -
使用说明.txt 0o100644 commit-time utf8 -
管理员说明.txt 0o100644 commit-time utf8 -"
[ "$entries" = "$want" ] || fail "the zip's entries are not as a reproducible zip has them:
$entries"
unzip -q "$zip" -d "$work/zip"
zip_contents=$(unzip -Z1 "$zip")
for guide in "${guide_names[@]}" LICENSE.txt; do
  file="$work/zip/$guide"
  lf=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file" || true)
  [ "$lf" -gt 10 ] && [ "$lf" = "$crlf" ] || fail "$guide has $lf line ends, $crlf of them CR LF"
  iconv -f UTF-8 -t UTF-16 "$file" >/dev/null || fail "$guide is not UTF-8"
done
for reader in "${!guide_names[@]}"; do
  guide=${guide_names[$reader]}
  [ "$(head -c 3 "$work/zip/$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$guide has no UTF-8 byte order mark"
  check_guide "$work/zip/$guide" "the zip's $guide" "$zip_contents"
  check_guide_parts "$work/zip/$guide" "the zip's $guide" "$reader"
done
grep -q "tarnwick-cli.exe" "$work/zip/README.txt" || fail "the zip's README.txt does not name tarnwick-cli.exe"
cmp -s "$work/zip/tarnwick-cli.schema.json" "$source/cli/tarnwick-cli.schema.json" ||
  fail "the zip's tarnwick-cli.schema.json is not the command line's schema"

# The programs: small, with their resources; version information in a zh-CN
# block with a Chinese description and copyright, an English block beside
# it; no link time in the PE header.
declare -A description_zh=([tarnwick.exe]="行情终端市场精简" [tarnwick-cli.exe]="命令行")
# The command line writes its JSON with a JSON library: it may be larger.
# The window asks before a start script of the user's is replaced and keeps
# the script as it was (about 19 KiB).
declare -A budget_kib=([tarnwick.exe]=544 [tarnwick-cli.exe]=640)
for exe in tarnwick.exe tarnwick-cli.exe; do
  file="$work/zip/$exe"
  size=$(stat -c %s "$file")
  [ "$size" -le $((budget_kib[$exe] * 1024)) ] || fail "$exe is $size bytes, over ${budget_kib[$exe]} KiB"
  headers=$("$objdump" -p "$file")
  resources=$(sed -n '/The .rsrc Resource Directory section/,$p' <<<"$headers")
  for type in 0x000003 0x00000e 0x000010 0x000018; do  # icon, icon group, version, manifest
    grep -q "Entry: ID: $type" <<<"$resources" || fail "$exe has no resource of type $type"
  done
  grep -q '^Time/Date.* 1970$' <<<"$headers" || fail "$exe carries its link time: $(grep Time/Date <<<"$headers")"
  rsrc=$("$objdump" -s -j .rsrc "$file" | sed -n 's/^ [0-9a-f]* \(\([0-9a-f]\{2,8\} \)\{1,4\}\).*/\1/p' | tr -d ' \n')
  manifest_hex=$(printf 'PerMonitorV2' | od -An -tx1 | tr -d ' \n')
  grep -q "$manifest_hex" <<<"$rsrc" || fail "$exe's manifest asks for no per-monitor DPI"
  grep -q "$(utf16_hex "$version")" <<<"$rsrc" || fail "$exe's version information does not say $version"
  zh=$(offset_of "$rsrc" "$(utf16_hex 080404b0)")
  en=$(offset_of "$rsrc" "$(utf16_hex 040904b0)")
  [ "$zh" -ge 0 ] && [ "$en" -gt "$zh" ] || fail "$exe has no zh-CN block followed by an English one ($zh, $en)"
  for text in "${description_zh[$exe]}" "版权所有 ©" "Tarnwick 开发者"; do
    at=$(offset_of "$rsrc" "$(utf16_hex "$text")")
    [ "$at" -gt "$zh" ] && [ "$at" -lt "$en" ] || fail "$exe's zh-CN block does not say $text"
  done
  for text in "Copyright ©" "Tarnwick developers"; do
    at=$(offset_of "$rsrc" "$(utf16_hex "$text")")
    [ "$at" -gt "$en" ] || fail "$exe's English block does not say $text"
  done
  translation=$(offset_of "$rsrc" "0408b0040904b004")  # 0x804 and 0x409, both Unicode
  [ "$translation" -ge 0 ] || fail "$exe's version information does not name its two languages"
  echo "$exe: $size bytes, icon, version $version in Chinese and English, per-monitor DPI manifest"
done

# The checksums beside the zip, and a second build of the commit in another
# folder, another time zone and another umask: the same bytes.
sums="$(dirname "$zip")/SHA256SUMS"
[ -f "$sums" ] || fail "there is no SHA256SUMS beside the zip"
(cd "$(dirname "$zip")" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
grep -q "  $(basename "$zip")$" "$sums" || fail "SHA256SUMS does not name the zip"
for package in "$deb" "$(dirname "$deb")/tarnwick-cli_${version}_amd64.deb" "$(dirname "$deb")/tarnwick-terminal-$version.tar.gz"; do
  grep -q "  $(basename "$package")$" "$sums" || fail "SHA256SUMS does not name $(basename "$package")"
done
(
  cd "$source"
  umask 0002
  export TZ=Asia/Shanghai
  cmake --preset package-windows -B "$work/again" >/dev/null
  cmake --build "$work/again" --target package -j 4 >/dev/null
) || fail "the second Windows build failed"
again="$work/again/packages/$(basename "$zip")"
unzip -q "$again" -d "$work/zip-again"
for exe in tarnwick.exe tarnwick-cli.exe; do
  cmp "$work/zip/$exe" "$work/zip-again/$exe" || fail "two builds of one commit give two different $exe"
done
cmp "$zip" "$again" || fail "two builds of one commit give two different zips"
echo "zip: $(stat -c %s "$zip") bytes, the same bytes from a second build: $(sha256sum "$zip" | cut -c1-16)"

# The .deb packages: their fields, and what lintian says of them.
# tarnwick-cli holds the command line and needs no toolkit; tarnwick holds the
# window and needs it, and tarnwick-cli.
cli_deb="$(dirname "$deb")/tarnwick-cli_${version}_amd64.deb"
[ -f "$cli_deb" ] || fail "there is no $(basename "$cli_deb") beside $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends Recommends >"$work/fields"
grep -q "^Package: tarnwick$" "$work/fields" || fail "the window's package is not named tarnwick"
grep -q "^Version: $version$" "$work/fields" || fail "the package version is not $version"
grep -q "^Depends:.*libqt6widgets6" "$work/fields" || fail "the window's package does not depend on Qt's widgets"
grep -qE "^Depends:(.*,)? tarnwick-cli \(= $version\)" "$work/fields" || fail "the window's package does not depend on tarnwick-cli $version"
grep -qE "^Recommends:.*(fonts-wqy-microhei|fonts-noto-cjk)" "$work/fields" || fail "the package recommends no Chinese font"
grep -q "^Recommends:.*qt6-translations-l10n" "$work/fields" || fail "the package does not recommend Qt's translations"
dpkg-deb -f "$cli_deb" Package Version Depends Recommends >"$work/cli-fields"
grep -q "^Package: tarnwick-cli$" "$work/cli-fields" && grep -q "^Version: $version$" "$work/cli-fields" ||
  fail "the command line's package is $(head -2 "$work/cli-fields")"
! grep -qiE "qt|xcb|x11|gl|font|tarnwick" <(dpkg-deb -f "$cli_deb" Depends Recommends) ||
  fail "tarnwick-cli depends on more than the C and C++ libraries: $(dpkg-deb -f "$cli_deb" Depends Recommends)"
for package in "$cli_deb" "$deb"; do
  lintian_status=0
  lintian --pedantic --fail-on error,warning "$package" >"$work/lintian" 2>&1 || lintian_status=$?
  grep -v '^running with root privileges' "$work/lintian" || true
  [ "$lintian_status" = 0 ] && ! grep -qE '^[EW]: ' "$work/lintian" || fail "lintian finds errors or warnings in $(basename "$package")"
done
contents_of() { dpkg-deb -c "$1" | awk '{ print $NF }' | sed 's|^\./|/|'; }
cli_contents=$(contents_of "$cli_deb")
deb_contents=$(contents_of "$deb")
for path in /usr/bin/tarnwick /usr/share/man/man1/tarnwick.1.gz /usr/share/man/zh_CN/man1/tarnwick.1.gz /usr/share/tarnwick/tarnwick-cli.schema.json; do
  grep -qxF "$path" <<<"$cli_contents" || fail "tarnwick-cli does not hold $path"
done
for path in /usr/lib/tarnwick/tarnwick-window /usr/share/applications/tarnwick.desktop; do
  grep -qxF "$path" <<<"$deb_contents" || fail "tarnwick does not hold $path"
done
both=$(printf '%s\n%s\n' "$cli_contents" "$deb_contents" | grep -v '/$' | sort | uniq -d)
[ -z "$both" ] || fail "both packages hold $both"
# The command line links no toolkit: not even a library the toolkit brings.
dpkg-deb -x "$cli_deb" "$work/cli-files"
needed=$(objdump -p "$work/cli-files/usr/bin/tarnwick" | sed -n 's/^ *NEEDED *//p' | sort | tr '\n' ' ')
! grep -qiE 'qt|xcb|x11|gl|icu' <<<"$needed" || fail "tarnwick-cli's program links $needed"

# A scratch root with a dpkg database that holds this machine's entries for
# a package's dependencies only, so that dpkg checks them as apt would: the
# command line's first, alone (no toolkit library in the root's database),
# then the window's on top of it.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
add_dependencies() {  # PACKAGE
  local dependency
  for dependency in $(dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g'); do
    [ "$dependency" = tarnwick-cli ] && continue
    grep -qx "Package: $dependency" "$root/var/lib/dpkg/status" && continue
    dpkg-query -s "$dependency" >"$work/stanza" 2>/dev/null || fail "$(basename "$1") depends on $dependency, which this machine lacks"
    { cat "$work/stanza"; echo; } >>"$root/var/lib/dpkg/status"
  done
}
while read -r group; do
  found=false
  for alternative in $(tr '|' ' ' <<<"$group" | sed 's/([^)]*)//g'); do
    status=$(dpkg-query -W -f='${Status}' "$alternative" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] && found=true
  done
  $found || fail "the package recommends $group, none of which this machine has"
done < <(dpkg-deb -f "$deb" Recommends | tr ',' '\n')
listing() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -printf '%y %m %p\n' | sort); }
before=$(listing)
add_dependencies "$cli_deb"
! grep -qiE '^Package: .*(qt|xcb|x11)' "$root/var/lib/dpkg/status" || fail "the root holds a toolkit library before tarnwick-cli"
# The window's package alone is refused: it needs the command line's.
! dpkg --root="$root" --install "$deb" >"$work/dpkg" 2>&1 || fail "tarnwick installed without tarnwick-cli"
dpkg --root="$root" --purge tarnwick >/dev/null 2>&1 || true
dpkg --root="$root" --install "$cli_deb" >"$work/dpkg" 2>&1 || { cat "$work/dpkg"; fail "dpkg could not install tarnwick-cli on a root without Qt"; }
dpkg --root="$root" --verify tarnwick-cli >"$work/verify" 2>&1 && [ ! -s "$work/verify" ] ||
  { cat "$work/verify"; fail "the installed files differ from tarnwick-cli's"; }
cmp -s "$root/usr/share/tarnwick/tarnwick-cli.schema.json" "$source/cli/tarnwick-cli.schema.json" ||
  fail "the installed schema is not the command line's"
# Without the window's package, tarnwick without a command says where the window is.
cp -r "$demo" "$work/host"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/tarnwick" --folder "$work/host" >/dev/null 2>"$work/no-window" || status=$?
[ "$status" = 255 ] && grep -q "It comes in the package tarnwick" "$work/no-window" ||
  fail "tarnwick without the window's package exited $status: $(cat "$work/no-window")"
add_dependencies "$deb"
dpkg --root="$root" --install "$deb" >"$work/dpkg" 2>&1 || { cat "$work/dpkg"; fail "dpkg could not install tarnwick on top of tarnwick-cli"; }
dpkg --root="$root" --verify tarnwick >"$work/verify" 2>&1 && [ ! -s "$work/verify" ] ||
  { cat "$work/verify"; fail "the installed files differ from the package's"; }
while read -r path; do
  [ -e "$root$path" ] || fail "dpkg did not install $path"
done < <(printf '%s\n%s\n' "$cli_contents" "$deb_contents")
deb_contents=$(printf '%s\n%s\n' "$cli_contents" "$deb_contents")
desktop-file-validate "$root/usr/share/applications/tarnwick.desktop" || fail "the desktop entry is not valid"
# The menu starts the window program itself, which the package holds.
desktop_exec=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tarnwick.desktop")
[ -x "$root${desktop_exec%% *}" ] || fail "the desktop entry starts $desktop_exec, which the package does not hold"
for reader in "${!guide_names[@]}"; do
  guide=${guide_names[$reader]}
  file="$root/usr/share/doc/tarnwick-cli/$guide"
  [ -f "$file" ] || fail "tarnwick-cli does not install $guide in its doc folder"
  [ "$(grep -c $'\r' "$file" || true)" = 0 ] || fail "the .deb's $guide has CR line ends"
  check_guide "$file" "the .deb's $guide" "$(sed 's|.*/||' <<<"$deb_contents")"
  check_guide_parts "$file" "the .deb's $guide" "$reader"
done
grep -q "tarnwick --folder" "$root/usr/share/doc/tarnwick-cli/README.txt" || fail "the .deb's README.txt does not say how to start tarnwick"
grep -q "tarnwick-cli" "$root/usr/share/doc/tarnwick-cli/README.txt" || fail "the .deb's README.txt does not name the package tarnwick-cli"

# The installed program runs on a copy of the demo terminal folder.
program="$root/usr/bin/tarnwick"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" = "tarnwick $version" ] || fail "the installed program says another version"
listing_out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --folder "$work/host" list)
grep -q $'^SH\tin use\t' <<<"$listing_out" || fail "the installed program does not list the demo folder: $listing_out"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --folder "$work/host" trim SH >/dev/null
grep -q 'type="STRING">SZ ' "$work/host/cfg/system/simpleconfig/Market.xml" || fail "the installed program did not trim SH"

# The manual pages, English and Chinese: rendered without a warning (as
# lintian renders them), and naming every command, option and exit status
# that the program's own help names.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)
check_manual() {  # PAGE EXIT_STATUS_HEADING
  local page=$1 heading=$2 warnings manual option command status statuses exit_section
  [ -f "$page" ] || fail "tarnwick-cli does not install $page"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page $page renders with warnings: $warnings"
  manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -P cat -l "$page" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g')
  for option in $(grep -oE -- '(^|[ [])--?[a-z][a-z-]*' <<<"$help" | tr -d ' [' | sort -u); do
    grep -qE -- "(^|[ ,])$option([ ,=]|$)" <<<"$manual" || fail "the manual page $page does not name the option $option"
  done
  for command in $(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help"); do
    grep -qE "^ +$command( |$)" <<<"$manual" || fail "the manual page $page does not describe the command $command"
  done
  grep -qF /usr/share/tarnwick/tarnwick-cli.schema.json <<<"$manual" || fail "the manual page $page does not say where the JSON schema is"
  exit_section=$(sed -n "/^$heading/,/^[^ ]/p" <<<"$manual")
  statuses=$(awk '/[Ee]xit status:/ { found = 1; sub(/.*[Ee]xit status:/, "") } found' <<<"$help" |
    grep -oE '(^|[ ,])[0-9]+ ' | tr -d ' ,' | sort -u)
  [ -n "$statuses" ] || fail "the program's help gives no exit status"
  for status in $statuses; do
    grep -qE "^ +$status( |$)" <<<"$exit_section" || fail "the manual page $page does not give the exit status $status"
  done
  echo "$manual"
}
english=$(check_manual "$root/usr/share/man/man1/tarnwick.1.gz" "EXIT STATUS")
chinese=$(check_manual "$root/usr/share/man/zh_CN/man1/tarnwick.1.gz" "退出状态")
# The Chinese page is the English one's translation: the same sections in
# the same order, and Chinese text, not the English page under another name.
sections() { grep -E '^[^ ]' | sed '1d;$d'; }
[ "$(sections <<<"$english" | wc -l)" = "$(sections <<<"$chinese" | wc -l)" ] ||
  fail "the Chinese manual page has other sections than the English one: $(sections <<<"$chinese" | tr '\n' ' ')"
for heading in 名称 概要 描述 命令 选项 退出状态 信号 文件 环境变量 示例 报告问题; do
  grep -qx "$heading" <<<"$chinese" || fail "the Chinese manual page has no section $heading"
done
! grep -qE '[Ii]ssue tracker|问题跟踪' <<<"$english$chinese" || fail "a manual page sends its reader to an issue tracker"
for manual in "$english" "$chinese"; do
  grep -qF Market.xml.tarnwick-log <<<"$(sed -n '/^\(REPORTING BUGS\|报告问题\)/,$p' <<<"$manual")" ||
    fail "a manual page does not ask for the record of changes with a report"
done

# Qt's own dialogs speak Chinese in a Chinese locale, and only there: the
# program loads Qt's Chinese translation before it reads the market document.
loads_qt_chinese() {
  local fifo="$work/trace" pid="" loaded=no reached=no line
  mkfifo "$fifo"
  env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$1" QT_QPA_PLATFORM=offscreen \
    strace -f -qq -e trace=openat -o "$fifo" "$program" --folder "$work/host" >/dev/null 2>&1 &
  local tracer=$!
  while IFS= read -r line; do
    [ -n "$pid" ] || pid=${line%% *}
    if [[ $line == *"/qtbase_zh_CN.qm\""*" = "[0-9]* ]]; then loaded=yes; fi
    if [[ $line == *Market.xml* ]]; then reached=yes; break; fi
  done <"$fifo"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wait "$tracer" 2>/dev/null || true
  rm -f "$fifo"
  [ "$reached" = yes ] || fail "the installed program did not open its window under LANG=$1"
  echo "$loaded"
}
[ "$(loads_qt_chinese zh_CN.UTF-8)" = yes ] || fail "Qt's dialogs are not Chinese under LANG=zh_CN.UTF-8"
[ "$(loads_qt_chinese en_US.UTF-8)" = no ] || fail "Qt's dialogs are Chinese under LANG=en_US.UTF-8"

# Purged, the packages leave nothing behind.
dpkg --root="$root" --purge tarnwick tarnwick-cli >"$work/dpkg" 2>&1 || { cat "$work/dpkg"; fail "dpkg could not purge the packages"; }
after=$(listing)
[ "$before" = "$after" ] || fail "the purged packages left something behind: $(diff <(echo "$before") <(echo "$after") || true)"
left=$(ls "$root/var/lib/dpkg/info" | grep '^tarnwick' || true)
[ -z "$left" ] || fail "dpkg still holds $left"
! grep -qE '^Package: tarnwick(-cli)?$' "$root/var/lib/dpkg/status" || fail "dpkg still knows a package"
echo "deb: tarnwick-cli $(stat -c %s "$cli_deb") bytes and tarnwick $(stat -c %s "$deb") bytes, lintian clean; tarnwick-cli installed on a root without a toolkit library, tarnwick on top, run and purged without a trace"

# The Ansible collection beside them, as it ships.
collection="$(dirname "$deb")/tarnwick-terminal-$version.tar.gz"
"$source/tests/ansible/collection_test.sh" "$source/ansible/ansible_collections/tarnwick/terminal" "$version" "$collection" ||
  fail "the collection $(basename "$collection") is not as it should be"
echo "packages: zip, both .deb and the collection hold and run what they should"
