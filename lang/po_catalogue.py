#!/usr/bin/env python3
"""Compiles a .po catalogue into a C++ table, after checking it against the
texts the code marks for translation: tr("..."), N_("..."), trf("...", ...),
trn("...", "...", n) and translate(language, "...").

The catalogue goes into the program, so that no build (the Windows zip, the
page, an installed binary) needs a file at run time, and Python, which the
build has anyway, reads the .po without gettext's tools being installed.

  po_catalogue.py --po po/en.po [--cpp OUT.cpp] [--pot OUT.pot] SOURCES...

Fails (status 1, a line per fault) when a marked text has no entry, an entry
is left over, an entry is empty or fuzzy, the plural forms or the format
arguments differ from the msgid's, an English text holds a CJK glyph its
msgid does not, or its lines do not keep the Chinese layout. With --pot it
writes the template from the code and checks nothing else.
"""
import argparse
import re
import sys
import unicodedata

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'", "?": "?", "a": "\a", "r": "\r"}
# The translator comment of a text written to the terminal outside the
# game's window (the command line's): its lines are not held to a screen.
TERMINAL_TEXT = "command line"
# The widest line any screen may hold where its Chinese is narrower: the
# narrowest window the game plays in.
WINDOW_COLUMNS = 65


def unescape(body):
    out, i = [], 0
    while i < len(body):
        ch = body[i]
        if ch == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt in ESCAPES:
                out.append(ESCAPES[nxt])
                i += 2
                continue
            if nxt == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
        out.append(ch)
        i += 1
    return "".join(out)


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
SPACE = re.compile(r"\s*")


def literals_at(text, pos):
    """Adjacent string literals from pos (after blanks): (value, end) or None."""
    parts = []
    pos = SPACE.match(text, pos).end()
    while True:
        m = LITERAL.match(text, pos)
        if not m:
            break
        parts.append(unescape(m.group(1)))
        pos = SPACE.match(text, m.end()).end()
    return ("".join(parts), pos) if parts else None


CALL = re.compile(r"\b(tr|N_|trf|trn|translate)\(")


def extract(paths):
    """msgid -> (plural or None, [file:line])"""
    found = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in CALL.finditer(text):
            pos = m.end()
            if m.group(1) == "translate":
                comma = text.find(",", pos)
                if comma < 0 or ")" in text[pos:comma]:
                    continue
                pos = comma + 1
            first = literals_at(text, pos)
            if not first:
                continue
            msgid, pos = first
            plural = None
            if m.group(1) == "trn":
                pos = SPACE.match(text, pos).end()
                if text.startswith(",", pos):
                    second = literals_at(text, pos + 1)
                    plural = second[0] if second else None
            line = text.count("\n", 0, m.start()) + 1
            where = "%s:%d" % (path, line)
            if msgid in found:
                found[msgid][1].append(where)
            else:
                found[msgid] = (plural, [where])
    return found


def po_string(line):
    m = re.match(r'\s*"((?:[^"\\]|\\.)*)"\s*$', line)
    if not m:
        raise ValueError("not a string: " + line)
    return unescape(m.group(1))


def read_po(path):
    entries, faults = [], []
    cur, key, fuzzy, comments = {}, None, False, []

    def finish():
        nonlocal cur, key, fuzzy, comments
        if "msgid" in cur:
            cur["fuzzy"] = fuzzy
            cur["comments"] = comments
            entries.append(cur)
        cur, key, fuzzy, comments = {}, None, False, []

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines, 1):
        if not line.strip():
            finish()
            continue
        if line.startswith("#,"):
            if "msgid" in cur:
                finish()
            fuzzy = fuzzy or "fuzzy" in line
            continue
        if line.startswith("#"):
            if "msgid" in cur:
                finish()
            if line.startswith("# "):
                comments.append(line[2:].strip())
            continue
        m = re.match(r"(msgid|msgid_plural|msgstr|msgstr\[(\d+)\])\s+(.*)$", line)
        try:
            if m:
                key = m.group(1)
                if key == "msgid" and "msgid" in cur:
                    finish()
                    key = "msgid"
                cur[key] = po_string(m.group(3))
            elif line.lstrip().startswith('"') and key:
                cur[key] += po_string(line)
            else:
                faults.append("%s:%d: cannot read this line" % (path, n))
        except ValueError as e:
            faults.append("%s:%d: %s" % (path, n, e))
    finish()
    return entries, faults


CJK = re.compile(r"[\u2e80-\u9fff\u3000-\u303f\uff00-\uffef]")
FORMAT = re.compile(r"%[ds]")


def width(s):
    return sum(2 if unicodedata.east_asian_width(ch) in "WF" or ord(ch) > 0x7f else 1 for ch in s)


