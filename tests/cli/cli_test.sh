#!/usr/bin/env bash
# The administrators' command line, run as a script would run it, against a
# small hand-written host folder laid out afresh for each case: its output,
# its exit status, the market document's bytes and the data folders left.
# Usage: cli_test.sh PROGRAM           (Linux: the tarnwick program)
#        cli_test.sh --wine PROGRAM    (tarnwick-cli.exe under Wine, WINEPREFIX set)
set -euo pipefail
# A command that ends the script under set -e says so, not only the status.
trap 'echo "cli_test.sh: line $LINENO: $BASH_COMMAND exited $?" >&2' ERR
wine_mode=false
if [ "$1" = --wine ]; then wine_mode=true; shift; fi
program=$(readlink -f "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
schema="$here/../../cli/tarnwick-cli.schema.json"
# The cases compare English words unless they ask for Chinese, whatever the
# user's language.
export LC_ALL=C.UTF-8
# Programs run here at once (the parallel writers): the prefix's server is up
# and its session booted before the first, or they race to start one.
if $wine_mode; then "$here/../../scripts/wine-prefix.sh" "${WINEPREFIX:?WINEPREFIX names the prefix}"; fi
work=$(mktemp -d)
trap 'chattr -i "$work"/host/cfg/system/simpleconfig/Market.xml 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp936() { iconv -f UTF-8 -t CP936; }
section() { printf '<section name="%s">\r\n\t<entry name="name" type="STRING">%s</entry>\r\n</section>\r\n' "$1" "$(printf %s "$2" | cp936)"; }
document() {
  printf '<?xml version="1.0" encoding="gb2312"?>\r\n<simpleconfig>\r\n<section name="system">\r\n'
  printf '\t<entry name="markets" type="STRING">%s</entry>\r\n</section>\r\n' "$1"
  section SH 上海; section SZ 深圳; section HK 香港; section NQ 纳斯达克; section FE 外汇-测试
  printf '</simpleconfig>\r\n'
}
market() { echo "$work/host/cfg/system/simpleconfig/Market.xml"; }
script() { echo "$work/host/cfg/system/dzh_main/dzhmain.ds"; }

# The host folder: SH SZ HK in use, NQ trimmed, FE hidden by its "-"; data
# folders for SH, NQ and FE.
lay_out() {
  chattr -i "$(market)" 2>/dev/null || true
  rm -rf "$work/host"
  mkdir -p "$work/host/cfg/system/simpleconfig" "$work/host/cfg/system/dzh_main"
  document "SH SZ HK" >"$(market)"
  printf "system::CreateChildProcess(GetExeName()+' main=\$');\r\nsystem::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');" >"$(script)"
  for code in SH NQ FE; do mkdir -p "$work/host/DATA/$code/day"; echo d >"$work/host/DATA/$code/day/1.dat"; done
  touch -d '2020-01-01' "$(market)" "$(script)"
}

folder_arg() { if $wine_mode; then printf 'Z:%s' "${work//\//\\}\\host"; else printf '%s' "$work/host"; fi; }
# Runs the program in the language of $speak (English unless set: the cases
# compare its words); its output, with line ends made plain, in $out and $err.
# Wine takes the user's language from LC_ALL even where the locale is not
# generated.
invoke() {
  local status=0
  if $wine_mode; then
    LC_ALL=${speak:-C.UTF-8} WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 120 wine "$program" \
      --folder "$(folder_arg)" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  else
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL="${speak:-C.UTF-8}" timeout 120 "$program" \
      --folder "$(folder_arg)" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  fi
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  # Killed by a signal (an abort among them): what it said first, for the failure.
  [ "$status" -lt 128 ] || printf 'the program (%s) ended by signal %d, saying:\n%s\n' "$*" "$((status - 128))" "$err" >&2
  # Where the document and the start script were kept before their first
  # change: said last, and checked apart from the lines of each case.
  kept=$(grep '^kept the market document as it was: ' <<<"$out" || true)
  kept_script=$(grep '^kept the start script as it was: ' <<<"$out" || true)
  out=$(grep -vE '^kept the (market document|start script) as it was: ' <<<"$out" || true)
  return $status
}
# The output of the last invoke is one JSON object the schema accepts, of
# which each Python expression over it (j) holds.
json_holds() { /usr/bin/python3 "$here/check_json.py" "$schema" "$@" <"$work/out"; }
entry() { LC_ALL=C sed -n 's/.*<entry name="markets" type="STRING">\(.*\)<\/entry>.*/\1/p' "$(market)"; }
data_left() { (cd "$work/host/DATA" 2>/dev/null && ls | tr '\n' ' ' | sed 's/ $//'); }
# Which file a name stands for and when it last changed, to the nanosecond: a
# write, by rename or in place, changes it.
mtime() { stat -c '%i %.9Y %.9Z' "$1"; }

# Each case: arguments | exit status | the lines it prints (| between them) |
# the markets entry after | the data folders left.
while IFS='|' read -r args want_status want_out want_entry want_data; do
  [ -z "$args" ] && continue
  lay_out
  before=$(mtime "$(market)")
  status=0
  # shellcheck disable=SC2086
  invoke $args || status=$?
  what="[$args]"
  [ "$status" = "$want_status" ] || fail "$what exited $status, not $want_status (stderr: $err)"
  want_lines=${want_out//;/$'\n'}
  # The table writes a data folder as Windows does; Linux writes DATA/SH.
  $wine_mode || want_lines=${want_lines//DATA\\/DATA/}
  [ "$out" = "$want_lines" ] || fail "$what printed:
$out
instead of:
$want_lines"
  [ "$(entry)" = "$want_entry" ] || fail "$what left the markets entry '$(entry)', not '$want_entry'"
  [ "$(data_left)" = "$want_data" ] || fail "$what left DATA holding '$(data_left)', not '$want_data'"
  if [ "$(entry)" = "SH SZ HK" ] && [ "$(mtime "$(market)")" != "$before" ]; then fail "$what wrote a document it did not change"; fi
  expected=$(mktemp)
  document "$(entry)" >"$expected"
  cmp -s "$expected" "$(market)" || fail "$what changed bytes outside the markets entry"
  rm -f "$expected"
  # The same with --json: one object the schema accepts, with the same status.
  lay_out
  status=0
  # shellcheck disable=SC2086
  invoke --json $args || status=$?
  [ "$status" = "$want_status" ] || fail "$what --json exited $status, not $want_status"
  changes=True
  [ "$want_out" = "nothing to change" ] || [ "$status" != 0 ] && changes=False
  json_holds "j['status'] == $status" "j['changed'] == $changes" \
    "($status == 0) == (j['errors'] == [])" || fail "$what --json printed that"
  [ "$(entry)" = "$want_entry" ] || fail "$what --json left the markets entry '$(entry)', not '$want_entry'"
done <<'EOF'
trim SH|0|trimmed SH 上海|SZ HK|FE NQ SH
trim SH HK|0|trimmed SH 上海;trimmed HK 香港|SZ|FE NQ SH
trim SH --purge|0|trimmed SH 上海;purged DATA\SH: 3 entries removed|SZ HK|FE NQ
trim NQ --purge|0|purged DATA\NQ: 3 entries removed|SH SZ HK|FE SH
trim NQ|0|nothing to change|SH SZ HK|FE NQ SH
restore NQ|0|restored NQ 纳斯达克|SH SZ HK NQ|FE NQ SH
restore SH|0|nothing to change|SH SZ HK|FE NQ SH
ensure SZ NQ --purge|0|trimmed SH 上海;trimmed HK 香港;restored NQ 纳斯达克;purged DATA\SH: 3 entries removed;purged DATA\FE: 3 entries removed|SZ NQ|NQ
ensure SH SZ HK|0|nothing to change|SH SZ HK|FE NQ SH
trim SH --dry-run --purge|0|would trim SH 上海;would purge DATA\SH|SH SZ HK|FE NQ SH
ensure HK --dry-run|0|would trim SH 上海;would trim SZ 深圳|SH SZ HK|FE NQ SH
trim XX SH YY|2||SH SZ HK|FE NQ SH
trim|2||SH SZ HK|FE NQ SH
restore SH --purge|2||SH SZ HK|FE NQ SH
frobnicate|2||SH SZ HK|FE NQ SH
trim sh|0|trimmed SH 上海|SZ HK|FE NQ SH
trim -- SH|0|trimmed SH 上海|SZ HK|FE NQ SH
EOF

# The listing: every market with its state, the hidden one included, and the
# size of its data folder.
lay_out
invoke list || fail "list exited $?"
[ "$out" = "$(printf 'SH\tin use\t上海\t2 bytes\nSZ\tin use\t深圳\t-\nHK\tin use\t香港\t-\nNQ\ttrimmed\t纳斯达克\t2 bytes\nFE\thidden\t外汇-测试\t2 bytes')" ] ||
  fail "list printed:
$out"
invoke list --json || fail "list --json exited $?"
grep -q '"code":"FE","name":"\\u5916\\u6c47-\\u6d4b\\u8bd5","state":"hidden","hidden":true,"data_bytes":2' <<<"$out" ||
  fail "list --json printed $out"

# The instant-messaging switch: set once, then nothing to do.
lay_out
invoke im on || fail "im on exited $?"
[ "$out" = "set 禁止即时通讯 on: the instant-messaging component is not started" ] || fail "im on printed $out"
[ "$(cat "$(script)")" = "system::CreateChildProcess(GetExeName()+' main=\$');" ] || fail "im on left the script $(cat "$(script)")"
written=$(mtime "$(script)")
invoke im on || fail "im on again exited $?"
[ "$out" = "nothing to change" ] || fail "im on again printed $out"
[ "$(mtime "$(script)")" = "$written" ] || fail "im on again wrote the script"
status=0; invoke im maybe || status=$?
[ "$status" = 2 ] || fail "im maybe exited $status"

# A start script that is there and cannot be read (a folder in its place): its
# state is not known, so nothing is changed and why is told.
lay_out
rm "$(script)"
mkdir "$(script)"
status=0; invoke im on || status=$?
[ "$status" = 4 ] || fail "im on with an unreadable script exited $status, not 4"
# The script is named as the platform writes its paths.
if $wine_mode; then
  script_shown="Z:${work//\//\\}\\host\\cfg\\system\\dzh_main\\dzhmain.ds"
else
  script_shown="$(script)"
fi
[[ "$err" == "error: the start script $script_shown cannot be read ("* ]] || fail "im on with an unreadable script said $err"
[ -d "$(script)" ] || fail "im on replaced a script it could not read"

# A start script that holds a line of the user's besides the terminal's own:
# a switch that would replace it names the line and changes nothing without
# --force; with it, the script as it was is kept and the line is told as
# gone; reset puts it back byte for byte, and names a line added since before
# it goes. A switch to the state the script gives already replaces nothing.
one_line="system::CreateChildProcess(GetExeName()+' main=\$');"
plugin='plugin::Load("行情助手.dll");'
lay_out
printf '%s\r\n%s\r\n%s' "$one_line" "$(printf %s "$plugin" | cp936)" \
  "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');" >"$(script)"
cp "$(script)" "$work/script-as-it-was"
invoke im off || fail "im off on a script with a plugin line exited $?"
[ "$out" = "nothing to change" ] && [ -z "$err" ] || fail "im off on a script with a plugin line printed $out ($err)"
for args in "im on" "--dry-run im on" "--check im on" "im block"; do
  status=0
  # shellcheck disable=SC2086
  invoke --json $args || status=$?
  [ "$status" = 4 ] && json_holds "[e['code'] for e in j['errors']] == ['script_other_lines']" \
    "[w['code'] for w in j['warnings']] == ['script_other_lines']" "'$plugin' in j['errors'][0]['message']" \
    "'$plugin' in j['warnings'][0]['message']" "j['im'] == 'off'" "not j['changed']" "j['changes'] == []" \
    "[m['code'] for m in j['markets'] if m['state'] == 'in use'] == ['SH', 'SZ', 'HK']" ||
    fail "[$args] on a script with a plugin line exited $status"
  cmp -s "$work/script-as-it-was" "$(script)" && [ ! -e "$(script).tarnwick-original" ] ||
    fail "[$args] without --force changed the script or kept a copy"
done
status=0; invoke im on || status=$?
[ "$status" = 4 ] && grep -qF "$plugin" <<<"$err" && grep -q -- '--force' <<<"$err" ||
  fail "im on without --force exited $status and said $err"
invoke --json im on --force || fail "im on --force exited $?"
json_holds "[w['code'] for w in j['warnings']] == ['script_other_lines']" "j['im'] == 'on'" "j['changed']" \
  "[c['action'] for c in j['changes']] == ['im', 'keep_original']" "j['changes'][0]['dropped'] == ['$plugin']" ||
  fail "im on --force printed that"
[ "$(cat "$(script)")" = "$one_line" ] || fail "im on --force left the script $(cat "$(script)")"
cmp -s "$work/script-as-it-was" "$(script).tarnwick-original" || fail "the start script's copy is not the script as it was"
invoke history || fail "history exited $?"
grep -q $'\tim block\tdone\tim allow -> im block$' <<<"$out" && grep -qF $'\tdropped from the start script: '"$plugin" <<<"$out" ||
  fail "history did not tell the switch and the line it dropped: $out"
printf '\r\nmy_line();' >>"$(script)"
status=0; invoke reset --json || status=$?
[ "$status" = 4 ] && json_holds "[e['code'] for e in j['errors']] == ['script_other_lines']" "'my_line();' in j['errors'][0]['message']" ||
  fail "reset over a line added since exited $status"
[ "$(cat "$(script)")" = "$one_line"$'\r\nmy_line();' ] || fail "a refused reset changed the script"
invoke reset --force --json || fail "reset --force exited $?"
json_holds "[c['action'] for c in j['changes']] == ['reset']" "j['changes'][0]['path'].endswith('dzhmain.ds.tarnwick-original')" \
  "j['im'] == 'off'" || fail "reset --force printed that"
cmp -s "$work/script-as-it-was" "$(script)" || fail "reset did not put the start script back byte for byte"
[ "$(entry)" = "SH SZ HK" ] || fail "the reset of the start script changed the markets entry"
invoke reset || fail "reset again exited $?"
[ "$out" = "nothing to change" ] || fail "reset again printed $out"

# Idempotence: ensure twice; the second run writes nothing at all.
lay_out
invoke ensure SZ NQ --purge || fail "ensure exited $?"
first=$(mtime "$(market)")
invoke ensure SZ NQ --purge || fail "ensure again exited $?"
[ "$out" = "nothing to change" ] || fail "ensure again printed $out"
[ "$(mtime "$(market)")" = "$first" ] || fail "ensure again wrote the document"

# A purge that leaves an entry: done in part.
lay_out
echo k >"$work/host/DATA/SH/.keep"
status=0; invoke trim SH --purge || status=$?
[ "$status" = 1 ] || fail "a purge that left an entry exited $status, not 1"
grep -q '^purge of DATA[\\/]SH left 1 entries, first .*\.keep: ' <<<"$out" || fail "the purge that left an entry printed $out"
[ "$(entry)" = "SZ HK" ] || fail "the trim did not stand when its purge left an entry"

# An unusable document, and a document that may not be written.
lay_out
printf '<section name="only">' >"$(market)"
status=0; invoke trim SH || status=$?
[ "$status" = 3 ] || fail "an unusable document gave exit $status, not 3"
lay_out
if ! $wine_mode && [ "$(id -u)" -eq 0 ] && chattr +i "$(market)" 2>/dev/null; then :; else chmod 444 "$(market)"; fi
status=0; invoke trim SH --purge || status=$?
chattr -i "$(market)" 2>/dev/null || true
chmod 644 "$(market)"
[ "$status" = 4 ] || fail "a document that may not be written gave exit $status, not 4"
[ "$(entry)" = "SH SZ HK" ] || fail "a failed write changed the document"
[ -d "$work/host/DATA/SH" ] || fail "a failed write still purged DATA/SH"

# An empty or blank code, as a script sends when its variable is empty, names
# no market: a usage error before anything is read (the document here is not
# even usable), nothing changed.
for blank in "" " "; do
  for command in ensure trim restore; do
    lay_out
    printf '<section name="only">' >"$(market)"
    purge=--purge
    [ "$command" = restore ] && purge=
    status=0
    # shellcheck disable=SC2086
    invoke "$command" "$blank" $purge || status=$?
    [ "$status" = 2 ] || fail "$command '$blank' exited $status, not 2"
    [ "$(data_left)" = "FE NQ SH" ] || fail "$command '$blank' left DATA holding $(data_left)"
  done
done
status=0; invoke trim SH "" --purge || status=$?
[ "$status" = 2 ] && [ "$(data_left)" = "FE NQ SH" ] || fail "trim SH '' exited $status, DATA holding $(data_left)"

# A purge is refused when its folder is that of a market in use under another
# name: here HK, in use, reaches DATA/NQ through its link (which Wine shows
# as a link too).
lay_out
ln -s NQ "$work/host/DATA/HK"
status=0; invoke trim NQ --purge || status=$?
[ "$status" = 1 ] || fail "a purge of a folder in use exited $status, not 1"
[ "${out//DATA\\/DATA/}" = 'purge of DATA/NQ refused: it is also the data folder of HK, a market in use' ] ||
  fail "a purge of a folder in use printed $out"
[ -f "$work/host/DATA/NQ/day/1.dat" ] || fail "a folder in use was purged"
# A refused purge changes nothing: a script is not told that something changed.
for dry in "" --check; do
  status=0; invoke --json $dry trim NQ --purge || status=$?
  [ "$status" = 1 ] && json_holds "not j['changed']" "[e['code'] for e in j['errors']] == ['purge_refused']" ||
    fail "a refused purge ($dry) exited $status and said it changed something"
done

# A market whose code is Chinese is named on the command line as the listing
# prints it (UTF-8 here, code page 936 in the document).
if ! $wine_mode; then
  lay_out
  { printf '<simpleconfig>\r\n<section name="system">\r\n'
    printf '\t<entry name="markets" type="STRING">SH %s</entry>\r\n</section>\r\n' "$(printf 中证 | cp936)"
    section SH 上海; section "$(printf 中证 | cp936)" 中证指数; printf '</simpleconfig>\r\n'; } >"$(market)"
  status=0; invoke trim 中证 || status=$?
  [ "$status" = 0 ] && [ "$out" = "trimmed 中证 中证指数" ] || fail "trim 中证 exited $status and printed $out ($err)"
  [ "$(entry)" = SH ] || fail "trim 中证 left the markets entry '$(entry)'"
  status=0; invoke trim "SH$(printf '\xf0\x9f\x98\x80')" || status=$?
  [ "$status" = 2 ] || fail "a code code page 936 cannot write exited $status, not 2"
  grep -q '^error: the market code SH<U+1F600> ' <<<"$err" || fail "a code code page 936 cannot write said $err"
fi

# A purge that cannot look into DATA fails, and says why: never "nothing to
# purge". (As root the program runs as nobody, whom the permissions stop.)
if ! $wine_mode; then
  lay_out
  as=()
  run_as=$program
  if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null; then
      chown -R 65534:65534 "$work/host"
      chmod 755 "$work"
      # Nobody may not reach the program where it was built (a clone in a
      # folder only root may enter): a copy beside the folder it works on.
      cp "$program" "$work/tarnwick"
      run_as=$work/tarnwick
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
      echo "skipped the unreadable DATA case: running as root without setpriv" >&2
      as=(skip)
    fi
  fi
  if [ "${as[0]:-}" != skip ]; then
    chmod 000 "$work/host/DATA"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${as[@]}" timeout 120 "$run_as" --folder "$work/host" \
      trim SH --purge >"$work/out" 2>"$work/err" </dev/null || status=$?
    chmod 755 "$work/host/DATA"
    out=$(cat "$work/out")
    [ "$status" = 1 ] || fail "a purge that cannot look into DATA exited $status, not 1 ($(cat "$work/err"))"
    grep -q '^purge of DATA/SH left 1 entries, first .*/DATA/SH: Permission denied$' <<<"$out" ||
      fail "a purge that cannot look into DATA printed $out"
    [ -f "$work/host/DATA/SH/day/1.dat" ] || fail "DATA/SH is gone"
    [ "$(entry)" = "SZ HK" ] || fail "the trim did not stand when its purge could not look into DATA"
  fi
fi

# A data folder with a folder inside that cannot be read: its size is only a
# floor, and the listing says so. (As root the program runs without the
# capabilities that read past the permissions.)
if ! $wine_mode; then
  lay_out
  mkdir -p "$work/host/DATA/NQ/locked"
  echo 12345 >"$work/host/DATA/NQ/locked/5.dat"
  chmod 000 "$work/host/DATA/NQ/locked"
  without=()
  if [ "$(id -u)" -eq 0 ]; then
    if setpriv --bounding-set -dac_override,-dac_read_search true 2>/dev/null; then
      without=(setpriv --bounding-set -dac_override,-dac_read_search)
    else
      without=(skip)
      echo "skipped the partly readable DATA case: running as root, and setpriv cannot drop the capabilities" >&2
    fi
  fi
  if [ "${without[0]:-}" != skip ]; then
    for format in text json; do
      status=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${without[@]}" timeout 120 "$program" --folder "$work/host" \
        list $([ $format = json ] && echo --json) >"$work/out" 2>"$work/err" </dev/null || status=$?
      [ "$status" = 0 ] || fail "list ($format) of a partly readable DATA folder exited $status ($(cat "$work/err"))"
      if [ $format = text ]; then
        grep -qx "$(printf 'NQ\ttrimmed\t纳斯达克\tat least 2 bytes (unreadable folders: 1)')" "$work/out" ||
          fail "list of a partly readable DATA folder printed $(cat "$work/out")"
      else
        json_holds "[m.get('data_unreadable') for m in j['markets']] == [None, None, None, 1, None]" \
          "[m['data_bytes'] for m in j['markets']] == [2, None, None, 2, 2]" ||
          fail "list --json of a partly readable DATA folder printed $(cat "$work/out")"
      fi
    done
  fi
  chmod 755 "$work/host/DATA/NQ/locked"
fi

# The folder the window remembers of a user is no concern of the command
# line's: a script given no folder does not work on it, and leaves it as it is.
if ! $wine_mode; then
  lay_out
  mkdir -p "$work/config/tarnwick" "$work/elsewhere"
  printf '%s\n' "$work/host" >"$work/config/tarnwick/last-folder"
  status=0
  (cd "$work/elsewhere" && XDG_CONFIG_HOME="$work/config" timeout 120 "$program" list >"$work/out" 2>"$work/err" </dev/null) ||
    status=$?
  [ "$status" = 3 ] || fail "list with no folder and one remembered by the window exited $status, not 3"
  [ "$(cat "$work/config/tarnwick/last-folder")" = "$work/host" ] || fail "the command line changed what the window remembers"
  rm -rf "$work/config" "$work/elsewhere"
fi

# No such folder.
status=0
if $wine_mode; then
  WINEDEBUG=-all,err+all timeout 60 wine "$program" --folder 'Z:\no\such\folder' list >/dev/null 2>&1 </dev/null || status=$?
else
  "$program" --folder /no/such/folder list >/dev/null 2>&1 || status=$?
fi
[ "$status" = 2 ] || fail "a folder that does not exist gave exit $status, not 2"

# Every usage error prints JSON with --json: one object with its code.
while IFS='|' read -r args want_code; do
  [ -z "$args" ] && continue
  lay_out
  status=0
  # shellcheck disable=SC2086
  invoke --json $args || status=$?
  [ "$status" = 2 ] || fail "[$args] exited $status, not 2"
  json_holds "j['status'] == 2" "[e['code'] for e in j['errors']] == ['$want_code']" "not j['changed']" ||
    fail "[$args] --json printed that"
done <<'CASES'
trim|no_codes
restore NQ --purge|purge_not_allowed
list SH|extra_operands
im maybe|bad_operand
frobnicate|unknown_command
--bogus list|unknown_option
trim XX|unknown_code
list --log|missing_argument
list --wait never|bad_value
list --check|check_not_allowed
trim SH --force|force_not_allowed
CASES
status=0
if $wine_mode; then
  WINEDEBUG=-all,err+all timeout 60 wine "$program" --json --folder >"$work/out" 2>/dev/null </dev/null || status=$?
else
  "$program" --json --folder >"$work/out" 2>/dev/null || status=$?
fi
[ "$status" = 2 ] && json_holds "j['errors'][0]['code'] == 'missing_argument'" "j['folder'] is None" ||
  fail "a --folder without its folder exited $status and printed $(cat "$work/out")"

# A code in another letter case names the market whose code it is, when only
# one is; when two are, nothing is changed.
lay_out
{ printf '<simpleconfig>\r\n<section name="system">\r\n\t<entry name="markets" type="STRING">SH sh SZ</entry>\r\n</section>\r\n'
  section SH 上海; section sh 小写; section SZ 深圳; printf '</simpleconfig>\r\n'; } >"$(market)"
status=0; invoke trim Sh --json || status=$?
[ "$status" = 2 ] && json_holds "j['errors'][0]['code'] == 'ambiguous_code'" || fail "an ambiguous code exited $status"
[ "$(entry)" = "SH sh SZ" ] || fail "an ambiguous code changed the entry to '$(entry)'"
invoke trim sz sh || fail "trim sz sh exited $?"
[ "$out" = "$(printf 'trimmed SZ 深圳\ntrimmed sh 小写')" ] && [ "$(entry)" = SH ] ||
  fail "trim sz sh printed $out, left '$(entry)'"

# The check: 0 when the folder is as asked, 5 when a change would be made,
# the run's own failure status when it could not be made; never a change.
check_case() {  # arguments...; wants $want
  local status=0 before after
  before=$(mtime "$(market)"; mtime "$(script)"; ls -l --time-style=+%s.%N "$(market)".tarnwick-* "$(script)".tarnwick-* 2>/dev/null || true)
  invoke --check "$@" --json || status=$?
  after=$(mtime "$(market)"; mtime "$(script)"; ls -l --time-style=+%s.%N "$(market)".tarnwick-* "$(script)".tarnwick-* 2>/dev/null || true)
  [ "$status" = "$want" ] || fail "--check $* exited $status, not $want ($err)"
  json_holds "j['status'] == $want" "j['check'] and j['dry_run']" "j['changed'] == ($want in (1, 5))" ||
    fail "--check $* printed that"
  [ "$before" = "$after" ] || fail "--check $* wrote the document, or kept a copy or a record"
}
lay_out
want=0 check_case ensure SH SZ HK
want=0 check_case trim NQ
want=5 check_case trim SH
want=5 check_case ensure SH SZ HK --purge
want=5 check_case im on
want=0 check_case im off
want=2 check_case trim XX
invoke --check ensure SZ --purge --json || true
json_holds "[m['code'] for m in j['markets'] if m['state'] == 'in use'] == ['SZ']" \
  "[(c['code'], c['files'], c['folders'], c['bytes'], c['done']) for c in j['changes'] if c['action'] == 'purge'] == [('SH', 1, 2, 2, False), ('NQ', 1, 2, 2, False), ('FE', 1, 2, 2, False)]" ||
  fail "a check's purges do not say what they would remove and free"
[ "$(data_left)" = "FE NQ SH" ] || fail "a check purged"
printf '<section name="only">' >"$(market)"
want=3 check_case trim SH
lay_out
if ! $wine_mode && [ "$(id -u)" -eq 0 ] && chattr +i "$(market)" 2>/dev/null; then :; else chmod 444 "$(market)"; fi
want=4 check_case trim SH
want=0 check_case trim NQ
status=0; invoke --dry-run trim SH || status=$?
[ "$status" = 4 ] || fail "a dry run on a document that may not be written exited $status, not 4"
chattr -i "$(market)" 2>/dev/null || true
chmod 644 "$(market)"
if ! $wine_mode && [ "$(id -u)" -eq 0 ] && chattr +i "$work/host/DATA" 2>/dev/null; then
  # A data folder in a folder that may not be written would stay: the run
  # would end in part, and the check says so.
  want=1 check_case trim SH --purge
  json_holds "[e['code'] for e in j['errors']] == ['purge_left']" || fail "the check told no unremovable folder"
  # The real run ends as the check said it would.
  status=0; invoke trim SH --purge --json || status=$?
  [ "$status" = 1 ] && json_holds "[e['code'] for e in j['errors']] == ['purge_left']" ||
    fail "the run the check foretold exited $status"
  chattr -i "$work/host/DATA"
fi

# What a purge must leave (a dot-named lock file, a file this user may not
# delete, another file system mounted inside) the check and the dry run find
# as the real run meets it: the same status and the same codes, every time.
agreement_case() {  # WHAT SET-UP UNDO
  local what=$1 set_up=$2 undo=$3 check_status dry_status real_status check_codes real_codes
  lay_out
  if ! eval "$set_up" 2>/dev/null; then
    echo "skipped the purge agreement case with $what: it cannot be laid out here" >&2
    eval "$undo" 2>/dev/null || true
    return 0
  fi
  check_status=0; invoke --check --json trim SH --purge || check_status=$?
  check_codes=$(/usr/bin/python3 -c 'import json,sys; print(sorted(e["code"] for e in json.load(sys.stdin)["errors"]))' <"$work/out")
  dry_status=0; invoke --dry-run trim SH --purge || dry_status=$?
  real_status=0; invoke --json trim SH --purge || real_status=$?
  real_codes=$(/usr/bin/python3 -c 'import json,sys; print(sorted(e["code"] for e in json.load(sys.stdin)["errors"]))' <"$work/out")
  eval "$undo" 2>/dev/null || true
  [ "$check_status" = "$real_status" ] && [ "$dry_status" = "$real_status" ] ||
    fail "with $what the check exited $check_status, the dry run $dry_status, the real run $real_status"
  [ "$real_status" = 1 ] || fail "with $what the real run exited $real_status, not 1"
  [ "$check_codes" = "$real_codes" ] || fail "with $what the check told $check_codes, the real run $real_codes"
}
agreement_case "a dot-named lock file" 'echo k >"$work/host/DATA/SH/.lock"' ':'
if $wine_mode; then
  agreement_case "a read-only file" 'chmod a-w "$work/host/DATA/SH/day/1.dat"' 'chmod u+w "$work/host/DATA/SH/day/1.dat"'
elif [ "$(id -u)" -eq 0 ]; then
  agreement_case "an immutable file" 'chattr +i "$work/host/DATA/SH/day/1.dat"' 'chattr -i "$work/host/DATA/SH/day/1.dat"'
fi
if [ "$(id -u)" -eq 0 ]; then
  agreement_case "a file system mounted inside" 'mount -t tmpfs tmpfs "$work/host/DATA/SH/day"' \
    'umount "$work/host/DATA/SH/day"'
fi

# The original is kept before the first change and never replaced; every
# change is recorded; reset puts the original back, byte for byte.
lay_out
cp "$(market)" "$work/as-it-was"
invoke trim SH || fail "trim SH exited $?"
if $wine_mode; then
  original_shown="Z:${work//\//\\}\\host\\cfg\\system\\simpleconfig\\Market.xml.tarnwick-original"
else
  original_shown="$(market).tarnwick-original"
fi
[ "$kept" = "kept the market document as it was: $original_shown" ] || fail "the first change said '$kept'"
cmp -s "$work/as-it-was" "$(market).tarnwick-original" || fail "the original is not the document as it was"
invoke ensure NQ --purge || fail "ensure NQ exited $?"
[ -z "$kept" ] || fail "a second change kept the original again: $kept"
cmp -s "$work/as-it-was" "$(market).tarnwick-original" || fail "the original changed"
[ -d "$work/host/DATA/SH" ] && fail "ensure NQ --purge left DATA/SH"
invoke im on || fail "im on exited $?"
invoke history || fail "history exited $?"
[ "$(wc -l <<<"$out")" = 5 ] || fail "history printed $out"
grep -q $'\ttrim SH\tdone\tSH SZ HK -> SZ HK$' <<<"$out" || fail "history did not record trim SH: $out"
grep -q $'\tensure NQ --purge\tdone\tSZ HK -> NQ$' <<<"$out" || fail "history did not record ensure NQ: $out"
grep -q $'^\tpurged .*SH: 1 files, 2 folders, 2 bytes$' <<<"$out" || fail "history did not record the purge: $out"
grep -q $'\tim block\tdone\tim allow -> im block$' <<<"$out" || fail "history did not record im on, before and after: $out"
invoke history --json || fail "history --json exited $?"
json_holds "[r['action'] for r in j['records']] == ['trim SH', 'ensure NQ --purge', 'im block']" \
  "all(r['user'] and r['machine'] and r['time'].endswith('Z') for r in j['records'])" \
  "[p['bytes'] for p in j['records'][1]['purges']] == [2, 2]" || fail "history --json printed that"
if ! $wine_mode; then
  json_holds "j['records'][0]['user'] == '$(id -un)' and j['records'][0]['machine'] == '$(hostname)'" ||
    fail "history names another user or machine"
fi
want=5 check_case reset
invoke reset --dry-run || fail "reset --dry-run exited $?"
[ "$(entry)" = NQ ] || fail "reset --dry-run changed the entry"
invoke reset --json || fail "reset exited $?"
json_holds "j['changed']" "[m['code'] for m in j['markets'] if m['state'] == 'in use'] == ['SH', 'SZ', 'HK']" ||
  fail "reset --json printed that"
cmp -s "$work/as-it-was" "$(market)" || fail "reset did not put the document back byte for byte"
invoke reset || fail "reset again exited $?"
[ "$out" = "nothing to change" ] || fail "reset again printed $out"
mv "$(market).tarnwick-original" "$work/original"
invoke reset --json || fail "reset without the document's original exited $?"
json_holds "not j['changed']" "j['warnings'] == []" || fail "reset with the start script's original alone printed that"
mv "$(script).tarnwick-original" "$work/script-original"
invoke reset --json || fail "reset without an original exited $?"
json_holds "not j['changed']" "[w['code'] for w in j['warnings']] == ['no_original']" ||
  fail "reset without an original printed that"
printf 'not a document' >"$(market).tarnwick-original"
status=0; invoke reset || status=$?
[ "$status" = 3 ] && cmp -s "$work/as-it-was" "$(market)" || fail "reset from an unusable copy exited $status"
if ! $wine_mode; then
  lay_out
  invoke --log "$work/elsewhere.log" trim SH || fail "trim --log exited $?"
  [ -s "$work/elsewhere.log" ] && [ ! -e "$(market).tarnwick-log" ] || fail "--log did not send the record elsewhere"
  invoke --log "$work/elsewhere.log" history || fail "history --log exited $?"
  grep -q $'\ttrim SH\tdone\t' <<<"$out" || fail "history --log printed $out"
  status=0; invoke --log "$work/no/such/folder/x.log" trim SH || status=$?
  [ "$status" = 2 ] || fail "a --log in no folder exited $status"
fi

# The copy and the record are the document's: its owner, group and mode. A
# private document's copy stays private; root's first change in a user's
# folder leaves files that user can go on writing.
if ! $wine_mode && [ "$(id -u)" -eq 0 ]; then
  lay_out
  chmod 600 "$(market)" "$(script)"
  chown -R 65534:65534 "$work/host"
  invoke trim SH || fail "trim SH of a user's folder exited $?"
  invoke im on || fail "im on in a user's folder exited $?"
  for own in "$(market).tarnwick-original" "$(market).tarnwick-log" "$(script).tarnwick-original"; do
    [ "$(stat -c '%u:%g %a' "$own")" = "65534:65534 600" ] ||
      fail "$(basename "$own") is $(stat -c '%u:%g %a' "$own"), not its file's 65534:65534 600"
  done
  chown -R 0:0 "$work/host"
fi

# Links planted where the program keeps its own files lead nowhere: the
# change goes ahead, warned of, and what they name stays as it was.
if ! $wine_mode; then
  lay_out
  echo precious >"$work/precious"
  ln -s "$work/precious" "$(market).tarnwick-log"
  ln -s "$work/made-elsewhere" "$(market).tarnwick-original"
  invoke trim SH --json || fail "trim with links planted exited $?"
  json_holds "sorted(w['code'] for w in j['warnings']) == ['original_not_kept', 'record_not_written']" ||
    fail "the planted links were not warned of"
  [ "$(cat "$work/precious")" = precious ] && [ ! -e "$work/made-elsewhere" ] || fail "a planted link was followed"
  [ "$(entry)" = "SZ HK" ] || fail "the trim did not stand beside the planted links"
  rm "$(market).tarnwick-original"
  ln -s "$work/as-it-was" "$(market).tarnwick-original"
  status=0; invoke reset || status=$?
  [ "$status" = 3 ] && [ "$(entry)" = "SZ HK" ] || fail "reset through a planted link exited $status"
  status=0; invoke history || status=$?
  [ "$status" = 3 ] || fail "history through a planted link exited $status"
fi

# Several copies at once on one folder, each waiting for the others: every
# trim is made, none is lost, none fails.
lay_out
{ printf '<simpleconfig>\r\n<section name="system">\r\n\t<entry name="markets" type="STRING">M1 M2 M3 M4 M5 M6 M7 M8 KEEP</entry>\r\n</section>\r\n'
  for code in M1 M2 M3 M4 M5 M6 M7 M8 KEEP; do section "$code" "市场$code"; done; printf '</simpleconfig>\r\n'; } >"$(market)"
pids=()
for i in 1 2 3 4 5 6 7 8; do
  if $wine_mode; then
    WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 120 wine "$program" --folder "$(folder_arg)" --wait 60 \
      trim "M$i" >"$work/par$i" 2>&1 </dev/null &
  else
    timeout 120 "$program" --folder "$(folder_arg)" --wait 60 trim "M$i" >"$work/par$i" 2>&1 </dev/null &
  fi
  pids+=($!)
done
for i in 1 2 3 4 5 6 7 8; do
  status=0; wait "${pids[$((i - 1))]}" || status=$?
  [ "$status" = 0 ] || fail "a parallel trim M$i with --wait exited $status: $(cat "$work/par$i")"
done
[ "$(entry)" = KEEP ] || fail "parallel trims left '$(entry)'"
invoke history || true
[ "$(grep -c $'\ttrim M[1-8]\tdone\t' <<<"$out")" = 8 ] || fail "the parallel trims were not each recorded once: $out"

# Ctrl+C (INT) or TERM while --wait waits for another copy of the program,
# which holds the writers' lock: nothing changes, and the run says so.
if ! $wine_mode && command -v flock >/dev/null; then
  for signal in INT TERM; do
    lay_out
    mkfifo "$work/hold-in" "$work/hold-out"
    flock -x "$(market)" sh -c 'echo held; read -r _' <"$work/hold-in" >"$work/hold-out" &
    holder=$!
    exec 8>"$work/hold-in"
    read -r _ <"$work/hold-out"
    timeout 120 "$program" --folder "$work/host" --wait 100 trim SH --purge >"$work/out" 2>"$work/err" </dev/null &
    waiter=$!
    # The run (timeout's child) takes the signal once its thread that waits
    # for signals is there; it then waits for the lock, or meets the stop
    # before it does.
    until [ "$(ls "/proc/$(pgrep -P "$waiter" | head -1)/task" 2>/dev/null | wc -l)" -ge 2 ] ||
      ! kill -0 "$waiter" 2>/dev/null; do sleep 0.01; done
    kill -"$signal" "$waiter" 2>/dev/null || true
    status=0; wait "$waiter" || status=$?
    exec 8>&-
    wait "$holder" || true
    rm -f "$work/hold-in" "$work/hold-out"
    [ "$status" = 4 ] || fail "$signal while waiting for the lock exited $status ($(cat "$work/err"))"
    grep -q 'interrupted' "$work/err" || fail "$signal while waiting for the lock said $(cat "$work/err")"
    [ "$(entry)" = "SH SZ HK" ] && [ -d "$work/host/DATA/SH" ] || fail "$signal while waiting for the lock changed something"
  done
fi

# A program started from the terminal's folder (a copy of cat here, which
# runs until its input closes): a change is refused by default, nothing
# changed, and the result still says what stands; warned of when asked to go
# ahead, or waited for. Reading goes on while it runs.
if ! $wine_mode; then
  lay_out
  cp "$(command -v cat)" "$work/host/Terminal"
  mkfifo "$work/terminal-input"
  "$work/host/Terminal" <"$work/terminal-input" >/dev/null &
  terminal=$!
  exec 7>"$work/terminal-input"
  for command in "trim SH --purge" "im on" "ensure SZ"; do
    status=0
    # shellcheck disable=SC2086
    invoke --json $command || status=$?
    [ "$status" = 4 ] && json_holds "[e['code'] for e in j['errors']] == ['terminal_running']" "not j['changed']" \
      "[m['code'] for m in j['markets'] if m['state'] == 'in use'] == ['SH', 'SZ', 'HK']" "j['im'] == 'off'" ||
      fail "$command with the terminal running exited $status"
    [ "$(entry)" = "SH SZ HK" ] && [ -d "$work/host/DATA/SH" ] && [ ! -e "$(market).tarnwick-original" ] ||
      fail "$command with the terminal running changed something"
  done
  [ "$(cat "$(script)")" = "$(printf "system::CreateChildProcess(GetExeName()+' main=\$');\r\nsystem::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');")" ] ||
    fail "im on with the terminal running wrote the script"
  want=4 check_case trim SZ
  invoke list || fail "list with the terminal running exited $?"
  grep -q $'^SH\tin use\t' <<<"$out" || fail "list with the terminal running printed $out"
  invoke history || fail "history with the terminal running exited $?"
  invoke --if-terminal-running warn trim SH --json || fail "trim with the terminal running, warn, exited $?"
  json_holds "[w['code'] for w in j['warnings']] == ['terminal_running']" || fail "no warning of the running terminal"
  status=0; invoke --if-terminal-running fail trim SZ --json || status=$?
  [ "$status" = 4 ] && json_holds "j['errors'][0]['code'] == 'terminal_running'" ||
    fail "--if-terminal-running fail exited $status"
  status=0; invoke --if-terminal-running wait --wait 0.3 trim SZ || status=$?
  [ "$status" = 4 ] || fail "--if-terminal-running wait past --wait exited $status"
  [ "$(entry)" = "SZ HK" ] || fail "a refused trim changed the entry to '$(entry)'"
  exec 7>&-
  wait "$terminal" || true
  invoke --if-terminal-running wait --wait 30 trim SZ || fail "--if-terminal-running wait, the terminal gone, exited $?"
  [ "$(entry)" = HK ] || fail "the waited-for trim left '$(entry)'"
  rm -f "$work/terminal-input" "$work/host/Terminal"
fi

# The output is gathered and written in large pieces: a listing longer than
# many of them comes whole and in order. On Windows, too, a stream that
# cannot be written is told on the other, and where both go to one file what
# is said on standard error comes after the lines said before it (on Linux
# the C library holds standard output to a file until the end).
lay_out
{
  printf '<?xml version="1.0" encoding="gb2312"?>\r\n<simpleconfig>\r\n<section name="system">\r\n'
  printf '\t<entry name="markets" type="STRING">M0</entry>\r\n</section>\r\n'
  seq 0 2999 | awk '{printf "<section name=\"M%d\">\r\n\t<entry name=\"name\" type=\"STRING\">Market %d</entry>\r\n</section>\r\n", $1, $1}'
  printf '</simpleconfig>\r\n'
} >"$(market)"
invoke list || fail "a list of 3000 markets exited $?"
[ "$(cut -f1 <<<"$out" | tr '\n' ' ')" = "$(seq 0 2999 | sed 's/^/M/' | tr '\n' ' ')" ] ||
  fail "a list of 3000 markets printed $(wc -l <<<"$out") lines, not each market once in order"
[ -z "$err" ] || fail "a list of 3000 markets said on standard error: $err"
if $wine_mode; then
  status=0
  WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 120 wine "$program" --folder "$(folder_arg)" list \
    >/dev/full 2>"$work/err" </dev/null || status=$?
  grep -q '^error: standard output cannot be written (.*); lines are missing from it' "$work/err" ||
    fail "a listing to a full disk said '$(cat "$work/err")' (status $status)"
  lay_out
  echo k >"$work/host/DATA/SH/.lock"
  status=0
  WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 120 wine "$program" --folder "$(folder_arg)" \
    trim SH --purge >"$work/both" 2>&1 </dev/null || status=$?
  # Standard output: the move, the purge, the original kept; then the
  # purge's failure on standard error.
  both=$(tr -d '\r' <"$work/both" | cut -c1-10 | tr '\n' '|')
  [ "$status" = 1 ] && [ "$both" = "trimmed SH|purge of D|kept the m|purge of D|" ] ||
    fail "a purge that left a file (status $status) told its lines in this order: $both"
fi

# A name holding a pair code page 936 has no character for shows U+FFFD for
# that pair alone, between lines that convert whole: the rest of its line,
# the euro sign (a single byte in code page 936) among it, stays as it is.
lay_out
{
  printf '<?xml version="1.0" encoding="gb2312"?>\r\n<simpleconfig>\r\n<section name="system">\r\n'
  printf '\t<entry name="markets" type="STRING">SH</entry>\r\n</section>\r\n'
  section SH 上海
  printf '<section name="XX">\r\n\t<entry name="name" type="STRING">A\x81\xffB%s\x80x</entry>\r\n</section>\r\n' \
    "$(printf 中 | cp936)"
  section SZ 深圳
  printf '</simpleconfig>\r\n'
} >"$(market)"
invoke list || fail "a list with a name code page 936 cannot show exited $?"
# Byte for byte: $out would not show a NUL.
tr -d '\r' <"$work/out" | cmp -s - <(printf 'SH\tin use\t上海\t2 bytes\nXX\ttrimmed\tA\uFFFDB中€x\t-\nSZ\ttrimmed\t深圳\t-\n') ||
  fail "a name code page 936 cannot show was listed as: $(od -c "$work/out")"

# Redirected output begins with a byte order mark only when asked; -V; and
# --help in both languages, Chinese first in a Chinese locale.
lay_out
invoke --bom list || fail "list --bom exited $?"
[ "$(head -c 3 "$work/out" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "--bom wrote no byte order mark"
invoke list || true
[ "$(head -c 3 "$work/out" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "a byte order mark without --bom"
invoke -V || fail "-V exited $?"
grep -qE '^tarnwick [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" || fail "-V printed $out"
for lang in C.UTF-8 zh_CN.UTF-8; do
  if $wine_mode; then
    # Wine takes the user's language from LC_ALL even where the locale is not
    # generated.
    LC_ALL=$lang WINEDEBUG=-all,err+all timeout 60 wine "$program" --help >"$work/out" 2>/dev/null </dev/null ||
      fail "--help exited $?"
  else
    LANG=$lang LC_ALL='' LC_MESSAGES='' "$program" --help >"$work/out" || fail "--help exited $?"
  fi
  # head reads the file itself: after tr, its early exit could end tr with
  # SIGPIPE, which pipefail makes a failure.
  first=$(head -1 "$work/out" | tr -d '\r')
  case $lang in
    zh*) [[ $first == 用法* ]] || fail "--help under $lang begins with $first" ;;
    *) [[ $first == Usage* ]] || fail "--help under $lang begins with $first" ;;
  esac
  for word in list trim restore ensure im reset history --folder --purge --dry-run --check --json --wait \
    --if-terminal-running --log --bom --help --version 退出码 'Exit status'; do
    grep -q -- "$word" "$work/out" || fail "--help under $lang does not name $word"
  done
done

# The help tells what this platform does: its paths, and where it looks
# without --folder (on Linux the current folder; an installed program's own
# folder holds no terminal).
for lang in C.UTF-8 zh_CN.UTF-8; do
  speak=$lang invoke --help || fail "--help under $lang exited $?"
  if $wine_mode; then
    grep -qF 'DATA\<' <<<"$out" && grep -qF 'cfg\system\simpleconfig\Market.xml' <<<"$out" ||
      fail "--help under $lang does not spell the paths as Windows does"
  else
    ! grep -qF '\' <<<"$out" && grep -q 'DATA/<代码>' <<<"$out" && grep -q 'DATA/<code>' <<<"$out" &&
      grep -q '没有给出时，是当前文件夹' <<<"$out" && grep -q 'else the current folder when it holds' <<<"$out" &&
      ! grep -q '本程序所在的文件夹' <<<"$out" || fail "--help under $lang does not describe Linux: $out"
  fi
done

# In a Chinese locale every line the command line prints, results, warnings
# and errors, is Chinese: each holds the words of its case, no English
# phrase (two words running; the listing's states are its own words, which
# scripts compare), and on Linux no Windows path. Each case: what to lay out
# (shell) | arguments | exit status | words it says (; between them).
script_with_plugin() {
  printf '%s\r\n%s\r\n%s' "system::CreateChildProcess(GetExeName()+' main=\$');" 'plugin::Load("x.dll");' \
    "system::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');" >"$(script)"
}
while IFS='|' read -r prep args want_status want_words; do
  [ -z "$args" ] && continue
  lay_out
  eval "$prep"
  status=0
  # shellcheck disable=SC2086
  speak=zh_CN.UTF-8 invoke $args || status=$?
  what="[$args] in Chinese"
  [ "$status" = "$want_status" ] || fail "$what exited $status, not $want_status ($out $err)"
  said=$(printf '%s\n%s' "$out" "$err" | sed '/^$/d')
  $wine_mode || want_words=${want_words//\\//}
  IFS=';' read -ra words <<<"$want_words"
  for word in "${words[@]}"; do
    grep -qF -- "$word" <<<"$said" || fail "$what did not say '$word': $said"
  done
  while IFS= read -r line; do
    /usr/bin/python3 -c 'import sys; sys.exit(not any(ord(c) > 0x2E7F for c in sys.argv[1]))' "$line" ||
      fail "$what printed a line with no Chinese: $line"
    if grep -qE '[A-Za-z]{2,} [a-z]{2,}' <<<"${line//in use/}"; then fail "$what printed English: $line"; fi
    if ! $wine_mode && grep -qF '\' <<<"$line"; then fail "$what printed a Windows path on Linux: $line"; fi
  done <<<"$said"
done <<'EOF'
:|trim SH|0|已精简 SH 上海;已保存市场配置文件的原样：
:|trim SH --purge|0|已精简 SH 上海;已清理 DATA\SH：删除了 3 项
:|--dry-run ensure HK --purge|0|将精简 SH 上海;将精简 SZ 深圳;将清理 DATA\SH
:|trim NQ|0|没有需要修改的
:|list|0|上海	2 字节;纳斯达克	2 字节
:|im on|0|已勾选“禁止即时通讯”：不启动即时通讯组件;已保存启动脚本的原样：
:|im off|0|没有需要修改的
script_with_plugin|im on|4|错误：启动脚本 cfg\system\dzh_main\dzhmain.ds 中有不是终端自己的行;plugin::Load("x.dll");--force
script_with_plugin|im on --force|0|警告：启动脚本;已勾选
echo k >"$work/host/DATA/SH/.keep"|trim SH --purge|1|清理 DATA\SH 留下了 1 项，第一项是;名称以点开头，按规则保留
:|reset|0|没有可恢复的：没有
:|history|0|没有修改记录：没有
printf '<section name="only">' >"$(market)"|trim SH|3|错误：市场配置文件不可用：它不到两节
rm "$(market)"|list|3|错误：市场配置文件不可用：没有 cfg\system\simpleconfig\Market.xml
:|trim XX|2|错误：市场配置文件中没有市场 XX；什么也没有改
:|trim|2|trim 后面至少要有一个市场代码;用法见 tarnwick --help
:|restore NQ --purge|2|restore 不能和 --purge 一起用
:|list SH|2|list 后面不跟市场代码
:|im maybe|2|im 后面是 block
:|frobnicate|2|没有这个命令：frobnicate
:|--bogus list|2|没有这个选项：--bogus
:|list --wait never|2|--wait 后面是 0 到 86400 之间的秒数
:|list --check|2|list 什么也不改：--check 要和修改文件的命令一起用
:|trim SH --force|2|trim 不写启动脚本：--force 要和 im 或 reset 一起用
EOF

# The JSON keeps its codes and fields, its messages in the language spoken.
lay_out
status=0; speak=zh_CN.UTF-8 invoke --json trim XX || status=$?
[ "$status" = 2 ] && json_holds "[e['code'] for e in j['errors']] == ['unknown_code']" \
  "j['errors'][0]['message'] == '市场配置文件中没有市场 XX；什么也没有改'" || fail "trim XX --json in Chinese printed $out"
if ! $wine_mode; then
  status=0; LC_ALL=zh_CN.UTF-8 "$program" --folder /no/such/folder list >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] && grep -qx '错误：/no/such/folder 不是终端文件夹：文件或它所在的文件夹不存在' "$work/err" ||
    fail "a folder that does not exist, in Chinese, exited $status and said $(cat "$work/err")"
fi

# Without --folder the program looks in its own folder, then in the current
# one; a failure names both.
if ! $wine_mode; then
  lay_out
  status=0; (cd "$work/host" && "$program" list >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 0 ] && grep -q $'^SH\tin use\t' "$work/out" || fail "list in the terminal's folder exited $status"
  mkdir -p "$work/empty"
  status=0; (cd "$work/empty" && "$program" list --json >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 3 ] && json_holds "j['errors'][0]['code'] == 'no_document'" "'$work/empty' in j['errors'][0]['message']" \
    "'$(dirname "$(readlink -f "$program")")' in j['errors'][0]['message']" ||
    fail "list in no terminal's folder exited $status"
  mkdir -p "$work/한국"
  cp -r "$work/host/cfg" "$work/host/DATA" "$work/한국/"
  status=0; "$program" --folder "$work/한국" list --json >"$work/out" 2>/dev/null || status=$?
  [ "$status" = 2 ] && json_holds "j['errors'][0]['code'] == 'folder_not_cp936'" ||
    fail "a folder no code page 936 name names exited $status"
  status=0; (cd "$work/한국" && "$program" list --json >"$work/out" 2>/dev/null) || status=$?
  [ "$status" = 3 ] && json_holds "j['errors'][0]['code'] == 'folder_not_cp936'" ||
    fail "a current folder no code page 936 name names exited $status"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "command line: every case held"
