#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless, in a private prefix
# (WINEPREFIX, set up by scripts/wine-prefix.sh) so the user's own is never touched.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:?WINEPREFIX must name the prefix made by scripts/wine-prefix.sh}"
exec wine "$@"
