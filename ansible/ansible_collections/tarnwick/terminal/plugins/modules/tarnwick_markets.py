#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: the Tarnwick authors. MIT License (see LICENSE).
"""Ansible module over the Tarnwick command line's JSON (schema tarnwick-cli/2)."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: tarnwick_markets
short_description: Choose which markets a market-data terminal loads
description:
  - Runs the Tarnwick command line on a terminal's folder and reports what it changed from its JSON output.
  - With I(in_use), afterwards exactly those markets are in use (C(tarnwick ensure)). With I(trimmed) and
    I(restored), the markets named are trimmed or in use afterwards and the others stay as they are
    (C(tarnwick trim), C(tarnwick restore)), so one market is added or removed across a fleet without each PC's
    full list. With I(im), the instant-messaging component is switched (C(tarnwick im)). With I(reset), the
    market document and the start script are put back as they were before Tarnwick first changed them.
  - A change is refused while a program started from the terminal's folder runs (I(if_terminal_running=fail), the
    default), since the terminal writes its own settings back when it exits. M(tarnwick.terminal.tarnwick_markets_info)
    reads a terminal while it runs.
  - Check mode runs the command line's C(--check), which changes nothing and tries what the change needs (the
    document writable, the lock obtainable, the data folders removable, the terminal not running), so a host that
    could not be changed fails in check mode too.
  - Diff mode shows the markets in use and trimmed before and after, the instant-messaging state, every data
    folder the run deletes (or would) with its size, and the lines of the start script it drops.
  - With I(purge), the data folders of the markets left trimmed are deleted, those of markets that were trimmed
    before the run among them (with I(in_use), every trimmed market's; with I(trimmed), the ones named), so that
    the result does not depend on how the terminal got there. Each is listed in the diff first.
  - Every change is recorded by Tarnwick itself beside the terminal's market document, and the document and the
    start script as they were before their first change are kept there (C(tarnwick history), C(tarnwick reset)).
options:
  in_use:
    description:
      - The codes of the markets to leave in use, every other market trimmed. A code in another letter case names
        the one market whose code it is.
      - Cannot be given with I(trimmed), I(restored) or I(reset).
    type: list
    elements: str
  trimmed:
    description: The codes of markets that must be trimmed afterwards; the others stay as they are.
    type: list
    elements: str
  restored:
    description: The codes of markets that must be in use afterwards; the others stay as they are.
    type: list
    elements: str
  purge:
    description:
      - Also delete the local data folder C(DATA/<code>) of the markets left trimmed.
      - With I(in_use), of every market that is trimmed afterwards; with I(trimmed), of the markets named,
        trimmed by this run or before it.
    type: bool
    default: false
  im:
    description:
      - C(on) (or C(block)) keeps the terminal from starting its instant-messaging component (the check box
        "禁止即时通讯" checked); C(off) (or C(allow)) lets it start. Quote C(on) and C(off) in YAML, where bare
        they are booleans.
    type: str
    choices: ["on", "off", block, allow]
  reset:
    description:
      - Put the market document and the start script back as they were before Tarnwick first changed them, from
        the copies it kept beside them. Deleted data does not come back.
      - Cannot be given with any of I(in_use), I(trimmed), I(restored) and I(im).
    type: bool
    default: false
  force:
    description:
      - Replace a start script that holds lines other than the terminal's own (a plugin's, added by hand), for
        I(im) and I(reset). Without it such a host fails, changing nothing, and the message names the lines.
    type: bool
    default: false
  log:
    description: The file Tarnwick records the changes in, instead of C(Market.xml.tarnwick-log) beside the
      document (C(--log)). A new file, or a log Tarnwick made; any other file is refused.
    type: path
  if_terminal_running:
    description:
      - What to do while a program started from the terminal's folder runs, which may write its own settings back
        when it exits. C(fail) changes nothing and fails the host; C(warn) goes ahead and warns (what version 1.0
        did by default); C(wait) waits for it to exit, as long as I(wait) says (a minute without it).
    type: str
    choices: [fail, warn, wait]
    default: fail
  wait:
    description: Seconds to wait for another copy of Tarnwick writing the same folder (and, with
      I(if_terminal_running=wait), for the terminal to exit).
    type: float
extends_documentation_fragment:
  - tarnwick.terminal.terminal
notes:
  - Supports check mode and diff mode.
seealso:
  - module: tarnwick.terminal.tarnwick_markets_info
author: the Tarnwick authors
"""

