#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless, in a private prefix
# (WINEPREFIX, set up by scripts/wine-prefix.sh) so the user's own is never touched.
# Wine's own errors stay on: when Wine fails before the program runs (a
# clash in the address space it lays out, say), they are all that says why.
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES="mscoree,mshtml="
: "${WINEPREFIX:?WINEPREFIX must name the prefix made by scripts/wine-prefix.sh}"
# CTest starts several at once: none of them may be the one that starts the
# prefix's server (they would race to), so the server is up before this one.
"$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-prefix.sh" "$WINEPREFIX" || exit
# A fixed address space: Wine's start lays out its own regions (the shared
# user data at 0x7ffe0000 among them) around where Linux put the process, and
# at random placements, about one start in a few thousand, they clash and
# Wine ends with status 1 before the program runs (test.sh runs the whole
# Windows suite so).
exec setarch -R wine "$@"
