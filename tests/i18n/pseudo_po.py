#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Makes a pseudo-translation of a catalog template: pseudo_po.py POT PO

Every message becomes the English text between the markers ⟦ and ⟧,
lengthened by about a third inside them, so that a text shown without markers
has escaped translation and a control too small for a longer language shows
as clipped. What the program fills in or acts on stays intact: placeholders
keep their places (they are part of the English text), mnemonic & letters and
tab-separated accelerators too, and leading and trailing line feeds stay
outside the markers so that lines still begin and end where they did.
"""

import math
import re
import sys

OPEN, CLOSE, PAD = "\u27e6", "\u27e7", "\u00b7"

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unquote(line):
    body = line[line.index('"') + 1 : line.rindex('"')]
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(0)), body)


def quote(text):
    text = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")
    lines = text.split("\n")
    pieces = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    if len(pieces) <= 1:
        return '"' + (pieces[0] if pieces else "") + '"'
    return '""\n' + "\n".join('"' + p + '"' for p in pieces)


def pseudo(text):
    if not text:
        return text
    head = re.match(r"\n*", text).group(0)
    tail = re.search(r"\n*$", text[len(head):]).group(0)
    inner = text[len(head) : len(text) - len(tail)]
    accelerator = ""
    if "\t" in inner:
        inner, accelerator = inner.split("\t", 1)
        accelerator = "\t" + accelerator
    padding = PAD * max(1, math.ceil(len(inner) / 3))
    return head + OPEN + inner + padding + CLOSE + accelerator + tail


def entries(lines):
    """Yields each entry as (comment lines, {field: text})."""
    comments, fields, current = [], {}, None
    for line in lines + [""]:
        if not line.strip():
            if fields:
                yield comments, fields
            comments, fields, current = [], {}, None
        elif line.startswith("#"):
            comments.append(line)
        elif line.startswith('"'):
            fields[current] += unquote(line)
        else:
            current = line.split(" ", 1)[0]
            fields[current] = unquote(line)


def main(pot, po):
    with open(pot, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    for comments, fields in entries(lines):
        msgid = fields["msgid"]
        keep = [c for c in comments if c.startswith(("#.", "#:", "#,"))]
        keep = [c.replace("fuzzy, ", "").replace(", fuzzy", "") for c in keep if c != "#, fuzzy"]
        entry = keep + ["msgid " + quote(msgid)]
        if msgid == "":
            header = fields["msgstr"]
            header = re.sub(r"Language: [^\n]*", "Language: xx", header)
            header = re.sub(r"PO-Revision-Date: [^\n]*", "PO-Revision-Date: 2026-01-01 00:00+0000", header)
            header = re.sub(r"Last-Translator: [^\n]*", "Last-Translator: pseudo_po.py", header)
            header = re.sub(r"Language-Team: [^\n]*", "Language-Team: none", header)
            header = re.sub(r"Plural-Forms: [^\n]*", "Plural-Forms: nplurals=2; plural=(n != 1);", header)
            entry = ["msgid \"\"", "msgstr " + quote(header)]
        elif "msgid_plural" in fields:
            entry += ["msgid_plural " + quote(fields["msgid_plural"]),
                      "msgstr[0] " + quote(pseudo(msgid)),
                      "msgstr[1] " + quote(pseudo(fields["msgid_plural"]))]
        else:
            entry += ["msgstr " + quote(pseudo(msgid))]
        out.append("\n".join(entry))
    with open(po, "w", encoding="utf-8") as f:
        f.write("\n\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pseudo_po.py POT PO")
    main(sys.argv[1], sys.argv[2])
