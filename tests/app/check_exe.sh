#!/usr/bin/env bash
# A program of the zip must be one small file that needs nothing beyond
# Windows itself: at most KIB KiB (512 unless told), importing only DLLs that
# every Windows installation has, none of the DLLs named after KIB (which it
# loads when it first needs them), and with a memchr of its own.
# Usage: check_exe.sh EXE OBJDUMP [KIB [DLL...]]
set -euo pipefail
exe=$1
objdump=$2
kib=${3:-512}
shift $(($# < 3 ? $# : 3))
size=$(stat -c %s "$exe")
[ "$size" -le $((kib * 1024)) ] || { echo "FAIL: $exe is $size bytes, over $kib KiB"; exit 1; }
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
[ -n "$imports" ] || { echo "FAIL: no import table found in $exe"; exit 1; }
for dll in $imports; do
  for unwanted in "$@"; do
    [ "$dll" != "$unwanted" ] || { echo "FAIL: $exe imports $dll at its start"; exit 1; }
  done
  case "$dll" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|MSVCRT.DLL|ADVAPI32.DLL|SHELL32.DLL|OLE32.DLL|UXTHEME.DLL) ;;
    *) echo "FAIL: $exe imports $dll, which Windows does not provide"; exit 1 ;;
  esac
done
# Its memchr is its own (app/win32/memchr.cpp): msvcrt.dll's goes a byte at a
# time under Wine.
headers=$("$objdump" -p "$exe")
if grep -qw memchr <<<"$headers"; then echo "FAIL: $exe takes memchr from a DLL"; exit 1; fi
echo "$(basename "$exe"): $size bytes, imports: $(echo $imports)"
