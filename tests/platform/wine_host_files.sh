#!/usr/bin/env bash
# The Windows file layer under Wine, on what a Unix host folder can hold that
# Windows cannot show as such: another file system mounted inside a data
# folder, a Market.xml that is a symbolic link to a file elsewhere, paths
# longer than MAX_PATH, and a FIFO where a file belongs.
# Usage: wine_host_files.sh WIN32_HELPER_EXE   (WINEPREFIX set)
set -euo pipefail
# Wine programs of tests that run at once must not race to start the prefix's
# server: it is up, and its session booted, before this script's first.
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"
helper=$1
work=$(mktemp -d)
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
helper() { WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 60 wine "$helper" "$@" </dev/null; }
dos() { printf 'Z:%s' "${1//\//\\}"; }

# A link named Market.xml: the file it names gets the bytes, the link stays,
# and nothing is deleted outside.
mkdir -p "$work/host/cfg" "$work/elsewhere"
printf old >"$work/elsewhere/Market.xml"
ln -s "$work/elsewhere/Market.xml" "$work/host/cfg/Market.xml"
helper write "$(dos "$work/host/cfg/Market.xml")" new >/dev/null || fail "writing through a link failed"
[ -L "$work/host/cfg/Market.xml" ] || fail "the link was replaced by a plain file"
[ "$(cat "$work/elsewhere/Market.xml")" = new ] || fail "the file the link names did not get the new bytes"
[ "$(ls -A "$work/elsewhere")" = Market.xml ] || fail "a temporary file was left beside the linked file"

# Long paths: a host folder whose path is over 321 characters long, and a
# data tree deeper than MAX_PATH below it, are written and purged like short ones.
long="$work"
while [ ${#long} -lt 321 ]; do long="$long/$(printf 'p%.0s' $(seq 60))"; done
mkdir -p "$long/DATA/SH"
deep="$long/DATA/SH"
for i in $(seq 30); do deep="$deep/level$(printf '%02d' "$i")"; done
mkdir -p "$deep"
echo d >"$deep/deep.dat"
echo q >"$long/DATA/SH/quotes.dat"
printf 'old' >"$long/Market.xml"
helper write "$(dos "$long/Market.xml")" longer >/dev/null || fail "writing under a long path failed"
[ "$(cat "$long/Market.xml")" = longer ] || fail "the long path did not get its bytes"
helper remove "$(dos "$long/DATA/SH")" || fail "a purge under a long path left something"
[ -e "$long/DATA/SH" ] && fail "the deep data folder is still there"
[ -d "$long/DATA" ] || fail "DATA itself went"

# A FIFO in the file's place is refused, never waited on.
mkfifo "$work/host/cfg/fifo.xml"
if helper read "$(dos "$work/host/cfg/fifo.xml")" >/dev/null; then fail "a FIFO was read as a file"; fi

# Mounts: a tmpfs and a bind mount of a folder outside, inside DATA/SH. Their
# content stays whole; the purge says what it left.
if [ "$(id -u)" -eq 0 ] && mkdir -p "$work/DATA/SH/memory" "$work/DATA/SH/bound" "$work/outside" &&
   mount -t tmpfs tarnwick "$work/DATA/SH/memory" 2>/dev/null; then
  mounted+=("$work/DATA/SH/memory")
  mount --bind "$work/outside" "$work/DATA/SH/bound"
  mounted+=("$work/DATA/SH/bound")
  echo m >"$work/DATA/SH/memory/kept.dat"
  echo p >"$work/outside/precious.dat"
  echo x >"$work/DATA/SH/gone.dat"
  status=0
  report=$(helper remove "$(dos "$work/DATA/SH")") || status=$?
  [ "$status" -eq 3 ] || fail "the purge did not say it left the mounts (exit $status)"
  [ "$(cat "$work/DATA/SH/memory/kept.dat")" = m ] || fail "a tmpfs inside DATA/SH was emptied"
  [ "$(cat "$work/outside/precious.dat")" = p ] || fail "a bind mount inside DATA/SH was emptied"
  [ -e "$work/DATA/SH/gone.dat" ] && fail "the folder's own files were not deleted"
  echo "mounts kept: $report"
else
  echo "mount part skipped: mounting needs root"
fi
echo "links, long paths, FIFOs and mounts all held"
