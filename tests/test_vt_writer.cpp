#include "term/vt_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/toolkit.h"
#include "testing/null_console.h"
#include "testing/vt_terminal.h"
#include "text/encoding.h"

namespace bgz {
namespace {

const std::string sync_on = "\x1b[?2026h", sync_off = "\x1b[?2026l";

// A console over a writer, so that the toolkit draws on it.
class WriterConsole : public NullConsole {
public:
    explicit WriterConsole(TerminalEncoding e) : w(e) {}
    VtWriter w;
    void write(std::string_view t) override { w.write(t); }
    void set_colour(int a) override { w.set_colour(a); }
    void clear() override { w.clear(); }
    void show_cursor(bool v) override { w.show_cursor(v); }
};

TEST(VtWriter, LogoLineIsByteExactInGbk) {
    WriterConsole c(TerminalEncoding::gbk);
    c.clear();
    c.set_colour(12);
    logo(c);
    c.write("x");
    EXPECT_EQ(c.w.present(),
              sync_on +
                  "\x1b[H"
                  "\x1b[0;93;40m\xD0\xC2"  // yellow 新
                  "\x1b[37m\xA1\xA4"  // plain white ·
                  "\x1b[31m\xB1\xC4"  // dark red 蹦
                  "\x1b[33m\xB1\xC4"  // dark yellow 蹦
                  "\x1b[32m\xB9\xD6"  // dark green 怪
                  "\x1b[34m\xBA\xD0"  // dark blue 盒
                  "\x1b[35m\xD7\xD3"  // dark magenta 子
                  "\x1b[K\n"
                  "\x1b[37mx"  // reset to plain white
                  "\x1b[J" +
                  sync_off);
}

// The typewriter presents at every one of its waits, as the terminal does.
class TypingConsole : public WriterConsole {
public:
    using WriterConsole::WriterConsole;
    std::string stream;
    void sleep_ms(int) override { stream += w.present(); }
};

TEST(VtWriter, StoryIsTypedByteExactInGbk) {
    TypingConsole c(TerminalEncoding::gbk);
    c.clear();
    c.stream += c.w.present();
    print("你好 吗*!", c);
    c.stream += c.w.present();
    EXPECT_EQ(c.stream, sync_on + "\x1b[H\x1b[0;37;40m\x1b[J" + sync_off +  // erased in black
                            "\x1b[95m\xC4\xE3"  // light magenta 你, shown after its 2nd byte
                            "\xBA\xC3"  // 好
                            "\n"  // the space: a line break
                            "\xC2\xF0"  // 吗; '*' shows nothing
                            "!");  // the final line break waits for more text
}

TEST(VtWriter, LogoInUtf8PadsTheMiddleDotToTwoColumns) {
    WriterConsole c(TerminalEncoding::utf8);
    c.clear();
    logo(c);
    std::string out = c.w.present();
    EXPECT_NE(out.find("\x1b[37m· \x1b[31m蹦"), std::string::npos) << out;
}

TEST(VtWriter, ColoursMapToSgr) {
    // Console bit 0 is blue and bit 2 red; ANSI has them swapped.
    const std::pair<int, const char*> cases[] = {{1, "34"},  {2, "32"},  {3, "36"},  {4, "31"},  {5, "35"},
                                                 {6, "33"},  {7, "37"},  {8, "90"},  {9, "94"},  {10, "92"},
                                                 {11, "96"}, {12, "91"}, {13, "95"}, {14, "93"}, {15, "97"}};
    for (auto [attr, sgr] : cases) {
        VtWriter w(TerminalEncoding::utf8);
        w.set_colour(attr);
        w.write("a");
        EXPECT_EQ(w.present(), std::string("\x1b[0;") + sgr + ";40ma") << attr;
    }
}

TEST(VtWriter, ColourIsSentOnlyWhenItChangesBeforeAVisibleGlyph) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_colour(10);
    w.write("a");
    w.set_colour(10);
    w.write("b");
    w.set_colour(12);
    w.write("  ");  // blanks show no colour
    w.set_colour(10);
    w.write("c\n");
    w.set_colour(4);
    w.set_colour(7);
    EXPECT_EQ(w.present(), "\x1b[0;92;40mab  c");
    w.write("d");
    EXPECT_EQ(w.present(), "\n\x1b[37md");
    EXPECT_EQ(w.present(), "");  // nothing new
}

TEST(VtWriter, NewFrameOverwritesTheOldOneInSynchronizedOutput) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_size(80, 24);
    w.write("old frame\nsecond\n");
    w.present();
    w.clear();
    w.write("ab\n\ncd\n");
    // What differs: "ab" and the rest of row 1 erased, row 2 erased, "cd".
    EXPECT_EQ(w.present(), sync_on + "\x1b[Hab\x1b[K\n\x1b[K\ncd" + sync_off);
    // Text added to the frame shown is sent alone, after the held line break.
    w.write("e");
    EXPECT_EQ(w.present(), "\ne");
    // Text written and cleared before a present never reaches the terminal.
    w.write("lost");
    w.clear();
    w.write("f");
    EXPECT_EQ(w.present(), sync_on + "\x1b[Hf\x1b[J" + sync_off);
}

