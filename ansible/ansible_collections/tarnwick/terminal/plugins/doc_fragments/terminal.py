# -*- coding: utf-8 -*-
# Copyright: the Tarnwick authors. MIT License (see LICENSE).
"""The options every module of the collection takes: which terminal, and
which command line works on it."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):  # pylint: disable=too-few-public-methods
    """Documentation of folder and program, for extends_documentation_fragment."""

    DOCUMENTATION = r"""
options:
  folder:
    description: The terminal's folder, the one holding C(cfg) and C(DATA).
    type: path
    required: true
  program:
    description:
      - The command line to run, C(tarnwick) on Linux (from the package tarnwick-cli), C(tarnwick-cli.exe) on
        Windows. A name without a folder is looked for on the host's PATH.
    type: path
    default: tarnwick
"""
