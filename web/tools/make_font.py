"""The page's terminal font: a CJK monospace face cut down to the characters
the game can print (and the page's own), as WOFF2, with its licence beside it.

It comes in three files, each named by a unicode-range in the style sheet
bgz-mono.css beside them, so that the browser loads the first alone for the
login screen (ASCII and the login's characters, bgz-mono-1.woff2); the page
asks for the menus' characters (bgz-mono-2.woff2) and then all the others
(bgz-mono-3.woff2) once the login is drawn.

The game lays its screens out as a GBK console does: ASCII one column,
every other glyph two. So each character kept must be drawn half an em or a
whole em wide; where the face's default glyph has another width (the em dash
is narrower), its full-width (or half-width) alternate takes its place. The
line box is made just tall enough for the glyphs kept, so the rows sit as
close as a console's.

Usage (a Python with fontTools and brotli, such as Debian's /usr/bin/python3):
  make_font.py SOURCE_DIR FONT_FILE FACE_NAME LICENCE_SOURCE OUT_DIR CHARS_FILE
"""
import io
import pathlib
import re
import sys

from fontTools import subset
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTCollection, TTFont

# Where the game's texts live: the C++ sources (UTF-8) and the notices (GBK).
TEXT_DIRS = ("app", "game", "io", "term", "text", "drivers", "replay")
NOTICES = ("strings/notice1.bgz", "strings/notice2.bgz")
# The page's own texts, for machines without any CJK font: its sources.
PAGE_DIR = "web/src"
PAGE_SUFFIXES = (".html", ".js", ".css")
# The font's files in the order a first visit needs them, each with the
# sources of its characters (less those of the files before): the login
# screen with the pieces every screen draws (the logo), the menus, and all
# the rest (None). The first file also holds the page's own texts that the
# page draws in this face from its first paint (see first_paint_characters).
FONT_PARTS = (
    ("bgz-mono-1.woff2", ("game/screens/login.cpp", "game/core/toolkit.cpp")),
    ("bgz-mono-2.woff2", ("game/screens/main_menu.cpp", "game/screens/chapter_menus.cpp")),
    ("bgz-mono-3.woff2", None),
)


def gbk_width(ch):
    """Columns the game gives a character (its GBK byte length)."""
    return 1 if ord(ch) < 0x80 or ch == "\u20ac" else 2


def source_characters(path):
    return {c for c in path.read_text("utf-8") if ord(c) > 0x7F}


