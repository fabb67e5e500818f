#!/usr/bin/env bash
# Makes a private Wine prefix at PREFIX (once), and sees that its wineserver
# runs and the session's boot is done, so that the Wine programs started after
# it, many at once, never start a server of their own. Headless (Wine's null
# display driver) unless --display asks for windows on the X display. Cheap
# when the server runs already: every test that runs Wine calls it first.
# The server it starts serves until `wineserver -k` (the test command's end).
# Usage: wine-prefix.sh [--display] PREFIX
set -euo pipefail
graphics=null
if [ "$1" = --display ]; then graphics=x11; shift; fi
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A server that runs serves: a program started now connects to it and waits
# for the session's boot itself, on Wine's own boot event.
if [ -f "$prefix/.tarnwick-ready" ] && wineserver -k0 2>/dev/null; then exit 0; fi

# Several Wine programs that find no server each start one, and some of them
# then end with status 1 before the program runs (Debian's wine records the
# server's folder in the prefix, and they race to make it). So one caller
# makes the prefix and starts the server while the others wait on this lock.
# The lock lies beside the prefix, which is removed and made again under it;
# nothing started here may inherit it (fd 9 closed), or it would be held for
# as long as the server runs.
mkdir -p "$(dirname "$prefix")"
exec 9>>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.tarnwick-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  wineboot --init </dev/null >/dev/null 2>&1 9>&-
  if [ "$graphics" = null ]; then
    # No display needed: the null graphics driver creates windows without one.
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 9>&-
  else
    # Without a window manager Wine draws its own frames.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 9>&-
  fi
  # Chinese text drawn with a CJK font, as for users (when the font is there).
  "$(dirname "$0")/wine-fonts.sh" "$prefix" >/dev/null 2>&1 9>&- || true
  # The registry is on disk once the server of the set-up has exited.
  wineserver -w 9>&-
  touch "$prefix/.tarnwick-ready"
fi
if ! wineserver -k0 2>/dev/null; then
  # Its output goes to a file, not to the caller's pipes: the server and
  # Wine's services outlive the caller, and a test runner would wait on a pipe
  # they hold open. `wineserver -p` returns once the server listens; the
  # first program's start returns once wineboot has booted the session (and
  # brought a copied or older prefix up to date).
  # (Status 2: another server took the lock first, which serves as well.)
  log="$prefix.server.log"
  if ! { { wineserver -p || [ $? = 2 ]; } && wine cmd /c exit; } </dev/null >"$log" 2>&1 9>&-; then
    echo "wine-prefix.sh: the Wine server of $prefix did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
fi
