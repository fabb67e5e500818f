# -*- coding: utf-8 -*-
# Copyright: the Tarnwick authors. MIT License (see LICENSE).
"""What the collection's modules share: finding the Tarnwick command line on
the host, running it with --json, and reading its JSON (schema
tarnwick-cli/2)."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

SCHEMA = "tarnwick-cli/2"
# The command line's exit statuses.
DONE = 0
PARTLY = 1
WOULD_CHANGE = 5

# The options every module takes (documented in doc_fragments/terminal.py).
TERMINAL_OPTIONS = dict(
    folder=dict(type="path", required=True),
    program=dict(type="path", default="tarnwick"),
)

PROGRAM_HINT = ("install the package tarnwick-cli (Linux), or set the module's program option to the full path of "
                "the command line, such as /usr/bin/tarnwick or C:\\Terminal\\tarnwick-cli.exe")


def find_program(module):
    """The command line's path on the host, or a failure that names the
    program looked for and how to set it."""
    program = module.params["program"]
    if os.sep in program or "/" in program:
        if os.path.isfile(program) and os.access(program, os.X_OK):
            return program
        module.fail_json(msg="the Tarnwick command line %s is not there or cannot be run: %s"
                         % (program, PROGRAM_HINT), program=program)
    found = module.get_bin_path(program)
    if not found:
        module.fail_json(msg="the Tarnwick command line %s is not on this host's PATH (%s): %s"
                         % (program, os.environ.get("PATH", ""), PROGRAM_HINT), program=program)
    return found


def run(module, program, args, options=()):
    """Runs the command line with --json; its parsed output and exit status.
    Output that is no JSON of this schema fails the module."""
    command = [program, "--json", "--folder", module.params["folder"]] + list(options) + list(args)
    rc, out, err = module.run_command(command, encoding="utf-8")
    try:
        result = json.loads(out)
    except ValueError:
        module.fail_json(msg="tarnwick printed no JSON (exit status %d): %s" % (rc, (err or out).strip()),
                         rc=rc, cmd=command, stderr=err)
    if not isinstance(result, dict) or result.get("schema") != SCHEMA:
        module.fail_json(msg="tarnwick speaks %s, this collection %s: install matching versions"
                         % (result.get("schema") if isinstance(result, dict) else None, SCHEMA), rc=rc, cmd=command)
    return result, rc, command


def failure_message(result, rc, stderr_words=""):
    """What a failed run says: its errors' messages, exit status and first code."""
    errors = result.get("errors") or [{"code": "unknown", "message": stderr_words}]
    what = "; ".join(e["message"] for e in errors)
    if rc == PARTLY:
        what = "changed in part: " + what
    return "%s (tarnwick exit status %d, %s)" % (what, rc, errors[0]["code"]), errors


def codes_in(markets, state):
    return [m["code"] for m in markets if m["state"] == state]