TEST(VtWriter, FrameAsTallAsTheWindowDoesNotScrollIt) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_size(10, 3);
    w.clear();
    w.write("1\n2\n3\n");
    std::string out = w.present();
    EXPECT_EQ(out, sync_on + "\x1b[H\x1b[0;37;40m1\x1b[K\n2\x1b[K\n3\x1b[K\x1b[J" + sync_off);
}

TEST(VtWriter, RowAsWideAsTheWindowIsNotErased) {
    // The cursor stays on the last cell of a full row; an erase would blank it.
    VtWriter w(TerminalEncoding::utf8);
    w.set_size(4, 5);
    w.clear();
    w.write("我们\nab\n");
    EXPECT_EQ(w.present(), sync_on + "\x1b[H\x1b[0;37;40m我们\nab\x1b[K\x1b[J" + sync_off);
}

TEST(VtWriter, AmbiguousWidthGlyphsArePaddedInUtf8) {
    const std::pair<const char*, const char*> cases[] = {{"·", "· "},  {"—", "— "},  {"…", "… "}, {"×", "× "},
                                                         {"我", "我"}, {"，", "，"}, {"a", "a"}};
    for (auto [in, out] : cases) {
        VtWriter w(TerminalEncoding::utf8);
        w.write(in);
        std::string got = w.present();
        EXPECT_EQ(got.substr(got.find('m') + 1), out) << in;
    }
}

TEST(VtWriter, NothingIsPaddedForATerminalThatDrawsGbkWidths) {
    for (const char* g : {"·", "—", "…", "×", "我", "a"}) {
        VtWriter w(TerminalEncoding::utf8, GlyphWidths::gbk);
        w.write(g);
        std::string got = w.present();
        EXPECT_EQ(got.substr(got.find('m') + 1), g);
    }
}

TEST(VtWriter, TerminalWidthOfGlyphs) {
    const std::pair<const char*, int> cases[] = {{"a", 1},  {"·", 1},  {"—", 1},  {"×", 1}, {"我", 2},
                                                 {"墙", 2}, {"，", 2}, {"　", 2}, {"", 0}};
    for (auto [g, w] : cases) EXPECT_EQ(utf8_terminal_width(g), w) << g;
}

TEST(VtWriter, ControlBytesInTextAreNotSent) {
    VtWriter w(TerminalEncoding::utf8);
    w.write("a\x1b[2Jb\rc\td");
    EXPECT_EQ(w.present(), "\x1b[0;37;40ma[2Jbcd");
}

// C1 controls (U+0080..U+009F) as UTF-8: U+009B is CSI, U+009D OSC, and a
// terminal obeys them like ESC [ and ESC ].
const std::string c1_text =
    "a\xC2\x9B"
    "2J\xC2\x9D"
    "8;;x\xC2\x9C"
    "b\xC2\x80\xC2\x9F"
    "c\xC2\xA0";

