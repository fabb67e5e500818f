#!/usr/bin/env bash
# Makes a private, headless Wine prefix at $1 (once) and starts its wineserver,
# so that tests do not wait on Wine's services starting.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.tarnwick-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  wineboot --init </dev/null >/dev/null 2>&1
  # No display needed: the null graphics driver creates windows without one.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  # Chinese text drawn with a CJK font, as for users (when the font is there).
  "$(dirname "$0")/wine-fonts.sh" "$prefix" >/dev/null 2>&1 || true
  wineserver -w
  touch "$prefix/.tarnwick-ready"
fi
# A wineserver may run already (a test run before this one): that one serves.
( wineserver -p || true; wine cmd /c exit ) </dev/null >/dev/null 2>&1
