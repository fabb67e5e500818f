#!/usr/bin/python3
"""Checks the command line's JSON output: standard input must be exactly one
JSON object on one line of plain ASCII that the schema accepts; then each
further argument, a Python expression over that object `j`, must be true.

Usage: check_json.py SCHEMA [EXPRESSION...] < output
Exits 1 and says why on the first thing that does not hold.
"""
import json
import sys

import jsonschema


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    raw = sys.stdin.buffer.read()
    if raw.endswith(b"\r\n"):
        raw = raw[:-2]
    elif raw.endswith(b"\n"):
        raw = raw[:-1]
    if b"\n" in raw:
        sys.exit("not one line: %r" % raw[:300])
    if any(b > 0x7E or (b < 0x20) for b in raw):
        sys.exit("not plain ASCII: %r" % raw[:300])
    try:
        j = json.loads(raw)
    except ValueError as error:
        sys.exit("not JSON (%s): %r" % (error, raw[:300]))
    try:
        jsonschema.validate(j, schema, cls=jsonschema.Draft7Validator)
    except jsonschema.ValidationError as error:
        sys.exit("not as the schema says: %s\n%s" % (error.message, raw.decode()[:2000]))
    for expression in sys.argv[2:]:
        if not eval(expression, {}, {"j": j}):
            sys.exit("does not hold: %s\n%s" % (expression, raw.decode()[:2000]))


main()