bool has_c1(const std::string& utf8) {
    for (size_t i = 0; i + 1 < utf8.size(); ++i)
        if (static_cast<unsigned char>(utf8[i]) == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return true;
    return false;
}

TEST(VtWriter, C1ControlsAreNotSentByAnyPath) {
    for (TerminalEncoding e : {TerminalEncoding::utf8, TerminalEncoding::gbk}) {
        VtWriter w(e);
        w.set_size(60, 20);
        w.clear();
        w.write(c1_text);
        std::string frame = w.present();
        EXPECT_FALSE(has_c1(frame)) << frame;
        if (e == TerminalEncoding::utf8) {
            // The text around them stays, U+00A0 (no control) too.
            EXPECT_NE(frame.find("a2J8;;xbc\xC2\xA0"), std::string::npos) << frame;
        }
        w.note_echo(c1_text);
        EXPECT_FALSE(has_c1(w.present_for_input()));
        EXPECT_FALSE(has_c1(w.plain_text()));
        EXPECT_FALSE(has_c1(w.notice_box(c1_text, c1_text)));
        EXPECT_FALSE(has_c1(w.present()));
    }
    for (const char* g : {"\xC2\x80", "\xC2\x9B", "\xC2\x9F"}) EXPECT_EQ(utf8_terminal_width(g), 0) << g;
    EXPECT_EQ(utf8_terminal_width("\xC2\xA0"), 1);
}

TEST(VtWriter, FrameLargerThanTheWindowShowsAHintUntilItFits) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_size(40, 5);
    w.clear();
    for (int i = 0; i < 6; ++i) w.write("row\n");
    w.write("x");
    std::string out = w.present();
    // As a UTF-8 terminal gets it: "×" padded to two columns.
    EXPECT_NE(out.find("窗口太小了,请把窗口调大到至少65列× 31行"), std::string::npos) << out;
    EXPECT_EQ(out.find("row"), std::string::npos);
    w.write("more");
    EXPECT_EQ(w.present(), "");  // the hint stays
    w.set_size(40, 10);
    out = w.present();
    EXPECT_EQ(out, sync_on +
                       "\x1b[H\x1b[37mrow\x1b[K\nrow\x1b[K\nrow\x1b[K\nrow\x1b[K\nrow\x1b[K\nrow\x1b[K\nxmore\x1b[J" +
                       sync_off);
    // A frame wider than the window, and wider than the usual minimum.
    w.clear();
    w.write(std::string(70, 'a'));
    out = w.present();
    EXPECT_NE(out.find("至少70列× 31行"), std::string::npos) << out;
}

TEST(VtWriter, HintIsInTheGamesVoice) {
    EXPECT_EQ(VtWriter::too_small_hint(60, 31), "窗口太小了,请把窗口调大到至少60列×31行");
}

TEST(VtWriter, InputPutsTheCursorOnTheNextLineInTheColourInForce) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_colour(9);
    w.write("code:\n");
    w.set_colour(7);
    EXPECT_EQ(w.present_for_input(), "\x1b[0;94;40mcode:\n\x1b[37m");
    w.note_echo("#0000");
    w.write("next");
    EXPECT_EQ(w.present(), "next");
    // A redraw shows the typed line where it was.
    w.invalidate();
    EXPECT_EQ(w.present(),
              sync_on + "\x1b[H\x1b[0;94;40mcode:\x1b[K\n\x1b[37m#0000\x1b[K\nnext\x1b[J\x1b[?25h" + sync_off);
}

TEST(VtWriter, CursorChangesAreSentOnce) {
    VtWriter w(TerminalEncoding::utf8);
    w.show_cursor(false);
    EXPECT_EQ(w.present(), "\x1b[?25l");
    w.show_cursor(false);
    EXPECT_EQ(w.present(), "");
    w.show_cursor(true);
    w.show_cursor(false);
    EXPECT_EQ(w.present(), "");
    w.invalidate();  // the terminal's state is unknown: say it again
    EXPECT_EQ(w.present(), sync_on + "\x1b[H\x1b[0;37;40m\x1b[J\x1b[?25l" + sync_off);
}

