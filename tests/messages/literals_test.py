#!/usr/bin/python3
"""The code page 936 literals of the words a user reads, against their Chinese.

Each string literal in the files given (adjacent literals taken together, as
the compiler joins them) that holds a byte outside ASCII is followed by a
/* comment */ that spells it readably: the comment's text, less one space at
either end, with \\n standing for a line break, converted to code page 936,
must be exactly the literal's bytes. A literal outside ASCII without such a
comment fails, and so does a comment right after a literal that does not spell
it. The conversion is glibc's iconv CP936, which the program itself uses on
Linux and which agrees with Windows' code page 936 (Python's "cp936" is its
GBK codec under another name, and has no euro sign at 0x80).

Usage: literals_test.py SOURCE...
"""
import subprocess
import sys
import unittest

SIMPLE_ESCAPES = {"n": 0x0A, "t": 0x09, "r": 0x0D, "a": 0x07, "b": 0x08, "f": 0x0C, "v": 0x0B,
                  "\\": 0x5C, '"': 0x22, "'": 0x27, "?": 0x3F}
HEX_DIGITS = "0123456789abcdefABCDEF"


class SourceError(Exception):
    pass


def decode_literal(body, line):
    """The bytes of a plain literal's body (between its quotes), as the compiler makes them."""
    out = bytearray()
    at = 0
    while at < len(body):
        c = body[at]
        if c != "\\":
            out += c.encode("utf-8")
            at += 1
            continue
        at += 1
        e = body[at]
        if e == "x":
            end = at + 1
            while end < len(body) and body[end] in HEX_DIGITS:
                end += 1
            if end == at + 1:
                raise SourceError(f"line {line}: \\x without a hex digit")
            value = int(body[at + 1:end], 16)
            if value > 0xFF:
                raise SourceError(f"line {line}: \\x{body[at + 1:end]} is more than one byte "
                                  "(a hex escape takes every hex digit after it)")
            out.append(value)
            at = end
        elif e in "01234567":
            end = at
            while end < len(body) and end < at + 3 and body[end] in "01234567":
                end += 1
            out.append(int(body[at:end], 8) & 0xFF)
            at = end
        elif e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            at += 1
        else:
            raise SourceError(f"line {line}: escape \\{e} is not expected in these literals")
    return bytes(out)


def tokens(text):
    """The literals, block comments and other tokens of C++ source `text`, as
    (kind, value, line): ("literal", bytes), ("comment", str), ("other", None)."""
    at, line, n = 0, 1, len(text)
    while at < n:
        c = text[at]
        if c == "\n":
            line += 1
            at += 1
        elif c.isspace():
            at += 1
        elif text.startswith("//", at):
            at = text.find("\n", at)
            at = n if at < 0 else at
        elif text.startswith("/*", at):
            end = text.find("*/", at + 2)
            if end < 0:
                raise SourceError(f"line {line}: comment never closed")
            yield ("comment", text[at + 2:end], line)
            line += text.count("\n", at, end)
            at = end + 2
        elif c == '"' or c == "'":
            end = at + 1
            while end < n and text[end] != c:
                if text[end] == "\n":
                    raise SourceError(f"line {line}: literal never closed")
                end += 2 if text[end] == "\\" else 1
            if end >= n:
                raise SourceError(f"line {line}: literal never closed")
            if c == '"':
                prefix_start = at
                while prefix_start > 0 and (text[prefix_start - 1].isalnum() or text[prefix_start - 1] == "_"):
                    prefix_start -= 1
                if prefix_start != at:
                    raise SourceError(f"line {line}: a literal with the prefix {text[prefix_start:at]} "
                                      "(only plain literals hold code page 936 bytes)")
                yield ("literal", decode_literal(text[at + 1:end], line), line)
            else:
                yield ("other", None, line)
            at = end + 1
        else:
            at += 1
            # A word right before a quote is its prefix (u8"...", R"(...)"):
            # the literal's own branch looks back for it.
            if not (c.isalnum() or c == "_") or at >= n or text[at] != '"':
                yield ("other", None, line)


def pairs(text):
    """Each run of adjacent literals as (line, bytes, the comment right after it or None)."""
    run, run_line, pending = bytearray(), 0, False
    for kind, value, line in tokens(text):
        if kind == "literal":
            if not pending:
                run, run_line, pending = bytearray(), line, True
            run += value
            continue
        if pending:
            yield (run_line, bytes(run), value if kind == "comment" else None)
            pending = False
    if pending:
        yield (run_line, bytes(run), None)


_converted = {}


def cp936(readable):
    if readable not in _converted:
        done = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP936"], input=readable.encode("utf-8"),
                              capture_output=True)
        _converted[readable] = done.stdout if done.returncode == 0 else None
    return _converted[readable]


def shown(data):
    return data.decode("cp936", errors="backslashreplace").replace("\n", "\\n")


