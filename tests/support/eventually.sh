# Sourced by the test scripts: eventually COMMAND [ARGS...] runs COMMAND until
# it succeeds, asking again as the programs under test move on, for at most a
# minute, which only a broken run reaches: a loaded machine takes seconds
# where a quiet one takes a blink, and what is awaited is the event, never an
# amount of time.
eventually() {
  local until=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}
