#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: the Tarnwick authors. MIT License (see LICENSE).
"""Ansible module: what a market-data terminal loads, read by the Tarnwick command line (tarnwick list)."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: tarnwick_markets_info
short_description: Read which markets a market-data terminal loads, and the size of their data
description:
  - Runs C(tarnwick list) on a terminal's folder and returns every market of its market document with its state
    and the size of its local data folder, and the instant-messaging state, for an inventory of a fleet.
  - Reads only, and writes nothing; it works while the terminal runs, and in check mode.
extends_documentation_fragment:
  - tarnwick.terminal.terminal
notes:
  - Supports check mode; it never changes anything.
seealso:
  - module: tarnwick.terminal.tarnwick_markets
author: the Tarnwick authors
"""

EXAMPLES = r"""
- name: What each terminal loads
  tarnwick.terminal.tarnwick_markets_info:
    folder: "{{ terminal_folder }}"
  register: terminal

- name: Report the terminals that still keep HK's data
  ansible.builtin.debug:
    msg: "{{ inventory_hostname }} keeps {{ terminal.data_bytes.HK }} bytes of HK"
  when: terminal.data_bytes.HK is defined
"""

RETURN = r"""
markets:
  description: Every market of the document, in document order, with its C(code), C(name), C(state) (C(in use),
    C(trimmed), or C(hidden) for a trimmed market whose name holds a "-"), C(hidden) and C(data_bytes) (the size
    of the files in C(DATA/<code>); null when there is no such folder).
  type: list
  elements: dict
  returned: always
in_use:
  description: The codes of the markets in use.
  type: list
  elements: str
  returned: always
trimmed:
  description: The codes of the markets trimmed, the hidden ones among them.
  type: list
  elements: str
  returned: always
im:
  description: C(on) (the instant-messaging component blocked), C(off), or null when the start script cannot be
    read.
  type: str
  returned: always
data_bytes:
  description: The size of each market's data folder, by code, for the markets that have one.
  type: dict
  returned: always
data_bytes_total:
  description: The size of all the markets' data folders together.
  type: int
  returned: always
warnings_reported:
  description: The command line's warnings, with their codes (a start script that cannot be read, among them).
  type: list
  elements: dict
  returned: always
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tarnwick.terminal.plugins.module_utils.tarnwick import (
    DONE, TERMINAL_OPTIONS, codes_in, failure_message, find_program, run)


def main():
    module = AnsibleModule(
        argument_spec=dict(**TERMINAL_OPTIONS),
        supports_check_mode=True,
    )
    program = find_program(module)
    listed, rc, command = run(module, program, ["list"])
    if rc != DONE:
        msg, errors = failure_message(listed, rc)
        module.fail_json(msg=msg, rc=rc, errors=errors, cmd=command)
    markets = listed["markets"]
    sizes = dict((m["code"], m["data_bytes"]) for m in markets if m["data_bytes"] is not None)
    for warning in listed["warnings"]:
        module.warn("%s: %s" % (warning["code"], warning["message"]))
    module.exit_json(
        changed=False,
        markets=markets,
        in_use=codes_in(markets, "in use"),
        trimmed=codes_in(markets, "trimmed") + codes_in(markets, "hidden"),
        im=listed["im"],
        data_bytes=sizes,
        data_bytes_total=sum(sizes.values()),
        warnings_reported=listed["warnings"],
    )


if __name__ == "__main__":
    main()
