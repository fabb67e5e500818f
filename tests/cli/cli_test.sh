#!/usr/bin/env bash
# The administrators' command line, run as a script would run it, against a
# small hand-written host folder laid out afresh for each case: its output,
# its exit status, the market document's bytes and the data folders left.
# Usage: cli_test.sh PROGRAM           (Linux: the tarnwick program)
#        cli_test.sh --wine PROGRAM    (tarnwick-cli.exe under Wine, WINEPREFIX set)
set -euo pipefail
wine_mode=false
if [ "$1" = --wine ]; then wine_mode=true; shift; fi
program=$1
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
# Runs the program; its output, with line ends made plain, in $out and $err.
invoke() {
  local status=0
  if $wine_mode; then
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 120 wine "$program" --folder "$(folder_arg)" "$@" \
      >"$work/out" 2>"$work/err" </dev/null || status=$?
  else
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 120 "$program" --folder "$(folder_arg)" "$@" \
      >"$work/out" 2>"$work/err" </dev/null || status=$?
  fi
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  return $status
}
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
trim SH --json|0|{"status":0,"dry_run":false,"changes":[{"action":"trim","code":"SH","name":"\u4e0a\u6d77"}]}|SZ HK|FE NQ SH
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
grep -q '^error: the start script cannot be read' <<<"$err" || fail "im on with an unreadable script said $err"
[ -d "$(script)" ] || fail "im on replaced a script it could not read"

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
grep -q '^purge of DATA\\SH left 1 entries, first .*\.keep: ' <<<"$out" || fail "the purge that left an entry printed $out"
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
[ "$out" = 'purge of DATA\NQ refused: it is also the data folder of HK, a market in use' ] ||
  fail "a purge of a folder in use printed $out"
[ -f "$work/host/DATA/NQ/day/1.dat" ] || fail "a folder in use was purged"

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
  if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null; then
      chown -R 65534:65534 "$work/host"
      chmod 755 "$work"
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
      echo "skipped the unreadable DATA case: running as root without setpriv" >&2
      as=(skip)
    fi
  fi
  if [ "${as[0]:-}" != skip ]; then
    chmod 000 "$work/host/DATA"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${as[@]}" timeout 120 "$program" --folder "$work/host" \
      trim SH --purge >"$work/out" 2>"$work/err" </dev/null || status=$?
    chmod 755 "$work/host/DATA"
    out=$(cat "$work/out")
    [ "$status" = 1 ] || fail "a purge that cannot look into DATA exited $status, not 1 ($(cat "$work/err"))"
    grep -q '^purge of DATA\\SH left 1 entries, first .*/DATA/SH: Permission denied$' <<<"$out" ||
      fail "a purge that cannot look into DATA printed $out"
    [ -f "$work/host/DATA/SH/day/1.dat" ] || fail "DATA/SH is gone"
    [ "$(entry)" = "SZ HK" ] || fail "the trim did not stand when its purge could not look into DATA"
  fi
fi

# No such folder.
status=0
if $wine_mode; then
  WINEDEBUG=-all timeout 60 wine "$program" --folder 'Z:\no\such\folder' list >/dev/null 2>&1 </dev/null || status=$?
else
  "$program" --folder /no/such/folder list >/dev/null 2>&1 || status=$?
fi
[ "$status" = 2 ] || fail "a folder that does not exist gave exit $status, not 2"

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "command line: every case held"
