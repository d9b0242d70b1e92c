"""The build's check of a catalogue against the code: a text without its
English entry, an entry left over, a wrong format or plural, a stray CJK
glyph and a line too wide each stop the build; the game's own po/en.po
passes, and gettext's msgfmt reads it as translators' tools do."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["BGZ_SOURCE_DIR"]
SCRIPT = os.path.join(SOURCE, "lang", "po_catalogue.py")

CODE = r'''
void shown(Console& h) {
    line(h, col::yellow, tr("离线登录"));
    hint(h, N_("任务1:不要向左走!"));
    line(h, col::yellow, trf("剩余金币:%d", coin));
    hint(h, trn("你发现了%d朵花", "你发现了%d朵花", n));
    print(tr("门很生气 通关失败"), h);
    print(tr("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十 短"), h);
}
'''

HEADER = '''msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"
'''

ENTRIES = {
    "login": 'msgid "离线登录"\nmsgstr "Offline login"\n',
    "task": 'msgid "任务1:不要向左走!"\nmsgstr "Task 1: Don\'t walk left!"\n',
    "coins": '#, c-format\nmsgid "剩余金币:%d"\nmsgstr "Coins left: %d"\n',
    "flowers": '#, c-format\nmsgid "你发现了%d朵花"\nmsgid_plural "你发现了%d朵花"\n'
               'msgstr[0] "You find %d flower 花"\nmsgstr[1] "You find %d flowers 花"\n',
    "story": 'msgid "门很生气 通关失败"\nmsgstr ""\n"The door is furious.\\n"\n"Level failed"\n',
    "wide story": 'msgid "%s 短"\nmsgstr "%s\\nShort"\n' % ("一二三四五六七八九十" * 4, "L" * 80),
}


class CatalogueCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bgz-po-")
        self.code = os.path.join(self.dir, "screen.cpp")
        with open(self.code, "w", encoding="utf-8") as f:
            f.write(CODE)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def check(self, entries):
        po = os.path.join(self.dir, "xx.po")
        with open(po, "w", encoding="utf-8") as f:
            f.write(HEADER + "\n" + "\n".join(entries))
        out = os.path.join(self.dir, "table.cpp")
        r = subprocess.run([sys.executable, SCRIPT, "--po", po, "--cpp", out, self.code],
                           capture_output=True, text=True)
        return r.returncode, r.stderr, os.path.exists(out)

    def test_a_complete_catalogue_compiles(self):
        status, err, written = self.check(ENTRIES.values())
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(written)

    def test_each_fault_stops_the_build_and_is_named(self):
        wide = "W" * 66
        cases = [
            ("missing", [v for k, v in ENTRIES.items() if k != "task"], "no English entry: 任务1:不要向左走!"),
            ("left over", list(ENTRIES.values()) + ['msgid "旧的"\nmsgstr "Old"\n'], "left over"),
            ("empty", [v for k, v in ENTRIES.items() if k != "login"] + ['msgid "离线登录"\nmsgstr ""\n'],
             "no English (empty or fuzzy)"),
            ("fuzzy", [v for k, v in ENTRIES.items() if k != "login"] + ['#, fuzzy\nmsgid "离线登录"\nmsgstr "Offline"\n'],
             "no English (empty or fuzzy)"),
            ("format", [v for k, v in ENTRIES.items() if k != "coins"] + ['msgid "剩余金币:%d"\nmsgstr "Coins left"\n'],
             "format arguments differ"),
            ("plural", [v for k, v in ENTRIES.items() if k != "flowers"] + ['msgid "你发现了%d朵花"\nmsgstr "%d flowers"\n'],
             "plural forms differ"),
            ("stray glyph", [v for k, v in ENTRIES.items() if k != "login"] + ['msgid "离线登录"\nmsgstr "Offline 墙"\n'],
             "CJK glyphs the Chinese does not name (墙)"),
            ("lines", [v for k, v in ENTRIES.items() if k != "story"] + ['msgid "门很生气 通关失败"\nmsgstr "The door is furious.\\nNo.\\nFailed"\n'],
             "3 lines for the Chinese's 2"),
            ("width", [v for k, v in ENTRIES.items() if k != "login"] + ['msgid "离线登录"\nmsgstr "%s"\n' % wide],
             "line of 66 columns, wider than 65"),
            # Each line against its own Chinese line: a wide first line
            # leaves the second no wider.
            ("width by line", [v for k, v in ENTRIES.items() if k != "wide story"]
             + ['msgid "%s 短"\nmsgstr "%s\\n%s"\n' % ("一二三四五六七八九十" * 4, "L" * 80, wide)],
             "line of 66 columns, wider than 65"),
        ]
        for name, entries, reason in cases:
            status, err, written = self.check(entries)
            self.assertEqual(status, 1, name)
            self.assertIn(reason, err, name)
            self.assertFalse(written, name)

    def test_the_template_lists_every_text_of_the_code(self):
        pot = os.path.join(self.dir, "bgz.pot")
        subprocess.run([sys.executable, SCRIPT, "--pot", pot, self.code], check=True)
        with open(pot, encoding="utf-8") as f:
            text = f.read()
        for msgid in ['msgid "离线登录"', 'msgid "任务1:不要向左走!"', 'msgid_plural "你发现了%d朵花"',
                      '#, c-format\nmsgid "剩余金币:%d"']:
            self.assertIn(msgid, text)

    @unittest.skipUnless(shutil.which("msgfmt"), "gettext's msgfmt is not installed")
    def test_gettext_reads_the_game_catalogue(self):
        r = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull,
                            os.path.join(SOURCE, "po", "en.po")], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertNotIn("untranslated", r.stderr)
        self.assertNotIn("fuzzy", r.stderr)


if __name__ == "__main__":
    unittest.main()
