#!/usr/bin/env bash
# The Ansible collection over a fleet reached by SSH: FLEET_HOSTS hosts (22
# by default), each its own sshd on its own loopback address (127.0.0.2, ...)
# with its own host key and its own terminal folder, all started and stopped
# here. The collection is built with ansible-galaxy and installed from its
# file, as the README says, never taken from the tree. One host's market
# document may not be written (immutable), one has its terminal running, and
# one has the markets asked for already, with the data of two trimmed
# markets left. The repository's playbook is run in check mode with a diff
# (nothing changes; the healthy hosts would change, the diff naming each
# data folder to delete with its size; the broken ones fail, the running
# terminal by the module's default), then for real (the healthy hosts change,
# the broken ones fail, each with its reason), then again (nothing changes),
# then in check mode once more (nothing would change); then single markets
# are added and taken out on every host, and the info module reads every
# host, the one whose terminal runs among them.
# Usage: ansible_fleet.sh PROGRAM [VERSION]   (the Linux tarnwick program; as root)
# Exits 77 (skipped) without root, sshd, ansible-playbook or ansible-galaxy.
set -euo pipefail
program=$(readlink -f "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
count=${FLEET_HOSTS:-22}
already_host=h$((count - 2))
readonly_host=h$((count - 1))
running_host=h$count

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "sshd on loopback addresses, and an immutable file, need root"
[ -x /usr/sbin/sshd ] || skip "no /usr/sbin/sshd (Debian's openssh-server)"
command -v ansible-playbook >/dev/null || skip "no ansible-playbook (Debian's ansible-core)"
command -v ansible-galaxy >/dev/null || skip "no ansible-galaxy (Debian's ansible-core)"
command -v chattr >/dev/null || skip "no chattr"

# Short: the SSH control path and the sockets live under it.
work=$(mktemp -d /tmp/twf.XXXXXX)
daemons=()
terminal=""
cleanup() {
  local pid
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "$terminal" ] || kill "$terminal" 2>/dev/null || true
  for pid in "${daemons[@]}" $terminal; do wait "$pid" 2>/dev/null || true; done
  chattr -i "$work/$readonly_host/terminal/cfg/system/simpleconfig/Market.xml" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# sshd checks for its privilege separation folder.
mkdir -p /run/sshd
ssh-keygen -q -t ed25519 -N '' -C fleet -f "$work/client"
port=$((20000 + RANDOM % 20000))

template="$work/template"
mkdir -p "$template/cfg/system/simpleconfig" "$template/cfg/system/dzh_main" "$template/DATA/HK" "$template/DATA/NQ"
{
  printf '<simpleconfig>\r\n<section name="system">\r\n\t<entry name="markets" type="STRING">SH SZ HK</entry>\r\n</section>\r\n'
  for code in SH SZ HK NQ SG; do printf '<section name="%s"><entry name="name" type="STRING">%s</entry></section>\r\n' $code $code; done
  printf '</simpleconfig>\r\n'
} >"$template/cfg/system/simpleconfig/Market.xml"
printf "system::CreateChildProcess(GetExeName()+' main=\$');\r\nsystem::CreateChildProcess(GetExeName()+' main=gwim/GwimShell.dll');" \
  >"$template/cfg/system/dzh_main/dzhmain.ds"
echo d >"$template/DATA/HK/1.dat"
echo d >"$template/DATA/NQ/1.dat"

# Each host: its sshd started in the foreground, read until it says it
# listens (or dies), its log drained on.
{
  echo "[terminals]"
  for i in $(seq "$count"); do
    host="h$i"
    dir="$work/$host"
    address="127.0.0.$((i + 1))"
    mkdir -p "$dir"
    cp -r "$template" "$dir/terminal"
    ssh-keygen -q -t ed25519 -N '' -f "$dir/host_key"
    cat >"$dir/sshd_config" <<EOF
ListenAddress $address:$port
HostKey $dir/host_key
PidFile none
AuthorizedKeysFile $work/client.pub
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
LogLevel INFO
EOF
    mkfifo "$dir/log"
    /usr/sbin/sshd -D -e -f "$dir/sshd_config" 2>"$dir/log" &
    daemons+=($!)
    exec {log}<"$dir/log"
    listening=no
    while IFS= read -r -u "$log" line; do
      echo "$line" >>"$dir/sshd.log"
      if [[ $line == "Server listening on $address port $port"* ]]; then listening=yes; break; fi
    done
    [ "$listening" = yes ] || { cat "$dir/sshd.log" >&2; fail "the sshd of $host on $address:$port did not start"; }
    cat <&"$log" >>"$dir/sshd.log" &
    daemons+=($!)
    exec {log}<&-
    echo "$host ansible_host=$address terminal_folder=$dir/terminal"
  done
  cat <<EOF
[terminals:vars]
ansible_port=$port
ansible_user=root
ansible_ssh_private_key_file=$work/client
ansible_python_interpreter=/usr/bin/python3
tarnwick_program=$program
markets_in_use=["SZ", "NQ", "SG"]
EOF
} >"$work/inventory.ini"

# The collection as it ships, installed from its file.
version=${2:-$(/usr/bin/python3 -c 'import sys, yaml; print(yaml.safe_load(open(sys.argv[1]))["version"])' \
  "$repo/ansible/ansible_collections/tarnwick/terminal/galaxy.yml")}
ansible-galaxy collection build --output-path "$work/built" "$repo/ansible/ansible_collections/tarnwick/terminal" \
  >"$work/galaxy.log" 2>&1 || { cat "$work/galaxy.log"; fail "ansible-galaxy could not build the collection"; }
ansible-galaxy collection install -p "$work/collections" "$work/built/tarnwick-terminal-$version.tar.gz" \
  >>"$work/galaxy.log" 2>&1 || { cat "$work/galaxy.log"; fail "ansible-galaxy could not install the collection"; }

mkdir -p "$work/cp" "$work/tmp"
cat >"$work/ansible.cfg" <<EOF
[defaults]
inventory = $work/inventory.ini
collections_path = $work/collections
host_key_checking = False
forks = 50
timeout = 30
local_tmp = $work/tmp
remote_tmp = $work/tmp
nocows = True
[ssh_connection]
ssh_args = -o ControlMaster=no -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o IdentitiesOnly=yes -o LogLevel=ERROR
pipelining = True
EOF
export ANSIBLE_CONFIG="$work/ansible.cfg" ANSIBLE_FORCE_COLOR=0 ANSIBLE_NOCOLOR=1
export ANSIBLE_CALLBACKS_ENABLED=ansible.builtin.tree

# The one already as asked, but for the data of SH and HK, trimmed before.
already="$work/$already_host/terminal"
sed -i 's/type="STRING">SH SZ HK</type="STRING">SZ NQ SG</' "$already/cfg/system/simpleconfig/Market.xml"
printf "system::CreateChildProcess(GetExeName()+' main=\$');" >"$already/cfg/system/dzh_main/dzhmain.ds"
mkdir -p "$already/DATA/SH"
printf 'sh data' >"$already/DATA/SH/1.dat"
# The broken ones: a document not even root may write, and a terminal that
# runs (a copy of cat in its folder, until its input closes).
chattr +i "$work/$readonly_host/terminal/cfg/system/simpleconfig/Market.xml"
cp "$(command -v cat)" "$work/$running_host/terminal/Terminal"
mkfifo "$work/terminal-input"
"$work/$running_host/terminal/Terminal" <"$work/terminal-input" >/dev/null &
terminal=$!
exec 7>"$work/terminal-input"

# Runs the playbook; each host's result in $work/tree-$1/HOST, the output in
# $work/out-$1.
play() {
  local name=$1
  shift
  rm -rf "$work/tree-$name"
  local playbook=terminals.yml
  if [[ ${1:-} == *.yml ]]; then playbook=$1; shift; fi
  ANSIBLE_CALLBACK_TREE_DIR="$work/tree-$name" timeout 100 ansible-playbook "$repo/ansible/playbooks/$playbook" \
    "$@" >"$work/out-$name" 2>&1 || true
}
# Whether the Python expression over host HOST's result (r) in run NAME holds.
result() {
  /usr/bin/python3 - "$work/tree-$1/$2" "$3" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(0 if eval(sys.argv[2], {}, {"r": r}) else 1)
EOF
}
fingerprint() { find "$work"/h*/terminal -type f ! -name Terminal -printf '%p %s %T@\n' | sort | sha256sum; }
entry_of() { LC_ALL=C sed -n 's/.*<entry name="markets" type="STRING">\(.*\)<\/entry>.*/\1/p' "$work/$1/terminal/cfg/system/simpleconfig/Market.xml"; }
healthy() { for i in $(seq $((count - 3))); do echo "h$i"; done; }
recap() { grep -E "^$2 +:" "$work/out-$1" | head -1; }
# Whether host HOST's line of run NAME's recap says it ran without failing,
# changed or not as WANTED (0 or 1).
recap_ok() { recap "$1" "$2" | grep -qE "ok=1 +changed=$3 +unreachable=0 +failed=0 "; }
check_broken() {  # run name
  result "$1" "$readonly_host" "r['rc'] == 4 and r['errors'][0]['code'] in ('not_writable', 'not_written')" ||
    fail "run $1: $readonly_host did not fail for its unwritable document: $(cat "$work/tree-$1/$readonly_host")"
  result "$1" "$running_host" "r['rc'] == 4 and r['errors'][0]['code'] == 'terminal_running' and 'running' in r['msg'] and not r['changed']" ||
    fail "run $1: $running_host did not fail for its running terminal: $(cat "$work/tree-$1/$running_host")"
  for host in "$readonly_host" "$running_host"; do
    recap "$1" "$host" | grep -q ' failed=1 ' || fail "run $1: the recap of $host: $(recap "$1" "$host")"
  done
}

before=$(fingerprint)
play check --check --diff
for host in $(healthy); do
  recap_ok check "$host" 1 && result check "$host" "r['changed'] and r['in_use'] == ['SZ', 'NQ', 'SG'] and r['status'] == 5" ||
    fail "check mode on $host: $(cat "$work/tree-check/$host" 2>/dev/null || recap check "$host")"
done
check_broken check
grep -q '^-markets in use: SH SZ HK$' "$work/out-check" && grep -q '^+markets in use: SZ NQ SG$' "$work/out-check" ||
  fail "diff mode showed no markets before and after: $(head -50 "$work/out-check")"
# Every folder the run would delete, with its size: HK's on the healthy
# hosts; SH's and HK's on the one already as asked, whose markets stay.
[ "$(grep -c "^-data folder $work/h[0-9]*/terminal/DATA/HK: 2 bytes in 1 file$" "$work/out-check")" = $((count - 2)) ] &&
  [ "$(grep -c "^+deleted $work/h[0-9]*/terminal/DATA/HK (2 bytes freed)$" "$work/out-check")" = $((count - 2)) ] ||
  fail "diff mode did not list each data folder to delete with its size: $(grep -E 'data folder|deleted' "$work/out-check" | head)"
grep -q "^-data folder $already/DATA/SH: 7 bytes in 1 file$" "$work/out-check" ||
  fail "diff mode did not list the data of a market trimmed before the run: $(grep -A12 "$already_host" "$work/out-check" | head -30)"
recap_ok check "$already_host" 1 &&
  result check "$already_host" "r['changed'] and r['in_use'] == ['SZ', 'NQ', 'SG'] and sorted(d['path'] for d in r['deleted']) == ['$already/DATA/HK', '$already/DATA/SH']" ||
  fail "check mode on $already_host, as asked but for two data folders: $(cat "$work/tree-check/$already_host")"
[ "$(fingerprint)" = "$before" ] || fail "check mode changed a terminal's files"

play first
for host in $(healthy); do
  recap_ok first "$host" 1 && result first "$host" "r['changed'] and r['status'] == 0" || fail "the first run on $host: $(cat "$work/tree-first/$host")"
  [ "$(entry_of "$host")" = "SZ NQ SG" ] || fail "$host has the markets '$(entry_of "$host")'"
  [ ! -e "$work/$host/terminal/DATA/HK" ] && [ -e "$work/$host/terminal/DATA/NQ" ] || fail "$host's data folders were not purged as asked"
  [ -s "$work/$host/terminal/cfg/system/simpleconfig/Market.xml.tarnwick-original" ] || fail "$host kept no original"
  [ -s "$work/$host/terminal/cfg/system/dzh_main/dzhmain.ds.tarnwick-original" ] || fail "$host kept no start script"
done
recap_ok first "$already_host" 1 && [ ! -e "$already/DATA/SH" ] && [ ! -e "$already/DATA/HK" ] && [ -e "$already/DATA/NQ" ] ||
  fail "the first run did not purge $already_host's trimmed markets' data: $(cat "$work/tree-first/$already_host")"
check_broken first
[ "$(entry_of "$readonly_host")" = "SH SZ HK" ] && [ "$(entry_of "$running_host")" = "SH SZ HK" ] ||
  fail "a broken host was changed"
[ -e "$work/$running_host/terminal/DATA/HK" ] || fail "the host with its terminal running was purged"

play second
for host in $(healthy) "$already_host"; do
  recap_ok second "$host" 0 && result second "$host" "not r['changed']" || fail "the second run changed $host: $(cat "$work/tree-second/$host")"
done
check_broken second

after=$(fingerprint)
play again --check
for host in $(healthy); do
  recap_ok again "$host" 0 && result again "$host" "not r['changed'] and r['status'] == 0" || fail "check mode after the runs on $host: $(cat "$work/tree-again/$host")"
done
[ "$(fingerprint)" = "$after" ] || fail "the last check mode changed a terminal's files"

# One market added and one taken out everywhere, the others left as they
# are: in check mode first (the diff naming NQ's data folder), then for real.
one='{"add_markets": ["HK"], "remove_markets": ["NQ"]}'
play one-check one-market.yml --check --diff -e "$one"
for host in $(healthy); do
  recap_ok one-check "$host" 1 && result one-check "$host" "r['changed'] and r['in_use'] == ['SZ', 'HK', 'SG']" ||
    fail "trimmed and restored in check mode on $host: $(cat "$work/tree-one-check/$host")"
done
grep -q "^-data folder $work/h1/terminal/DATA/NQ: 2 bytes in 1 file$" "$work/out-one-check" ||
  fail "the check of trimmed did not list NQ's data folder: $(head -40 "$work/out-one-check")"
[ "$(fingerprint)" = "$after" ] || fail "check mode of trimmed and restored changed a terminal's files"
play one one-market.yml -e "$one"
for host in $(healthy); do
  recap_ok one "$host" 1 && [ "$(entry_of "$host")" = "SZ SG HK" ] && [ ! -e "$work/$host/terminal/DATA/NQ" ] ||
    fail "trimmed and restored on $host left '$(entry_of "$host")': $(cat "$work/tree-one/$host")"
done

# The inventory reads every host, the one whose terminal runs too, and changes nothing.
before=$(fingerprint)
play info inventory.yml
for host in $(healthy) "$readonly_host" "$running_host"; do
  recap_ok info "$host" 0 || fail "the info module on $host: $(recap info "$host") $(cat "$work/tree-info/$host" 2>/dev/null)"
done
result info h1 "r['in_use'] == ['SZ', 'HK', 'SG'] and r['im'] == 'on' and r['data_bytes'] == {} and len(r['markets']) == 5" ||
  fail "the info module on h1: $(cat "$work/tree-info/h1")"
result info "$running_host" "r['in_use'] == ['SH', 'SZ', 'HK'] and r['im'] == 'off' and r['data_bytes'] == {'HK': 2, 'NQ': 2} and r['data_bytes_total'] == 4" ||
  fail "the info module while the terminal runs: $(cat "$work/tree-info/$running_host")"
[ "$(fingerprint)" = "$before" ] || fail "the info module changed a terminal's files"

echo "Ansible over $count hosts by SSH, the collection installed from its file: check mode with the deletions in its diff, a first run ($((count - 2)) changed, 2 failed with their reasons, the running terminal by default), a second run and check mode changed nothing; trimmed and restored; the info module on every host, the running one too"