TEST(VtWriter, NoticeBoxIsDrawnOverTheFrameAndTheFrameComesBack) {
    VtWriter w(TerminalEncoding::gbk);
    w.set_size(60, 20);
    w.clear();
    w.write("menu");
    w.present();
    std::string box = w.notice_box("该功能暂未实现,敬请期待!", "敬请期待");
    EXPECT_NE(box.find(utf8_to_gbk("该功能暂未实现,敬请期待!")), std::string::npos);
    EXPECT_NE(box.find(utf8_to_gbk("敬请期待")), std::string::npos);
    EXPECT_NE(box.find(utf8_to_gbk("[确定]")), std::string::npos);
    EXPECT_NE(box.find("\x1b[8;"), std::string::npos);  // rows 8..13 of 20, centred
    EXPECT_EQ(w.present(), sync_on + "\x1b[H\x1b[0;37;40mmenu\x1b[J" + sync_off);
}

// A writer showing one frame, with the cursor hidden as in the levels.
VtWriter shown(TerminalEncoding encoding, const std::string& frame, int colour = 7) {
    VtWriter w(encoding);
    w.set_size(60, 31);
    w.show_cursor(false);
    w.clear();
    w.set_colour(colour);
    w.write(frame);
    w.present();
    return w;
}

std::string next_frame(VtWriter& w, const std::string& frame, int colour = 7) {
    w.clear();
    w.set_colour(colour);
    w.write(frame);
    return w.present();
}

const std::string map = "墙墙墙墙墙墙\n墙我    墙\n墙      墙\n墙墙墙墙墙墙\n";

TEST(VtWriter, NewFrameSendsOnlyTheRunsThatDiffer) {
    struct Case {
        TerminalEncoding encoding;
        std::string next, bytes;
    };
    const Case cases[] = {
        // A step right: one run of four columns.
        {TerminalEncoding::utf8, "墙墙墙墙墙墙\n墙  我  墙\n墙      墙\n墙墙墙墙墙墙\n", "\x1b[2;3H  我"},
        {TerminalEncoding::gbk, "墙墙墙墙墙墙\n墙  我  墙\n墙      墙\n墙墙墙墙墙墙\n", "\x1b[2;3H  \xCE\xD2"},
        // A step down: two runs.
        {TerminalEncoding::utf8, "墙墙墙墙墙墙\n墙      墙\n墙我    墙\n墙墙墙墙墙墙\n", "\x1b[2;3H  \x1b[3;3H我"},
        // Unchanged cells between close changes are sent again.
        {TerminalEncoding::utf8, "墙墙墙墙墙墙\n墙我我  我\n墙      墙\n墙墙墙墙墙墙\n", "\x1b[2;5H我  我"},
        // The same frame sends nothing at all.
        {TerminalEncoding::utf8, map, ""},
    };
    for (const Case& c : cases) {
        VtWriter w = shown(c.encoding, map);
        std::string want = c.bytes.empty() ? "" : sync_on + c.bytes + sync_off;
        EXPECT_EQ(next_frame(w, c.next), want) << c.next;
    }
}

TEST(VtWriter, DiffEndsRowsAndFramesThatGotShorter) {
    VtWriter w = shown(TerminalEncoding::utf8, map + "第一行的提示文字\n第二行\n");
    // The hint row loses its end, the row after it goes.
    EXPECT_EQ(next_frame(w, map + "第一行\n"), sync_on + "\x1b[5;7H\x1b[K\n\x1b[J" + sync_off);
}