def game_characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}  # codes and typed text
    for d in TEXT_DIRS:
        for path in sorted((root / d).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                chars |= source_characters(path)
    for name in NOTICES:
        text = (root / name).read_bytes().decode("gbk", errors="replace")
        chars |= {c for c in text if ord(c) > 0x7F and c.isprintable()}
    return chars


def page_characters(root):
    """The page's own texts, drawn outside the grid: no width of the game's."""
    chars = set()
    for path in sorted((root / PAGE_DIR).iterdir()):
        if path.suffix in PAGE_SUFFIXES:
            chars |= {c for c in path.read_text("utf-8") if ord(c) > 0x7F}
    return chars


# The page's elements in the terminal's face (page.css): the keypad's keys,
# the line field's hint, the save code and the key names.
FIRST_PAINT = (r'<button type="button" data-codes="[^"]*"[^>]*>(.*?)</button>', r'<kbd>(.*?)</kbd>',
               r'<output id="code">(.*?)</output>', r'placeholder="([^"]*)"')


def first_paint_characters(root):
    html = (root / PAGE_DIR / "index.html").read_text("utf-8")
    return {c for pattern in FIRST_PAINT for text in re.findall(pattern, html, re.S) for c in text if ord(c) > 0x7F}


def open_face(path, name):
    if path.suffix.lower() in (".ttc", ".otc"):
        for font in TTCollection(str(path)).fonts:
            if font["name"].getDebugName(4) == name:
                return font
        sys.exit(f"make_font: no face {name!r} in {path}")
    return TTFont(str(path))


def alternates(font, feature):
    """The single substitutions of a GSUB feature: glyph -> glyph."""
    table = font["GSUB"].table
    lookups = set()
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag == feature:
            lookups.update(record.Feature.LookupListIndex)
    mapping = {}
    for index in sorted(lookups):
        for sub in table.LookupList.Lookup[index].SubTable:
            if hasattr(sub, "ExtSubTable"):
                sub = sub.ExtSubTable
            mapping.update(getattr(sub, "mapping", None) or {})
    return mapping


def fix_widths(font, chars):
    """Maps every character to a glyph of its game width; returns the changes."""
    cmap = font.getBestCmap()
    half = font["head"].unitsPerEm // 2
    hmtx = font["hmtx"]
    swaps = {1: alternates(font, "hwid"), 2: alternates(font, "fwid")}
    missing, wrong, fixed = [], [], {}
    for ch in sorted(chars):
        glyph = cmap.get(ord(ch))
        if glyph is None:
            missing.append(ch)
            continue
        want = gbk_width(ch) * half
        if hmtx[glyph][0] == want:
            continue
        alt = swaps[gbk_width(ch)].get(glyph)
        if alt is None or hmtx[alt][0] != want:
            wrong.append(ch)
            continue
        fixed[ord(ch)] = alt
    if missing or wrong:
        sys.exit(f"make_font: the face lacks {''.join(missing)!r} and has no glyph of the game's width for "
                 f"{''.join(wrong)!r}")
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code, glyph in fixed.items():
                if code in table.cmap:
                    table.cmap[code] = glyph
    return fixed


# Dashes that a line of them must join: the face's full-width em dash
# leaves a gap at each side, so "——" would show two dashes; the box-drawing
# line at the same height runs from edge to edge.
JOINED = {"\u2014": "\u2500"}


def join_dashes(font, chars):
    """Maps each dash the game prints to its edge-to-edge glyph."""
    cmap = font.getBestCmap()
    for ch, like in JOINED.items():
        if ch in chars and ord(like) in cmap:
            for table in font["cmap"].tables:
                if table.isUnicode() and ord(ch) in table.cmap:
                    table.cmap[ord(ch)] = cmap[ord(like)]


def line_box(font, chars):
    """Ascent and descent just enough for the glyphs kept (at least the em box)."""
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    top, bottom = font["OS/2"].sTypoAscender, font["OS/2"].sTypoDescender
    for ch in chars:
        pen = BoundsPen(glyphs)
        glyphs[cmap[ord(ch)]].draw(pen)
        if pen.bounds:
            bottom, top = min(bottom, pen.bounds[1]), max(top, pen.bounds[3])
    return int(top), int(bottom)


def set_line_box(font, top, bottom):
    """The same line box in every file of the font: rows never change height."""
    font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap = top, bottom, 0
    os2 = font["OS/2"]
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = top, bottom, 0
    os2.usWinAscent, os2.usWinDescent = top, -bottom
    os2.version = max(os2.version, 4)
    os2.fsSelection |= 1 << 7  # USE_TYPO_METRICS: every system reads the same box


def licence_text(font, debian_copyright):
    """The font's copyright notice and the SIL Open Font License it ships under."""
    name = font["name"]
    lines, inside = [], False
    for line in pathlib.Path(debian_copyright).read_text("utf-8").splitlines():
        if line.startswith("License:"):
            inside = line.split(":", 1)[1].strip() == "SIL-1.1"
            continue
        if inside and line.startswith(" "):
            lines.append("" if line.strip() == "." else line[1:])
        elif lines:
            break  # the end of the licence's paragraph
        else:
            inside = False  # a file stanza naming the licence, not its text
    if not lines:
        sys.exit(f"make_font: no SIL Open Font License text in {debian_copyright}")
    head = [
        f"{name.getDebugName(4)} {name.getDebugName(5)}",
        name.getDebugName(0),
        name.getDebugName(7) or "",
        "",
        "The page's fonts/bgz-mono-*.woff2 are a Modified Version of this font: cut down to the",
        "characters the game prints, a few of them mapped to the face's own full-width",
        "glyphs (the em dash to its box-drawing line), and the line height set to the",
        "glyphs kept.",
        "",
    ]
    return "\n".join(head + lines) + "\n"


def unicode_range(chars):
    """A CSS unicode-range naming exactly these characters."""
    codes, spans = sorted(ord(c) for c in chars), []
    for code in codes:
        if spans and spans[-1][1] == code - 1:
            spans[-1][1] = code
        else:
            spans.append([code, code])
    return ", ".join(f"U+{a:X}" if a == b else f"U+{a:X}-{b:X}" for a, b in spans)


def cut(font, unicodes, box, path):
    """Saves the glyphs of unicodes alone, as WOFF2 with the line box given."""
    options = subset.Options()
    options.layout_features = []  # glyphs are drawn one by one: no shaping
    options.drop_tables += ["GSUB", "GPOS", "vhea", "vmtx", "VORG"]  # nor vertical text
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    options.flavor = "woff2"
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    set_line_box(font, *box)
    font.flavor = "woff2"
    font.save(str(path))


FACE_RULE = """@font-face {{
  font-family: "bgz-mono";
  src: url("{file}") format("woff2");
  font-display: block;
  unicode-range: {range};
}}
"""


def main(argv):
    if len(argv) != 7:
        sys.exit(__doc__)
    root, font_file, face, debian_copyright, out_dir, chars_file = argv[1:]
    root, out_dir = pathlib.Path(root), pathlib.Path(out_dir)
    chars = game_characters(root)
    font = open_face(pathlib.Path(font_file), face)
    fix_widths(font, chars)
    join_dashes(font, chars)
    # The page's texts take what the face has; the browser draws the rest.
    cmap = font.getBestCmap()
    kept = chars | {c for c in page_characters(root) if ord(c) in cmap}
    parts, taken = [], set()
    for file, sources in FONT_PARTS:
        if sources is None:
            part = kept - taken
        else:
            part = set().union(*(source_characters(root / name) for name in sources)) & chars
            if not taken:
                part |= {chr(c) for c in range(0x20, 0x7F)} | (first_paint_characters(root) & kept)
            part -= taken
        parts.append((file, part))
        taken |= part
    box = line_box(font, chars)
    licence = licence_text(font, debian_copyright)
    # Each cut changes the font: every part is cut from a copy of it.
    saved = io.BytesIO()
    font.save(saved)

    out_dir.mkdir(parents=True, exist_ok=True)
    rules = ["/* The terminal's font, in parts (built by make_font.py). */\n"]
    for file, part in parts:
        saved.seek(0)
        cut(TTFont(saved), [ord(c) for c in part], box, out_dir / file)
        rules.append(FACE_RULE.format(file=file, range=unicode_range(part)))
    (out_dir / "bgz-mono.css").write_text("".join(rules), "utf-8")
    (out_dir / "OFL.txt").write_text(licence, "utf-8")
    pathlib.Path(chars_file).write_text("".join(sorted(chars)) + "\n", "utf-8")


if __name__ == "__main__":
    main(sys.argv)
