#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless, in a private prefix
# (WINEPREFIX, set up by scripts/wine-prefix.sh) so the user's own is never touched.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:?WINEPREFIX must name the prefix made by scripts/wine-prefix.sh}"
# CTest starts several at once: none of them may be the one that starts the
# prefix's server (they would race to), so the server is up before this one.
"$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-prefix.sh" "$WINEPREFIX" || exit
exec wine "$@"
