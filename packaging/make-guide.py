#!/usr/bin/env python3
"""Makes a user guide for a release from one language's part of README.md, as
plain text: no Markdown marks, paragraphs wrapped for a plain-text window, the
paragraphs of the other platform and of the README alone left out. A guide is
for one of two readers: the traders' guide leaves out the administrators'
part, and the administrators' file holds that part alone.

For Windows the guide is what Notepad shows right: UTF-8 with a byte order
mark and CR LF line ends. For Linux it has LF line ends, and the paths in code
spans take slashes.

In the README, a guide is the part between <!-- guide:LANG --> and
<!-- /guide:LANG -->; inside it, <!-- only:windows -->, <!-- only:linux --> or
<!-- only:readme --> opens a block for that platform (readme: the README alone)
that <!-- /only --> closes. The administrators' part is what lies between
<!-- admin --> and <!-- /admin --> (more than one such block is joined); it
may hold only: blocks.

Usage: make-guide.py README LANG PLATFORM VERSION OUT [traders|admin]
"""
import re
import sys
import unicodedata

WIDTH = 76
TITLES = {
    "traders": {"zh": "Tarnwick {} 使用说明", "en": "Tarnwick {} user guide"},
    "admin": {"zh": "Tarnwick {} 管理员说明", "en": "Tarnwick {} for administrators"},
}
# Full-width punctuation that must not begin a line, and that must not end one.
NO_BREAK_BEFORE = set("，。、；：？！）」』”’》")
NO_BREAK_AFTER = set("（「『“‘《")


def width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def part_of(readme, lang):
    match = re.search(r"<!-- guide:%s -->\n(.*?)<!-- /guide:%s -->" % (lang, lang), readme, re.S)
    if not match:
        sys.exit("README.md has no guide:%s part" % lang)
    return match.group(1)


ADMIN = re.compile(r"<!-- admin -->\n(.*?)<!-- /admin -->\n", re.S)


def for_reader(text, reader):
    if reader == "traders":
        return ADMIN.sub("", text)
    blocks = ADMIN.findall(text)
    if not blocks:
        sys.exit("this part of README.md has no admin block")
    return "\n".join(blocks)


def for_platform(text, platform):
    def keep(match):
        return match.group(2) if match.group(1) == platform else ""

    text = re.sub(r"<!-- only:(\w+) -->\n(.*?)<!-- /only -->\n", keep, text, flags=re.S)
    if "<!--" in text:
        sys.exit("an only: block of the README is not closed, or is nested")
    return text


# A code span (a command, a path) is kept on one line: it is wrapped as one
# token between these two marks, which the text never holds.
SPAN_BEGIN, SPAN_END = "\ue000", "\ue001"


def inline(text, platform):
    def code(match):
        span = match.group(1)
        if platform == "linux":
            span = span.replace("\\", "/")
        return SPAN_BEGIN + span + SPAN_END

    text = re.sub(r"`([^`]*)`", code, text)
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", text)
    return text


def wide(c):
    return unicodedata.east_asian_width(c) in "WF"


def tokens(text):
    """Code spans, words, spaces and single wide characters."""
    # A word ends where a code span begins: "(`trim`" is a bracket and a span.
    return re.findall(SPAN_BEGIN + "[^" + SPAN_END + "]*" + SPAN_END +
                      r"| +|[^ \u2e80-\u9fff\uff00-\uffef\u3000-\u303f“”‘’" + SPAN_BEGIN + SPAN_END + "]+|.", text)


def may_break_between(before, after, within_words):
    """Chinese breaks between two characters, and between a character and a
    Latin word, but never before a closing mark or after an opening one; a
    quote or a bracket stays with its word. English text keeps a Chinese name
    whole."""
    if after in NO_BREAK_BEFORE or before in NO_BREAK_AFTER:
        return False
    if not (wide(before) or wide(after)):
        return False
    if wide(before) and wide(after):
        return within_words
    return all(wide(c) or c.isalnum() for c in (before, after))


def pieces(text, within_words):
    """What a line may not break inside, each with whether a space precedes it."""
    out = []
    spaced = False
    for token in tokens(text):
        if token.isspace():
            spaced = True
            continue
        shown = token.strip(SPAN_BEGIN + SPAN_END)
        if out and not spaced and not may_break_between(out[-1][1][-1], shown[0], within_words):
            out[-1][1] += shown
        else:
            out.append([spaced, shown])
        spaced = False
    return out


def wrap(text, first, rest, within_words):
    lines, line = [], first
    for spaced, piece in pieces(text, within_words):
        gap = " " if spaced and line.strip() else ""
        if line.strip() and width(line + gap + piece) > WIDTH:
            lines.append(line)
            line = rest + piece
        else:
            line += gap + piece
    lines.append(line)
    return lines


def render(markdown, lang, platform, version, reader):
    out = [TITLES[reader][lang].format(version)]
    out.append("=" * width(out[0]))
    out.append("")
    in_code = False
    for raw in markdown.split("\n"):
        if raw.startswith("    ") and (in_code or not out[-1].strip()):
            in_code = True
            out.append(raw.rstrip())
            continue
        in_code = False
        line = inline(raw.strip(), platform)
        if not line:
            if out[-1] and not out[-1].startswith("---"):  # a heading's underline keeps its text close
                out.append("")
        elif raw.startswith("## "):
            continue  # the language's heading in the README; the title says it
        elif raw.startswith("### "):
            heading = line[4:].replace(SPAN_BEGIN, "").replace(SPAN_END, "")
            if out[-1]:
                out.append("")
            out += [heading, "-" * width(heading)]
        else:
            marker = re.match(r"(- |\d+\. )", line)
            indent = " " * (len(marker.group(1)) if marker else 0)
            out += wrap(line, "", indent, within_words=lang == "zh")
    while out and not out[-1]:
        out.pop()
    text = "\n".join(out) + "\n"
    left = re.search(r"\*\*|`|^#|<!--|\]\(", text, re.M)
    if left:
        sys.exit("the %s guide for %s keeps a Markdown mark: %r" % (lang, platform, text[left.start():][:40]))
    return text


def main():
    readme_path, lang, platform, version, out_path = sys.argv[1:6]
    reader = sys.argv[6] if len(sys.argv) > 6 else "traders"
    if reader not in TITLES:
        sys.exit("a guide is for traders or admin, not %s" % reader)
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read().replace("\r\n", "\n")
    part = for_reader(part_of(readme, lang), reader)
    text = render(for_platform(part, platform), lang, platform, version, reader)
    if platform == "windows":
        data = b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")
    else:
        data = text.encode("utf-8")
    with open(out_path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