TEST(VtWriter, DiffNeverSplitsAWideGlyph) {
    // Writing into half of a wide glyph blanks its other half: a change
    // that starts or ends inside one sends the whole glyph.
    VtWriter w = shown(TerminalEncoding::utf8, map + "a我b\n");
    EXPECT_EQ(next_frame(w, map + "ab我\n"), sync_on + "\x1b[5;2Hb我" + sync_off);
    EXPECT_EQ(next_frame(w, map + "a我b\n"), sync_on + "\x1b[5;2H我b" + sync_off);
}

TEST(VtWriter, DiffSendsTheColourOfTheChangedGlyphs) {
    VtWriter w = shown(TerminalEncoding::utf8, map);
    w.clear();
    w.write("墙墙墙墙墙墙\n墙");
    w.set_colour(12);
    w.write("我");
    w.set_colour(7);
    w.write("    墙\n墙      墙\n墙墙墙墙墙墙\n");
    EXPECT_EQ(w.present(), sync_on + "\x1b[2;3H\x1b[91m我" + sync_off);
}

TEST(VtWriter, FrameIsDrawnWholeWhereThatIsCheaperOrTheScreenIsUnknown) {
    // Another screen costs more as changes than whole.
    VtWriter w = shown(TerminalEncoding::utf8, map);
    std::string other = next_frame(w, "控制台(第1页)\n1.简单模式\n");
    EXPECT_EQ(other.find(sync_on + "\x1b[H控制台"), 0u) << other;
    // After a resize, an invalidate or a notice box the terminal's content
    // is not known: whole again.
    w = shown(TerminalEncoding::utf8, map);
    w.set_size(80, 31);
    EXPECT_EQ(next_frame(w, map).find(sync_on + "\x1b[H墙墙墙墙墙墙\x1b[K"), 0u);
    w.invalidate();
    EXPECT_NE(next_frame(w, map).find("墙墙墙墙墙墙\x1b[K"), std::string::npos);
    w.notice_box("该功能暂未实现,敬请期待!", "敬请期待");
    EXPECT_NE(next_frame(w, map).find("墙墙墙墙墙墙\x1b[K"), std::string::npos);
    EXPECT_EQ(next_frame(w, map), "");
}

TEST(VtWriter, AFrameEndingInTheLastColumnKeepsItsLastGlyph) {
    // The cursor waits on that glyph, where an erase below would blank it:
    // the screen is erased before the frame instead.
    VtWriter w(TerminalEncoding::utf8);
    w.set_size(8, 4);
    w.write("aaaaaa12\n");
    EXPECT_EQ(w.present(), sync_on + "\x1b[H\x1b[0;40m\x1b[J\x1b[0;37;40maaaaaa12" + sync_off);
}

TEST(VtWriter, TextAfterADiffGoesOnAtTheFramesEnd) {
    // A story typed below a frame that was sent as its changes.
    VtWriter w = shown(TerminalEncoding::utf8, map);
    next_frame(w, "墙墙墙墙墙墙\n墙  我  墙\n墙      墙\n墙墙墙墙墙墙\n");
    w.set_colour(13);
    w.write("你");
    EXPECT_EQ(w.present(), "\x1b[5H\x1b[95m你");
    w.write("好");
    EXPECT_EQ(w.present(), "好");
    // The cursor shown for line input also goes to the end.
    w = shown(TerminalEncoding::utf8, map + "code:");
    w.show_cursor(true);
    w.clear();
    w.write("墙墙墙墙墙墙\n墙  我  墙\n墙      墙\n墙墙墙墙墙墙\ncode:");
    EXPECT_EQ(w.present_for_input(), sync_on + "\x1b[2;3H  我\x1b[5;6H\x1b[?25h" + sync_off);
}

TEST(VtWriter, PresentRightBeforeAClearIsWhatTheNextFrameIsDiffedAgainst) {
    VtWriter w = shown(TerminalEncoding::utf8, map);
    w.clear();
    w.write("墙墙墙墙墙墙\n墙  我  墙\n墙      墙\n墙墙墙墙墙墙\n");
    EXPECT_EQ(w.present(), sync_on + "\x1b[2;3H  我" + sync_off);  // the ending's frame
    w.clear();
    EXPECT_EQ(next_frame(w, map), sync_on + "\x1b[2;3H我  " + sync_off);
}

