#!/usr/bin/env bash
# Runs a Windows program under Wine with the prefix's DPI set to DPI
# (HKCU\Control Panel\Desktop LogPixels), and sets it back afterwards.
# Usage: at_dpi.sh DPI PROGRAM [ARGS...]   (WINEPREFIX set; run alone: the prefix is shared)
set -euo pipefail
# Wine programs of tests that run at once must not race to start the prefix's
# server: it is up, and its session booted, before this script's first.
"$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"
dpi=$1
shift
export WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="
key='HKCU\Control Panel\Desktop'
wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
trap 'wine reg delete "$key" /v LogPixels /f </dev/null >/dev/null 2>&1 || true' EXIT
TARNWICK_EXPECT_DPI=$dpi wine "$@" </dev/null
