#!/usr/bin/env python3
"""Renders the manual page from its Markdown source into roff for man(1).

The source is a small part of Markdown, so that the page reads and edits as
text: the first line `# name(section) -- what it does`; `## SECTION`;
paragraphs; a term on its own line followed by `: its description` (a tagged
paragraph); code blocks indented by four spaces; `code` (bold) and *argument*
(italic) inside a line. In the SYNOPSIS every line is a line of its own.

Usage: make-manpage.py SOURCE VERSION SOURCE_DATE_EPOCH OUT
"""
import re
import sys
import time


def escape(text):
    text = text.replace("\\", "\\e")
    return text


def inline(text):
    """Bold code spans and italic arguments; a dash in code is a minus sign."""
    out = []
    for part in re.split(r"(`[^`]*`|\*[^*]+\*)", text):
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("\\fB" + escape(part[1:-1]).replace("-", "\\-") + "\\fR")
        elif part.startswith("*") and part.endswith("*") and len(part) > 1:
            out.append("\\fI" + escape(part[1:-1]) + "\\fR")
        else:
            out.append(escape(part))
    return "".join(out)


def line(text):
    # A line that begins with a dot or an apostrophe would be a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def render(source, version, epoch):
    lines = source.replace("\r\n", "\n").split("\n")
    title = re.fullmatch(r"# (\S+)\((\d)\) -- (.+)", lines[0])
    if not title:
        sys.exit("the manual's first line is not '# name(section) -- what it does'")
    name, section, summary = title.groups()
    date = time.strftime("%Y-%m-%d", time.gmtime(int(epoch)))
    # Ragged right, no hyphens: paths and options stay whole and evenly spaced.
    out = ['.TH %s %s "%s" "Tarnwick %s" "User Commands"' % (name.upper(), section, date, version),
           ".nh", ".ad l", ".SH NAME", "%s \\- %s" % (name, escape(summary))]
    heading = ""
    paragraph = []
    i = 1

    def flush():
        if paragraph:
            out.append(".PP")
            if heading == "SYNOPSIS":
                out.append("\n.br\n".join(line(inline(p)) for p in paragraph))
            else:
                out.append(line(inline(" ".join(paragraph))))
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
            out += [".TP", line(inline(text.strip()))]
            i += 1
            description = [lines[i][2:].strip()]
            while i + 1 < len(lines) and lines[i + 1].startswith("  ") and lines[i + 1].strip():
                i += 1
                description.append(lines[i].strip())
            out.append(line(inline(" ".join(description))))
        elif not text.strip():
            flush()
        else:
            paragraph.append(text.strip())
        i += 1
    flush()
    return "\n".join(out) + "\n"


def main():
    source_path, version, epoch, out_path = sys.argv[1:]
    with open(source_path, encoding="utf-8") as f:
        page = render(f.read(), version, epoch)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
