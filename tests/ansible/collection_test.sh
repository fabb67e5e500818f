#!/usr/bin/env bash
# The Ansible collection as it ships: built by ansible-galaxy from the tree
# (its version the program's), installed from the file the way the README
# says, and then as Ansible reads it: ansible-doc shows each module's
# options, examples and return values; each module's documented options are
# the ones it takes (name, type, default, choices); ansible-test's sanity
# tests that need nothing downloaded, pylint and yamllint find nothing; and a
# host without the command line is told which program was looked for and how
# to name it.
# Usage: collection_test.sh COLLECTION_DIR VERSION [TARBALL]
#   (TARBALL: a built collection to check instead of building one)
# Exits 77 (skipped) without ansible-galaxy.
set -euo pipefail
source_dir=$(readlink -f "$1")
version=$2
tarball=${3:-}
skip() { echo "skipped: $*"; exit 77; }
command -v ansible-galaxy >/dev/null || skip "no ansible-galaxy (Debian's ansible-core)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_REMOTE_TEMP="$work/tmp"
modules=(tarnwick_markets tarnwick_markets_info)

galaxy_version=$(/usr/bin/python3 -c 'import sys, yaml; print(yaml.safe_load(open(sys.argv[1]))["version"])' \
  "$source_dir/galaxy.yml")
[ "$galaxy_version" = "$version" ] || fail "galaxy.yml says version $galaxy_version, the program is $version"
if [ -z "$tarball" ]; then
  ansible-galaxy collection build --output-path "$work/built" "$source_dir" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "ansible-galaxy could not build the collection"; }
  tarball="$work/built/tarnwick-terminal-$version.tar.gz"
fi
[ "$(basename "$tarball")" = "tarnwick-terminal-$version.tar.gz" ] || fail "the collection is named $(basename "$tarball")"
[ -f "$tarball" ] || fail "there is no $tarball"
contents=$(tar tzf "$tarball" | sort | tr '\n' ' ')
for file in MANIFEST.json FILES.json README.md LICENSE meta/runtime.yml plugins/module_utils/tarnwick.py \
  plugins/modules/tarnwick_markets.py plugins/modules/tarnwick_markets_info.py; do
  [[ " $contents" == *" $file "* ]] || fail "the collection lacks $file: $contents"
done

ansible-galaxy collection install -p "$work/collections" "$tarball" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "ansible-galaxy could not install the collection"; }
export ANSIBLE_COLLECTIONS_PATH="$work/collections"
installed="$work/collections/ansible_collections/tarnwick/terminal"
[ -f "$installed/MANIFEST.json" ] || fail "the collection was not installed where asked"
listed=$(ansible-doc -l tarnwick.terminal 2>&1)
for module in "${modules[@]}"; do
  grep -q "^tarnwick.terminal.$module " <<<"$listed" || fail "ansible-doc does not list $module: $listed"
  ansible-doc "tarnwick.terminal.$module" >"$work/doc.txt" 2>&1 || { cat "$work/doc.txt"; fail "ansible-doc cannot show $module"; }
  for part in OPTIONS EXAMPLES "RETURN VALUES"; do
    grep -q "^$part" "$work/doc.txt" || fail "ansible-doc shows no $part for $module"
  done
done

# The options each module documents against those it takes: the module is
# run with an AnsibleModule that records the options it is given and stops.
ansible-doc --json "${modules[@]/#/tarnwick.terminal.}" >"$work/docs.json"
PYTHONPATH="$work/collections" /usr/bin/python3 - "$work/docs.json" <<'EOF' || fail "a module's documentation and its options disagree"
import importlib, json, sys
import ansible.module_utils.basic as basic

class Recorded(Exception):
    pass

def options_of(name):
    options = {}
    class Recording:
        def __init__(self, argument_spec, **kwargs):
            options.update(argument_spec)
            raise Recorded()
    module = importlib.import_module("ansible_collections.tarnwick.terminal.plugins.modules." + name)
    module.AnsibleModule = Recording
    try:
        module.main()
    except Recorded:
        return options
    sys.exit(name + ": main() made no AnsibleModule")