EXAMPLES = r"""
- name: Leave SH, SZ and HK in use and delete the other markets' data
  tarnwick.terminal.tarnwick_markets:
    folder: /srv/terminal
    in_use: [SH, SZ, HK]
    purge: true
    im: "on"

- name: Add NQ on every terminal, whatever else each one has in use
  tarnwick.terminal.tarnwick_markets:
    folder: "{{ terminal_folder }}"
    restored: [NQ]

- name: Take HK out everywhere and delete its data
  tarnwick.terminal.tarnwick_markets:
    folder: "{{ terminal_folder }}"
    trimmed: [HK]
    purge: true

- name: Put a terminal back as it was before Tarnwick first changed it
  tarnwick.terminal.tarnwick_markets:
    folder: /srv/terminal
    reset: true
"""

RETURN = r"""
markets:
  description: Every market of the document after the change (in check mode, as it would be), with its C(code),
    C(name), C(state) (C(in use), C(trimmed) or C(hidden)), C(hidden) and C(data_bytes).
  type: list
  returned: always
  elements: dict
in_use:
  description: The codes of the markets in use afterwards (in check mode, as they would be).
  type: list
  elements: str
  returned: always
trimmed:
  description: The codes of the markets trimmed afterwards, the hidden ones among them.
  type: list
  elements: str
  returned: always
im:
  description: C(on) (the component blocked), C(off), or null when the start script cannot be read.
  type: str
  returned: always
deleted:
  description: Each data folder the run deleted (in check mode, would delete), with its C(path), C(files),
    C(folders) and C(bytes).
  type: list
  elements: dict
  returned: always
changes:
  description: The changes made (in check mode, that would be), as the command line's JSON gives them.
  type: list
  elements: dict
  returned: always
warnings_reported:
  description: The command line's warnings, with their codes (a running terminal under C(warn), the lines of the
    start script that a forced switch dropped, among them).
  type: list
  elements: dict
  returned: always
errors:
  description: On failure, the command line's errors, each with a stable code and its message.
  type: list
  elements: dict
  returned: on failure
status:
  description: The command line's exit status (5 in check mode when something would change).
  type: int
  returned: always
rc:
  description: On failure, the command line's exit status.
  type: int
  returned: on failure
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tarnwick.terminal.plugins.module_utils.tarnwick import (
    DONE, TERMINAL_OPTIONS, WOULD_CHANGE, codes_in, failure_message, find_program, run)


def commands(p):
    """The command line's commands for the parameters, in the order they run."""
    out = []
    if p["reset"]:
        out.append(["reset"] + (["--force"] if p["force"] else []))
    if p["in_use"] is not None:
        out.append(["ensure"] + (["--purge"] if p["purge"] else []) + ["--"] + p["in_use"])
    if p["restored"]:
        out.append(["restore", "--"] + p["restored"])
    if p["trimmed"]:
        out.append(["trim"] + (["--purge"] if p["purge"] else []) + ["--"] + p["trimmed"])
    if p["im"] is not None:
        out.append(["im", "block" if p["im"] in ("on", "block") else "allow"] + (["--force"] if p["force"] else []))
    return out


def options(module):
    p = module.params
    out = ["--if-terminal-running", p["if_terminal_running"]]
    if p["wait"] is not None:
        out += ["--wait", str(p["wait"])]
    if p["log"]:
        out += ["--log", p["log"]]
    if module.check_mode:
        out.append("--check")
    return out


class State(object):
    """The terminal as the runs leave it (in check mode, would): its markets
    by code, the IM state, and what went with the changes."""

    def __init__(self, listed):
        self.markets = [dict(m) for m in listed["markets"]]
        self.im = listed["im"]
        self.deleted = []
        self.dropped = []

    def take(self, result):
        """A run's changes laid over the state, which a check of each command
        alone cannot show of the commands before it."""
        by_code = dict((m["code"], m) for m in self.markets)
        for change in result["changes"]:
            action = change["action"]
            market = by_code.get(change.get("code"))
            if action in ("trim", "restore") and market is not None:
                market["state"] = "in use" if action == "restore" else ("hidden" if market["hidden"] else "trimmed")
            elif action == "purge" and change["folders"] and not change["left"]:
                self.deleted.append(dict((k, change[k]) for k in ("path", "files", "folders", "bytes")))
                if market is not None:
                    market["data_bytes"] = None
            elif action == "im":
                self.im = change["state"]
                self.dropped += change.get("dropped", [])
        if result["command"] == "reset" and result["markets"]:
            self.markets = [dict(m) for m in result["markets"]]
            self.im = result["im"]

    def text(self, deleting=()):
        lines = ["markets in use: %s" % " ".join(codes_in(self.markets, "in use")),
                 "trimmed: %s" % " ".join(c for s in ("trimmed", "hidden") for c in codes_in(self.markets, s)),
                 "im: %s" % self.im]
        lines += ["data folder %s: %d bytes in %d file%s" % (d["path"], d["bytes"], d["files"], "" if d["files"] == 1 else "s")
                  for d in deleting]
        return "\n".join(lines) + "\n"