def problems(text, name="source"):
    """What is wrong with the literals of `text`, one sentence each, and how many were checked."""
    found, checked = [], 0
    for line, data, comment in pairs(text):
        if comment is None:
            if any(b >= 0x80 for b in data):
                found.append(f"{name}:{line}: a literal outside ASCII has no /* comment */ with its Chinese: "
                             f"{shown(data)}")
            continue
        checked += 1
        if not (comment.startswith(" ") and comment.endswith(" ") and len(comment) >= 2):
            found.append(f"{name}:{line}: the comment after the literal does not begin and end with a space")
            continue
        readable = comment[1:-1].replace("\\n", "\n")
        expected = cp936(readable)
        if expected is None:
            found.append(f"{name}:{line}: the comment has characters code page 936 cannot write: {readable}")
        elif expected != data:
            at = next((i for i, (a, b) in enumerate(zip(expected, data)) if a != b), min(len(expected), len(data)))
            found.append(f"{name}:{line}: the bytes say \"{shown(data)}\", the comment \"{comment[1:-1]}\" "
                         f"(first difference at byte {at}: {data[at:at + 1].hex() or 'end'}, "
                         f"code page 936 gives {expected[at:at + 1].hex() or 'end'})")
    return found, checked


def hex_escapes(text):
    """The offsets of the \\x escapes inside the literals of `text` (outside comments)."""
    offsets, at = [], 0
    while True:
        at = text.find("\\x", at)
        if at < 0:
            return offsets
        line_start = text.rfind("\n", 0, at) + 1
        before = text[line_start:at]
        if "//" not in before and before.count('"') % 2 == 1 and "/*" not in before[before.rfind('"'):]:
            offsets.append(at)
        at += 2


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Literals(unittest.TestCase):
    sources = []

    def test_each_literal_is_the_code_page_936_form_of_its_comment(self):
        for path in self.sources:
            with self.subTest(path=path):
                text = read(path)
                found, checked = problems(text, path)
                self.assertEqual(found, [])
                self.assertGreater(checked, 0, "no literal with its comment was found: the file was not read as meant")

    def test_one_wrong_byte_anywhere_is_caught(self):
        # The first and the last hex escape of each line, one at a time, with
        # its last digit changed: the change must be reported.
        for path in self.sources:
            text = read(path)
            escapes = hex_escapes(text)
            self.assertGreater(len(escapes), 0)
            by_line = {}
            for at in escapes:
                by_line.setdefault(text.count("\n", 0, at), []).append(at)
            for at in sorted({e for on_line in by_line.values() for e in (on_line[0], on_line[-1])}):
                digit = at + 3
                changed = text[:digit] + ("1" if text[digit] != "1" else "2") + text[digit + 1:]
                line = text.count("\n", 0, at) + 1
                found, _ = problems(changed, path)
                with self.subTest(path=path, line=line):
                    self.assertTrue(any(f"{path}:" in p for p in found), f"a changed byte at line {line} passed")

    def test_a_literal_without_its_comment_is_caught(self):
        for path in self.sources:
            text = read(path)
            at = text.find("/* ", hex_escapes(text)[0])
            end = text.find("*/", at) + 2
            found, _ = problems(text[:at] + text[end:], path)
            self.assertTrue(any("has no /* comment */" in p for p in found), found)

    def test_the_reading_of_literals_and_comments(self):
        cases = [
            ("one literal", '"\\xD5\\xFD" /* 正 */', []),
            ("adjacent literals are one", '"\\xCF\\xB5" "\\xCD\\xB3" /* 系统 */', []),
            ("a hex escape ends where the literal does", '"\\xA3\\xBA" "DATA\\\\" /* ：DATA\\ */', []),
            ("the comment keeps inner spaces", '" \\xCF\\xEE" /*  项 */', []),
            ("\\n in the comment is a line break", '"\\xD5\\xFD\\n" /* 正\\n */', []),
            ("the euro sign is 0x80", '"\\x80" /* € */', []),
            ("octal escapes", '"\\325\\375" /* 正 */', []),
            ("ASCII needs no comment", '"plain text\\n"', []),
            ("a literal in a // comment is not one", '// "\\xD5\\xFD"\n"x"', []),
            ("a wrong byte", '"\\xD5\\xFE" /* 正 */', ["the bytes say"]),
            ("one byte short", '"\\xD5" /* 正 */', ["the bytes say"]),
            ("no comment", '"\\xD5\\xFD";', ["has no /* comment */"]),
            ("a comment elsewhere is none", '"\\xD5\\xFD", x /* 正 */', ["has no /* comment */"]),
            ("UTF-8 in the literal", '"正" /* 正 */', ["the bytes say"]),
            ("no space inside the comment", '"\\xD5\\xFD" /*正*/', ["does not begin and end"]),
            ("not code page 936", '"\\xD5\\xFD" /* 😀 */', ["cannot write"]),
        ]
        for what, text, want in cases:
            with self.subTest(what):
                found, _ = problems(text)
                self.assertEqual(len(found), len(want), found)
                for sentence, part in zip(found, want):
                    self.assertIn(part, sentence)
        for what, text in [("a hex escape of two bytes", '"\\xA3\\xBADATA" /* ：DATA */'),
                           ("a prefixed literal", 'u8"\\xD5\\xFD" /* 正 */'),
                           ("a literal never closed", '"\\xD5\\xFD /* 正 */')]:
            with self.subTest(what):
                with self.assertRaises(SourceError):
                    problems(text)


if __name__ == "__main__":
    Literals.sources = sys.argv[1:]
    if not Literals.sources:
        sys.exit(__doc__)
    unittest.main(argv=[sys.argv[0], "-v"])
