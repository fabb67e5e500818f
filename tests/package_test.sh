#!/usr/bin/env bash
# The release packages hold what a user needs, and it works: the zip's two
# programs (small, with their version, icon and a manifest that asks for
# per-monitor DPI) and guides Notepad shows right; the .deb unpacked into a
# scratch root runs on a copy of the demo terminal folder.
# Usage: package_test.sh ZIP DEB DEMO_FOLDER OBJDUMP
set -euo pipefail
zip=$1
deb=$2
demo=$3
objdump=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(basename "$zip" | sed -n 's/^Tarnwick-\(.*\)-win64\.zip$/\1/p')
[ -n "$version" ] || fail "the zip's name $(basename "$zip") carries no version"
[ "$(basename "$deb")" = "tarnwick_${version}_amd64.deb" ] || fail "the .deb is named $(basename "$deb")"

# The zip: exactly the two programs and the two guides, at its root.
names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$names" = "README-en.txt README-zh-CN.txt tarnwick-cli.exe tarnwick.exe " ] || fail "the zip holds $names"
unzip -q "$zip" -d "$work/zip"
for guide in README-zh-CN.txt README-en.txt; do
  file="$work/zip/$guide"
  [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$guide has no UTF-8 byte order mark"
  lf=$(tr -cd '\n' <"$file" | wc -c)
  crlf=$(grep -c $'\r$' "$file" || true)
  [ "$lf" -gt 10 ] && [ "$lf" = "$crlf" ] || fail "$guide has $lf line ends, $crlf of them CR LF"
  iconv -f UTF-8 -t UTF-16 "$file" >/dev/null || fail "$guide is not UTF-8"
done
grep -q "第一次使用" "$work/zip/README-zh-CN.txt" || fail "the Chinese guide has no first-use part"
grep -q "First use" "$work/zip/README-en.txt" || fail "the English guide has no first-use part"
for exe in tarnwick.exe tarnwick-cli.exe; do
  file="$work/zip/$exe"
  size=$(stat -c %s "$file")
  [ "$size" -le 524288 ] || fail "$exe is $size bytes, over 512 KiB"
  resources=$("$objdump" -p "$file" | sed -n '/The .rsrc Resource Directory section/,$p')
  for type in 0x000003 0x00000e 0x000010 0x000018; do  # icon, icon group, version, manifest
    grep -q "Entry: ID: $type" <<<"$resources" || fail "$exe has no resource of type $type"
  done
  rsrc=$("$objdump" -s -j .rsrc "$file" | sed -n 's/^ [0-9a-f]* \(\([0-9a-f]\{2,8\} \)\{1,4\}\).*/\1/p' | tr -d ' \n')
  manifest_hex=$(printf 'PerMonitorV2' | od -An -tx1 | tr -d ' \n')
  grep -q "$manifest_hex" <<<"$rsrc" || fail "$exe's manifest asks for no per-monitor DPI"
  version_hex=$(printf '%s' "$version" | iconv -f ASCII -t UTF-16LE | od -An -tx1 | tr -d ' \n')
  grep -q "$version_hex" <<<"$rsrc" || fail "$exe's version information does not say $version"
  echo "$exe: $size bytes, icon, version $version and per-monitor DPI manifest"
done

# The .deb: its fields, its files, and the program run from the scratch root.
dpkg-deb -f "$deb" Package Version Depends >"$work/fields"
grep -q "^Package: tarnwick$" "$work/fields" || fail "the package is not named tarnwick"
grep -q "^Version: $version$" "$work/fields" || fail "the package version is not $version"
grep -q "libqt6widgets6" "$work/fields" || fail "the package does not depend on Qt's widgets"
dpkg -x "$deb" "$work/root"
for file in usr/bin/tarnwick usr/share/applications/tarnwick.desktop usr/share/icons/hicolor/256x256/apps/tarnwick.png \
            usr/share/icons/hicolor/48x48/apps/tarnwick.png usr/share/doc/tarnwick/README-zh.txt; do
  [ -e "$work/root/$file" ] || fail "the package has no /$file"
done
grep -q '^Exec=tarnwick$' "$work/root/usr/share/applications/tarnwick.desktop" || fail "the desktop entry does not start tarnwick"
grep -q '^Icon=tarnwick$' "$work/root/usr/share/applications/tarnwick.desktop" || fail "the desktop entry has no icon"
[ "$("$work/root/usr/bin/tarnwick" --version)" = "tarnwick $version" ] || fail "the installed program says another version"
cp -r "$demo" "$work/host"
listing=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tarnwick" --folder "$work/host" list)
grep -q $'^SH\tin use\t' <<<"$listing" || fail "the installed program does not list the demo folder: $listing"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tarnwick" --folder "$work/host" trim SH >/dev/null
grep -q 'type="STRING">SZ ' "$work/host/cfg/system/simpleconfig/Market.xml" || fail "the installed program did not trim SH"
echo "packages: zip and .deb hold and run what they should"