failures = []
for full, doc in json.load(open(sys.argv[1])).items():
    name = full.rsplit(".", 1)[1]
    documented = doc["doc"]["options"]
    taken = options_of(name)
    if set(documented) != set(taken):
        failures.append("%s: documented %s, takes %s" % (name, sorted(documented), sorted(taken)))
        continue
    for option, given in taken.items():
        d = documented[option]
        for key, default in (("type", "str"), ("default", None), ("choices", None), ("required", False), ("elements", None)):
            if d.get(key, default) != given.get(key, default):
                failures.append("%s %s: %s documented %r, taken %r" % (name, option, key, d.get(key), given.get(key)))
    if not doc.get("examples") or not doc.get("return"):
        failures.append(name + ": no EXAMPLES or no RETURN")
if failures:
    sys.exit("\n".join(failures))
EOF

# ansible-test's sanity tests that run as they are; the others install their
# own tools from the network, which this machine does not reach (pylint and
# yamllint run below from Debian's packages instead).
python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
if command -v ansible-test >/dev/null; then
  (cd "$installed" && ansible-test sanity --local --python "$python" --skip-test ansible-doc --skip-test changelog \
    --skip-test import --skip-test pep8 --skip-test pslint --skip-test pylint --skip-test runtime-metadata \
    --skip-test shellcheck --skip-test validate-modules --skip-test yamllint) >"$work/sanity.log" 2>&1 ||
    { cat "$work/sanity.log"; fail "ansible-test sanity fails on the collection"; }
  grep -q 'Running sanity test "compile"' "$work/sanity.log" || { cat "$work/sanity.log"; fail "ansible-test ran no sanity test"; }
else
  echo "ansible-test is not installed: its sanity tests were not run" >&2
fi
command -v pylint >/dev/null && command -v yamllint >/dev/null || fail "pylint and yamllint (Debian's) are needed"
PYTHONPATH="$work/collections" pylint --disable=C,R --score=n "$installed"/plugins/modules/*.py \
  "$installed"/plugins/module_utils/*.py || fail "pylint finds faults in the collection"
yamllint -d '{extends: default, rules: {line-length: {max: 120}, document-start: disable}}' \
  "$source_dir/galaxy.yml" "$source_dir/meta" "$source_dir/../../../playbooks" || fail "yamllint finds faults"

# A host without the command line: the module names the program and how to
# set it, instead of failing on a file it could not run.
cat >"$work/missing.yml" <<EOF
- hosts: localhost
  gather_facts: false
  tasks:
    - tarnwick.terminal.tarnwick_markets_info:
        folder: $work
        program: tarnwick-nowhere
      register: info
      ignore_errors: true
    - tarnwick.terminal.tarnwick_markets:
        folder: $work
        in_use: [SH]
        program: $work/no/tarnwick
      register: markets
      ignore_errors: true
    - ansible.builtin.copy:
        content: "{{ {'info': info, 'markets': markets} | to_json }}"
        dest: $work/missing.json
EOF
ansible-playbook -i localhost, -c local -e ansible_python_interpreter=/usr/bin/python3 "$work/missing.yml" \
  >"$work/missing.log" 2>&1 || { cat "$work/missing.log"; fail "the playbook without a command line did not run"; }
/usr/bin/python3 - "$work/missing.json" "$work" <<'EOF' || fail "a missing command line was not told with its name"
import json, sys
r = json.load(open(sys.argv[1]))
for what, name in (("info", "tarnwick-nowhere"), ("markets", sys.argv[2] + "/no/tarnwick")):
    msg = r[what].get("msg", "")
    if not r[what].get("failed") or name not in msg or "program" not in msg or "tarnwick-cli" not in msg or "Errno" in msg:
        sys.exit("%s: %s" % (what, msg))
EOF
echo "collection tarnwick.terminal $version: built, installed, documented, sane"
