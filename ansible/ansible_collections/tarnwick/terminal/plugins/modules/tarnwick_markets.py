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
  - With I(in_use), afterwards exactly those markets are in use (C(tarnwick ensure)); with I(im), the
    instant-messaging component is switched (C(tarnwick im)). Both may be given; at least one must be.
  - Check mode runs the command line's C(--check), which changes nothing and tries what the change needs
    (the document writable, the lock obtainable, the data folders removable), so a host that could not be
    changed fails in check mode too.
  - Diff mode shows the markets in use before and after.
  - Every change is recorded by Tarnwick itself beside the terminal's market document, and the document as it
    was before the first change is kept there (C(tarnwick history), C(tarnwick reset)).
options:
  folder:
    description: The terminal's folder, the one holding C(cfg) and C(DATA).
    type: path
    required: true
  in_use:
    description: The codes of the markets to leave in use, every other market trimmed. A code in another letter
      case names the one market whose code it is.
    type: list
    elements: str
  purge:
    description: Also delete the local data folder C(DATA/<code>) of every market left trimmed.
    type: bool
    default: false
  im:
    description: C(on) keeps the terminal from starting its instant-messaging component (the check box
      "禁止即时通讯" checked); C(off) lets it start. Quote them in YAML, where a bare on and off are booleans.
    type: str
    choices: ["on", "off"]
  if_terminal_running:
    description: What to do while a program started from the terminal's folder runs, which may write its own
      settings back when it exits. C(fail) is the safe choice for a fleet.
    type: str
    choices: [warn, fail, wait]
    default: warn
  wait:
    description: Seconds to wait for another copy of Tarnwick writing the same folder (and, with
      I(if_terminal_running=wait), for the terminal to exit).
    type: float
  program:
    description: The command line to run (C(tarnwick) on Linux, C(tarnwick-cli.exe) on Windows).
    type: path
    default: tarnwick
author: the Tarnwick authors
"""

EXAMPLES = r"""
- name: Leave SH, SZ and HK in use and delete the other markets' data
  tarnwick.terminal.tarnwick_markets:
    folder: /srv/terminal
    in_use: [SH, SZ, HK]
    purge: true
    im: "on"
    if_terminal_running: fail
"""

RETURN = r"""
markets:
  description: Every market of the document after the change (in check mode, as it would be).
  type: list
  returned: always
  elements: dict
in_use:
  description: The codes of the markets in use afterwards.
  type: list
  returned: always
im:
  description: on, off, or null when the start script cannot be read.
  type: str
  returned: always
changes:
  description: The changes made (in check mode, that would be), as the command line's JSON gives them.
  type: list
  returned: always
warnings_reported:
  description: The command line's warnings, with their codes (the running terminal among them).
  type: list
  returned: always
errors:
  description: On failure, the command line's errors, each with a stable code and its message.
  type: list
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

import json

from ansible.module_utils.basic import AnsibleModule

SCHEMA = "tarnwick-cli/2"
# The command line's exit statuses.
DONE = 0
PARTLY = 1
WOULD_CHANGE = 5


def run(module, args):
    """Runs the command line with --json; its parsed output and status, or a failure of the module."""
    p = module.params
    command = [p["program"], "--json", "--folder", p["folder"], "--if-terminal-running", p["if_terminal_running"]]
    if p["wait"] is not None:
        command += ["--wait", str(p["wait"])]
    if module.check_mode and args[0] != "list":
        command.append("--check")
    command += args
    rc, out, err = module.run_command(command, encoding="utf-8")
    try:
        result = json.loads(out)
    except ValueError:
        module.fail_json(msg="tarnwick printed no JSON (exit status %d): %s" % (rc, (err or out).strip()),
                         rc=rc, cmd=command, stderr=err)
    if result.get("schema") != SCHEMA:
        module.fail_json(msg="tarnwick speaks %s, this module %s: install matching versions"
                         % (result.get("schema"), SCHEMA), rc=rc, cmd=command)
    if rc not in (DONE, WOULD_CHANGE):
        errors = result.get("errors") or [{"code": "unknown", "message": err.strip()}]
        what = "; ".join(e["message"] for e in errors)
        if rc == PARTLY:
            what = "changed in part: " + what
        module.fail_json(msg="%s (tarnwick exit status %d, %s)" % (what, rc, errors[0]["code"]),
                         rc=rc, errors=errors, changes=result.get("changes", []), cmd=command,
                         changed=bool(result.get("changed")) and not module.check_mode)
    return result


def in_use(result):
    return [m["code"] for m in result["markets"] if m["state"] == "in use"]


def in_use_before(result):
    """The markets in use before the change, from the change itself: those in
    use now that it did not restore, and those it trimmed."""
    moved = {(c["action"], c["code"]) for c in result["changes"] if c["action"] in ("trim", "restore")}
    return [m["code"] for m in result["markets"]
            if (m["state"] == "in use" and ("restore", m["code"]) not in moved) or ("trim", m["code"]) in moved]


def main():
    module = AnsibleModule(
        argument_spec=dict(
            folder=dict(type="path", required=True),
            in_use=dict(type="list", elements="str"),
            purge=dict(type="bool", default=False),
            im=dict(type="str", choices=["on", "off"]),
            if_terminal_running=dict(type="str", choices=["warn", "fail", "wait"], default="warn"),
            wait=dict(type="float"),
            program=dict(type="path", default="tarnwick"),
        ),
        required_one_of=[["in_use", "im"]],
        supports_check_mode=True,
    )
    p = module.params
    if p["in_use"] is not None and not p["in_use"]:
        module.fail_json(msg="in_use names no market: Tarnwick never trims every market")
    if p["purge"] and p["in_use"] is None:
        module.fail_json(msg="purge goes with in_use")

    changed = False
    changes, warnings = [], []
    if p["in_use"] is not None:
        args = ["ensure"] + (["--purge"] if p["purge"] else []) + ["--"] + p["in_use"]
        last = run(module, args)
        before_in_use = in_use_before(last)
    else:
        last = run(module, ["list"])
        before_in_use = in_use(last)
    changed = last["changed"]
    changes += last["changes"]
    warnings += last["warnings"]
    before_im = last["im"]
    if p["im"] is not None:
        result = run(module, ["im", p["im"]])
        changed = changed or result["changed"]
        changes += result["changes"]
        warnings += result["warnings"]
        if result["changed"]:
            before_im = "off" if result["im"] == "on" else "on"
        last = dict(last, im=result["im"])
    for warning in warnings:
        module.warn("%s: %s" % (warning["code"], warning["message"]))
    after_in_use = in_use(last)
    module.exit_json(
        changed=changed,
        markets=last["markets"],
        in_use=after_in_use,
        im=last["im"],
        changes=changes,
        warnings_reported=warnings,
        status=WOULD_CHANGE if module.check_mode and changed else DONE,
        diff=dict(before="markets in use: %s\nim: %s\n" % (" ".join(before_in_use), before_im),
                  after="markets in use: %s\nim: %s\n" % (" ".join(after_in_use), last["im"]),
                  before_header=p["folder"], after_header=p["folder"]),
    )


if __name__ == "__main__":
    main()
