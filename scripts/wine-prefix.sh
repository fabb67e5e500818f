#!/usr/bin/env bash
# Makes a private Wine prefix at PREFIX (once) and starts its wineserver, so
# that tests do not wait on Wine's services starting. Headless (Wine's null
# display driver) unless --display asks for windows on the X display.
# Usage: wine-prefix.sh [--display] PREFIX
set -euo pipefail
graphics=null
if [ "$1" = --display ]; then graphics=x11; shift; fi
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.tarnwick-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  wineboot --init </dev/null >/dev/null 2>&1
  if [ "$graphics" = null ]; then
    # No display needed: the null graphics driver creates windows without one.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  else
    # Without a window manager Wine draws its own frames.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  fi
  # Chinese text drawn with a CJK font, as for users (when the font is there).
  "$(dirname "$0")/wine-fonts.sh" "$prefix" >/dev/null 2>&1 || true
  wineserver -w
  touch "$prefix/.tarnwick-ready"
fi
# A wineserver may run already (a test run before this one): that one serves.
( wineserver -p || true; wine cmd /c exit ) </dev/null >/dev/null 2>&1
