#!/usr/bin/env python3
"""Renders the manual page from its Markdown source into roff for man(1).

The source is a small part of Markdown, so that the page reads and edits as
text: the first line `# name(section) -- what it does`; `## SECTION`;
paragraphs; a term on its own line followed by `: its description` (a tagged
paragraph); code blocks indented by four spaces; `code` (bold) and *argument*
(italic) inside a line. In the SYNOPSIS every line is a line of its own.

A page in Chinese (LANG zh_CN) has its fixed headings in Chinese, declares its
encoding to man(1), and lets a line break between Chinese characters, which
groff would otherwise take for one long word.

Usage: make-manpage.py SOURCE VERSION SOURCE_DATE_EPOCH OUT [LANG]
"""
import re
import sys
import time
import unicodedata

# The headings the script writes or looks for itself, and the title's middle
# footer, as man pages in each language have them.
WORDS = {
    "en": {"name": "NAME", "synopsis": "SYNOPSIS", "commands": "User Commands"},
    "zh_CN": {"name": "名称", "synopsis": "概要", "commands": "用户命令"},
}
# Full-width punctuation that must not begin a line, and that must not end one.
NO_BREAK_BEFORE = set("，。、；：？！）」』”’》")
NO_BREAK_AFTER = set("（「『“‘《")


def wide(c):
    return unicodedata.east_asian_width(c) in "WF"


def escape(text):
    text = text.replace("\\", "\\e")
    return text


def may_break(before, after):
    """Whether a line may break between two characters that touch, one of
    them Chinese: not before a closing mark, not after an opening one."""
    return (not before.isspace() and not after.isspace() and after not in NO_BREAK_BEFORE
            and before not in NO_BREAK_AFTER)


def breakable(text, chinese):
    """Escaped text with a zero-width break point (roff's \\:) wherever a
    Chinese line may break; groff would take a run of Chinese for one long
    word. Other text as it is."""
    if not chinese:
        return text
    out = []
    for i, c in enumerate(text):
        before = text[i - 1] if i else " "
        if i and (wide(c) or wide(before)) and may_break(before, c) and before != "\\":
            out.append("\\:")
        out.append(c)
    return "".join(out)


def inline(text, chinese=False):
    """Bold code spans and italic arguments; a dash in code is a minus sign.
    In Chinese a code span stays whole, and a line may break on either side of
    it where it touches a Chinese character."""
    out = []
    previous, previous_kind = " ", ""
    for part in re.split(r"(`[^`]*`|\*[^*]+\*)", text):
        if not part:
            continue
        marked = len(part) > 1 and part[0] == part[-1] and part[0] in "`*"
        inner = part[1:-1] if marked else part
        kind = part[0] if marked else ""
        if kind == "`":
            shown = "\\fB" + escape(inner).replace("-", "\\-") + "\\fR"
            first = last = "a"  # a code span breaks as a Latin word does
        else:
            shown = breakable(escape(inner), chinese)
            shown = "\\fI" + shown + "\\fR" if marked else shown
            first, last = inner[0], inner[-1]
        # A code span and an argument that touch are one path: `DATA/`*代码*.
        path = {kind, previous_kind} == {"`", "*"}
        if chinese and not path and (wide(previous) or wide(first)) and may_break(previous, first):
            out.append("\\:")
        out.append(shown)
        previous, previous_kind = last, kind
    return "".join(out)


def line(text):
    # A line that begins with a dot or an apostrophe would be a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def render(source, version, epoch, lang):
    words = WORDS[lang]
    chinese = lang != "en"
    lines = source.replace("\r\n", "\n").split("\n")
    title = re.fullmatch(r"# (\S+)\((\d)\) -- (.+)", lines[0])
    if not title:
        sys.exit("the manual's first line is not '# name(section) -- what it does'")
    name, section, summary = title.groups()
    date = time.strftime("%Y-%m-%d", time.gmtime(int(epoch)))
    # Ragged right, no hyphens: paths and options stay whole and evenly spaced.
    out = ['.TH %s %s "%s" "Tarnwick %s" "%s"' % (name.upper(), section, date, version, words["commands"]),
           ".nh", ".ad l", ".SH " + words["name"], "%s \\- %s" % (name, breakable(escape(summary), chinese))]
    if chinese:
        # man(1) reads a page under zh_CN as GB 2312 unless the page says otherwise.
        out.insert(0, "'\\\" -*- coding: UTF-8 -*-")
    heading = ""
    paragraph = []
    i = 1

    def flush():
        if paragraph:
            out.append(".PP")
            if heading == words["synopsis"]:
                out.append("\n.br\n".join(line(inline(p, chinese)) for p in paragraph))
            else:
                out.append(line(inline(" ".join(paragraph), chinese)))
            paragraph.clear()

    while i < len(lines):
        text = lines[i]
        following = lines[i + 1] if i + 1 < len(lines) else ""
        if text.startswith("## "):
            flush()
            heading = text[3:].strip()
            out.append(".SH " + heading)
        elif text.startswith("    ") and not paragraph:
            out += [".PP", ".RS 4", ".nf"]
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                if lines[i].strip() or (i + 1 < len(lines) and lines[i + 1].startswith("    ")):
                    out.append(line(escape(lines[i][4:]).replace("-", "\\-")))
                i += 1
            out += [".fi", ".RE"]
            continue
        elif text.strip() and following.startswith(": "):
            flush()
            out += [".TP", line(inline(text.strip(), chinese))]
            i += 1
            description = [lines[i][2:].strip()]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                description.append(lines[i].strip())
            out.append(line(inline(" ".join(description), chinese)))
        elif not text.strip():
            flush()
        else:
            paragraph.append(text.strip())
        i += 1
    flush()
    return "\n".join(out) + "\n"


def main():
    source_path, version, epoch, out_path = sys.argv[1:5]
    lang = sys.argv[5] if len(sys.argv) > 5 else "en"
    if lang not in WORDS:
        sys.exit("no manual pages in %s: only in %s" % (lang, ", ".join(WORDS)))
    with open(source_path, encoding="utf-8") as f:
        page = render(f.read(), version, epoch, lang)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
