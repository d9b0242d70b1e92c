// The page's input pieces that need no browser: the key codes of
// KeyboardEvent.code names and the line discipline of line input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/web/key_codes.h"
#include "drivers/web/line_editor.h"
#include "io/console.h"
#include "term/key_decoder.h"

namespace bgz {
namespace {

TEST(PageKey, NamesThePhysicalKeys) {
    struct Case {
        const char* code;
        int vk;
        bool modifier;
        int ctrl_source;
    };
    const Case cases[] = {
        {"KeyA", 'A', false, 0},
        {"KeyZ", 'Z', false, 0},
        {"Digit0", '0', false, 0},
        {"Numpad7", '7', false, 0},
        {"ControlLeft", vk_control, true, 1},
        {"ControlRight", vk_control, true, 2},
        {"ShiftLeft", vk_control, true, 3},
        {"ShiftRight", vk_control, true, 4},
        {"Enter", vk_return, false, 0},
        {"NumpadEnter", vk_return, false, 0},
        {"Space", vk_space, false, 0},
        {"Escape", vk_escape, false, 0},
        {"Backspace", vk_back, false, 0},
        {"Tab", vk_tab, false, 0},
        // A replay's speed keys.
        {"Equal", vk_oem_plus, false, 0},
        {"NumpadAdd", vk_add, false, 0},
        {"Minus", vk_oem_minus, false, 0},
        {"NumpadSubtract", vk_subtract, false, 0},
        // Modifiers the game has no code for: they never end a wait.
        {"AltLeft", 0, true, 0},
        {"MetaRight", 0, true, 0},
        {"CapsLock", 0, true, 0},
        // Other keys end a wait but have no code.
        {"ArrowUp", 0, false, 0},
        {"F5", 0, false, 0},
        {"NumpadDecimal", 0, false, 0},
        {"KeyAB", 0, false, 0},
        {"Key", 0, false, 0},
        {"Keya", 0, false, 0},
        {"", 0, false, 0},
    };
    for (const Case& c : cases) {
        PageKey k = page_key(c.code);
        EXPECT_EQ(k.vk, c.vk) << c.code;
        EXPECT_EQ(k.modifier, c.modifier) << c.code;
        EXPECT_EQ(k.ctrl_source, c.ctrl_source) << c.code;
    }
}

TEST(LineEditor, EchoesEditsAndEndsLines) {
    struct Case {
        const char* label;
        std::vector<std::string> typed;  // one feed() each
        std::string echo;  // all of them together
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a line", {"Fd110\r"}, "Fd110\r\n", {"Fd110"}},
        {"key by key", {"1", "\r"}, "1\r\n", {"1"}},
        {"backspace",
         {"ab\x7f"
          "c\r"},
         "ab\b \bc\r\n",
         {"ac"}},
        {"ctrl+h", {"ab\b\r"}, "ab\b \b\r\n", {"a"}},
        {"backspace on nothing",
         {"\x7f\x7f"
          "a\r"},
         "a\r\n",
         {"a"}},
        {"a wide glyph takes two columns back", {"我\x7f\r"}, "我\b \b\b \b\r\n", {""}},
        {"so does a glyph narrow elsewhere but two columns in GBK", {"·\x7f\r"}, "·\b \b\b \b\r\n", {""}},
        {"arrow keys type nothing", {"a\x1b[Ab\x1b[D\r"}, "ab\r\n", {"ab"}},
        {"control keys type nothing", {"a\x03\tb\r"}, "ab\r\n", {"ab"}},
        {"a paste of lines", {"one\r\ntwo\nthree"}, "one\r\ntwo\r\nthree", {"one", "two"}},
        {"an empty line", {"\r"}, "\r\n", {""}},
        // A terminal obeys C1 controls (U+009B is CSI): they are no text.
        {"C1 controls type nothing",
         {"a\xc2\x9b"
          "2J\xc2\x85\xc2\x80\xc2\x9f"
          "b\r"},
         "a2Jb\r\n",
         {"a2Jb"}},
        {"U+00A0 is text", {"\xc2\xa0\r"}, "\xc2\xa0\r\n", {"\xc2\xa0"}},
        {"malformed bytes type nothing",
         {"\x9b"
          "a\xff\xc3(\xe6\x88"
          "b\xed\xa0\x80\xc0\xaf\r"},
         "a(b\r\n",
         {"a(b"}},
        {"a glyph cut off types nothing", {"a\xe6\x88", "\x91\r"}, "a\r\n", {"a"}},
    };
    for (const Case& c : cases) {
        LineEditor ed;
        std::string echo;
        for (const std::string& t : c.typed) echo += ed.feed(t);
        EXPECT_EQ(echo, c.echo) << c.label;
        std::vector<std::string> lines;
        for (std::string line; ed.take_line(line);) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.label;
    }
}

TEST(LineEditor, ALineAndTheLinesTypedAheadAreCappedAsATerminalCapsThem) {
    LineEditor ed;
    // A paste far longer than a line, in pieces: the line keeps its first
    // bytes, the echo shows no more, and Enter still ends it.
    const std::string piece = std::string(1000, 'a') + "我";
    std::string echo;
    for (int i = 0; i < 5000; ++i) echo += ed.feed(piece);
    EXPECT_LE(echo.size(), line_editor_max_line);
    EXPECT_EQ(ed.feed("\r"), "\r\n");
    std::string line;
    ASSERT_TRUE(ed.take_line(line));
    EXPECT_EQ(line, echo);
    EXPECT_GT(line.size(), line_editor_max_line - 4);  // whole glyphs only
    // Lines typed ahead fill the queue; the rest are dropped, and a line
    // taken makes room again.
    echo.clear();
    for (int i = 0; i < 100000; ++i) echo += ed.feed("Fd110\r");
    size_t lines = 0, bytes = 0;
    for (; ed.take_line(line); ++lines) {
        EXPECT_EQ(std::string("Fd110").rfind(line, 0), 0u) << line;  // the last one may be cut
        bytes += line.size() + 1;
    }
    EXPECT_EQ(lines, line_editor_max_queued / 6 + 1);
    EXPECT_LE(bytes, line_editor_max_queued);
    EXPECT_EQ(echo.size(), bytes + lines);  // each line kept and its "\r\n", nothing of the rest
    ed.feed("again\r");
    ASSERT_TRUE(ed.take_line(line));
    EXPECT_EQ(line, "again");
}

TEST(LineEditor, ResetDropsWhatWasTyped) {
    LineEditor ed;
    // Leaves both kinds of state behind: "old" is finished but not taken, and "half" is still
    // being typed.
    ed.feed("old\rhalf");
    ed.reset();
    ed.feed("new\r");
    std::string line;
    ASSERT_TRUE(ed.take_line(line));
    // Getting "old" here would mean that the finished line survived the reset, and "halfnew" that
    // the unfinished one did.
    EXPECT_EQ(line, "new");
    EXPECT_FALSE(ed.take_line(line));
}

}  // namespace
}  // namespace bgz