def diff(folder, before, after, dropped):
    """Before and after, each data folder deleted as a line that goes (with
    its size), each start script line dropped as well."""
    gone = ["start script line: %s" % line for line in dropped]
    return dict(before=before.text(after.deleted) + "".join(g + "\n" for g in gone),
                after=after.text() + "".join("deleted %s (%d bytes freed)\n" % (d["path"], d["bytes"])
                                             for d in after.deleted),
                before_header=folder, after_header=folder)


def check_parameters(module):
    p = module.params
    if p["in_use"] is not None and not p["in_use"]:
        module.fail_json(msg="in_use names no market: Tarnwick never trims every market")
    if p["purge"] and p["in_use"] is None and not p["trimmed"]:
        module.fail_json(msg="purge goes with in_use or trimmed")
    both = set(p["trimmed"] or []) & set(p["restored"] or [])
    if both:
        module.fail_json(msg="trimmed and restored both name %s" % ", ".join(sorted(both)))
    if p["force"] and not p["reset"] and p["im"] is None:
        module.fail_json(msg="force goes with im or reset")


def main():
    module = AnsibleModule(
        argument_spec=dict(
            in_use=dict(type="list", elements="str"),
            trimmed=dict(type="list", elements="str"),
            restored=dict(type="list", elements="str"),
            purge=dict(type="bool", default=False),
            im=dict(type="str", choices=["on", "off", "block", "allow"]),
            reset=dict(type="bool", default=False),
            force=dict(type="bool", default=False),
            log=dict(type="path"),
            if_terminal_running=dict(type="str", choices=["fail", "warn", "wait"], default="fail"),
            wait=dict(type="float"),
            **TERMINAL_OPTIONS
        ),
        required_one_of=[["in_use", "trimmed", "restored", "im", "reset"]],
        mutually_exclusive=[["in_use", "trimmed"], ["in_use", "restored"], ["reset", "in_use"],
                            ["reset", "trimmed"], ["reset", "restored"], ["reset", "im"]],
        supports_check_mode=True,
    )
    check_parameters(module)
    program = find_program(module)
    # What stands, read first: list changes nothing and works while the terminal runs.
    listed, rc, command = run(module, program, ["list"])
    if rc != DONE:
        msg, errors = failure_message(listed, rc)
        module.fail_json(msg=msg, rc=rc, errors=errors, cmd=command, changed=False)
    before, after = State(listed), State(listed)
    changed, changes, warnings = False, [], []
    for args in commands(module.params):
        result, rc, command = run(module, program, args, options(module))
        warnings += result["warnings"]
        if rc not in (DONE, WOULD_CHANGE):
            msg, errors = failure_message(result, rc)
            for warning in warnings:
                module.warn("%s: %s" % (warning["code"], warning["message"]))
            module.fail_json(msg=msg, rc=rc, errors=errors, cmd=command, changes=changes + result["changes"],
                             changed=(changed or bool(result["changed"])) and not module.check_mode)
        changed = changed or result["changed"]
        changes += result["changes"]
        after.take(result)
    for warning in warnings:
        module.warn("%s: %s" % (warning["code"], warning["message"]))
    module.exit_json(
        changed=changed,
        markets=after.markets,
        in_use=codes_in(after.markets, "in use"),
        trimmed=codes_in(after.markets, "trimmed") + codes_in(after.markets, "hidden"),
        im=after.im,
        deleted=after.deleted,
        changes=changes,
        warnings_reported=warnings,
        status=WOULD_CHANGE if module.check_mode and changed else DONE,
        diff=diff(module.params["folder"], before, after, after.dropped),
    )


if __name__ == "__main__":
    main()