TEST(VtWriter, PlainTextKeepsTheFrameWithoutEscapes) {
    VtWriter w(TerminalEncoding::gbk);
    w.set_colour(12);
    w.write("错误:0x01");
    w.present();
    EXPECT_EQ(w.plain_text(), utf8_to_gbk("错误:0x01") + "\n");
}

// Screens as the game draws them, by what is in them: a tall list that
// fills most rows, a short prompt that begins with blanks, and a menu
// between the two.
struct GameScreen {
    int colour;
    std::string text;
};
const GameScreen tall_list = {10, std::string(18, '\n') + "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n" +
                                      "    ---- yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy ----\n"};
const GameScreen short_prompt = {14, "\n   初始存档码:\n"};
const GameScreen menu = {12, "  1.第一章节\n\n  2.第二章节 墙\n"};

// The terminal after each screen in turn, each presented on its own.
VtTerminal shown_after(EraseColour erase, std::initializer_list<GameScreen> screens) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_erase_colour(erase);
    w.set_size(50, 22);
    VtTerminal t(50, 22, false, erase == EraseColour::background);
    for (const GameScreen& s : screens) {
        w.clear();
        w.set_colour(s.colour);
        w.write(s.text);
        t.play(w.present());
        EXPECT_TRUE(t.all_black());
    }
    return t;
}

bool same_cells(const CellGrid& a, const CellGrid& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r)
        for (size_t c = 0; c < a[r].size(); ++c) {
            const GridCell &x = a[r][c], &y = b[r][c];
            if (x.glyph != y.glyph || x.width != y.width || (!x.blank() && x.colour != y.colour)) return false;
        }
    return true;
}

TEST(VtWriter, EveryCellIsBlackWhateverTheScreenBeforeAndHoweverTheTerminalErases) {
    for (EraseColour erase : {EraseColour::background, EraseColour::terminal}) {
        SCOPED_TRACE(erase == EraseColour::background ? "erases in the background" : "erases in its own colour");
        VtTerminal after_list = shown_after(erase, {tall_list, menu});
        VtTerminal after_prompt = shown_after(erase, {short_prompt, menu});
        VtTerminal first = shown_after(erase, {menu});
        EXPECT_TRUE(same_cells(after_list.grid(), after_prompt.grid()));
        EXPECT_TRUE(same_cells(after_list.grid(), first.grid()));
        EXPECT_EQ(after_list.backgrounds(), after_prompt.backgrounds());
        EXPECT_EQ(after_list.backgrounds(), first.backgrounds());
    }
}

TEST(VtWriter, ATerminalThatErasesInItsOwnColourStaysBlackThroughHintsBoxesAndTyping) {
    VtWriter w(TerminalEncoding::utf8);
    w.set_erase_colour(EraseColour::terminal);
    w.set_size(30, 8);
    VtTerminal t(30, 8, false, false);
    auto frame = [&](const std::string& text) {
        w.clear();
        w.write(text);
        t.play(w.present());
    };
    frame("墙墙墙\n我\n");
    EXPECT_TRUE(t.all_black());
    frame(std::string(12, '\n'));  // too tall: the hint, on black
    EXPECT_TRUE(t.all_black());
    frame("a\n");
    EXPECT_TRUE(t.all_black());
    t.play(w.notice_box("该功能暂未实现", "提示"));
    w.invalidate();
    t.play(w.present());
    EXPECT_TRUE(t.all_black());
    // Typed text, echoed by the terminal in the colour in force.
    t.play(w.present_for_input());
    t.play("12\n");
    w.note_echo("12");
    w.write("b");
    t.play(w.present());
    EXPECT_TRUE(t.all_black());
    EXPECT_EQ(t.grid()[1][0].text(), "1");
    EXPECT_EQ(t.grid()[2][0].text(), "b");
}

}  // namespace
}  // namespace bgz