def lines_of(msgid, msgstr):
    """The lines a text shows, Chinese and English: a story breaks the
    Chinese at spaces and the English at line breaks."""
    story = " " in msgid and "\n" not in msgid and "\n" in msgstr
    zh = re.split(r"[ \n]", msgid) if story else msgid.split("\n")
    return zh, msgstr.split("\n")


def check(entries, code):
    faults = []
    seen = set()
    for e in entries:
        msgid = e["msgid"]
        if msgid == "":
            continue
        seen.add(msgid)
        where = "msgid %r" % msgid[:40]
        if msgid not in code:
            faults.append("left over (no text of the game): " + where)
            continue
        plural = code[msgid][0]
        if (plural is None) != ("msgid_plural" not in e):
            faults.append("plural forms differ from the code's: " + where)
            continue
        forms = [e.get("msgstr[0]"), e.get("msgstr[1]")] if plural is not None else [e.get("msgstr")]
        if e["fuzzy"] or any(not s for s in forms):
            faults.append("no English (empty or fuzzy): " + where)
            continue
        for s in forms:
            if sorted(FORMAT.findall(s)) != sorted(FORMAT.findall(msgid)):
                faults.append("format arguments differ: " + where)
            stray = set(CJK.findall(s)) - set(msgid)
            if stray:
                faults.append("CJK glyphs the Chinese does not name (%s): %s" % ("".join(sorted(stray)), where))
            if TERMINAL_TEXT in e["comments"]:
                continue
            zh, en = lines_of(msgid, s)
            if len(zh) != len(en):
                faults.append("%d lines for the Chinese's %d: %s" % (len(en), len(zh), where))
                continue
            # Each line as wide as the Chinese one at most, or the window.
            for z, l in zip(zh, en):
                limit = max(WINDOW_COLUMNS, width(z))
                if width(l) > limit:
                    faults.append("line of %d columns, wider than %d: %r" % (width(l), limit, l))
    for msgid, (_, wheres) in code.items():
        if msgid not in seen:
            faults.append("no English entry: %s (%s)" % (msgid.replace("\n", "\\n")[:60], wheres[0]))
    return faults


def c_literal(s):
    out = []
    for ch in s.encode("utf-8"):
        c = chr(ch)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif 0x20 <= ch < 0x7f:
            out.append(c)
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


def write_cpp(path, entries):
    rows = []
    for e in sorted((e for e in entries if e["msgid"]), key=lambda e: e["msgid"].encode("utf-8")):
        single = e.get("msgstr", e.get("msgstr[0]"))
        plural = e.get("msgstr[1]")
        rows.append("    {%s,\n     %s,\n     %s}," % (c_literal(e["msgid"]), c_literal(single),
                                                   c_literal(plural) if plural is not None else "nullptr"))
    with open(path, "w", encoding="utf-8") as f:
        f.write("// Generated from po/en.po by lang/po_catalogue.py; do not edit.\n")
        f.write('#include "lang/catalogue.h"\n\nnamespace bgz {\n\nnamespace {\n')
        f.write("const CatalogueEntry entries[] = {\n%s\n};\n}  // namespace\n\n" % "\n".join(rows))
        f.write("const Catalogue english_catalogue{entries, sizeof entries / sizeof entries[0]};\n\n")
        f.write("}  // namespace bgz\n")


def po_quote(s):
    body = s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"' + body + '"'


def write_pot(path, code, root):
    out = ['msgid ""', 'msgstr ""', '"Project-Id-Version: bgz\\n"', '"MIME-Version: 1.0\\n"',
           '"Content-Type: text/plain; charset=UTF-8\\n"', '"Content-Transfer-Encoding: 8bit\\n"',
           '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', ""]
    for msgid, (plural, wheres) in code.items():
        out.append("#: " + " ".join(w[len(root):].lstrip("/") if w.startswith(root) else w for w in wheres))
        if FORMAT.search(msgid):
            out.append("#, c-format")
        out.append("msgid " + po_quote(msgid))
        if plural is not None:
            out += ["msgid_plural " + po_quote(plural), 'msgstr[0] ""', 'msgstr[1] ""']
        else:
            out.append('msgstr ""')
        out.append("")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--po")
    ap.add_argument("--cpp")
    ap.add_argument("--pot")
    ap.add_argument("--root", default="")
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    code = extract(a.sources)
    if a.pot:
        write_pot(a.pot, code, a.root)
        return 0
    entries, faults = read_po(a.po)
    faults += check(entries, code)
    if faults:
        for f in faults:
            print("%s: %s" % (a.po, f), file=sys.stderr)
        return 1
    if a.cpp:
        write_cpp(a.cpp, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
