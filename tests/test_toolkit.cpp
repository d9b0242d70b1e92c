/*
 * Checks the helpers that the game's screens share: typed story text, waits, the logo, Ctrl chords
 * and a notice. They run on a scripted console that keeps its own clock, so durations are compared
 * exactly. A key counts as held only after wait_key has taken its frame, or while a hold pattern
 * supplies it.
 */
#include "game/core/toolkit.h"

#include "support.h"

namespace bgz::test {

class Toolkit : public GameTest {};

TEST_F(Toolkit, PrintTypesThirtyMsPerGbkByteWithMarkup) {
    con.key("");  // nothing held while the story types
    print("ab 你*c", con);
    // a, b, space, two bytes of 你, '*', c: 7 bytes of 30 ms and one 2 s pause.
    EXPECT_EQ(con.now_ms(), 7 * 30 + 2000);
    // The space has become a line break and the '*' has left no character, only its pause.
    EXPECT_EQ(con.transcript(), "ab\n你c\n");
    EXPECT_EQ(con.colour(), col::plain_white);
    EXPECT_EQ(con.screen().colour(0, 0), col::light_magenta);
    EXPECT_EQ(con.screen().glyph(1, 0), "你");
}

TEST_F(Toolkit, PrintOfEmptyTextWritesOneLineBreak) {
    print("", con);
    EXPECT_EQ(con.transcript(), "\n");
    EXPECT_EQ(con.now_ms(), 0);
}

// The skip is looked for after a byte has been typed and waited for, so "a" and its 30 ms remain
// even though the chord was held from the start. The colour is reset on this path too.
TEST_F(Toolkit, CtrlZSkipsAfterTheFirstByteWithoutLineBreak) {
    con.key("^Z");
    con.wait_key();
    print("abc", con);
    EXPECT_EQ(con.transcript(), "a");
    EXPECT_EQ(con.now_ms(), 30);
    EXPECT_EQ(con.colour(), col::plain_white);
}

// Skipping uses up the letters held with it, D included, so that what runs next does not take them
// for a chord of its own.
TEST_F(Toolkit, TheSkippingKeyIsSwallowed) {
    con.key("^ZD");
    con.wait_key();
    print("abc", con);
    EXPECT_FALSE(con.held('Z'));
    EXPECT_FALSE(con.held('D'));
    EXPECT_TRUE(con.held(vk_control));  // Ctrl alone is no chord
}

TEST_F(Toolkit, ZWithoutCtrlDoesNotSkip) {
    con.key("Z");
    con.wait_key();
    print("abc", con);
    EXPECT_EQ(con.transcript(), "abc\n");
}

TEST_F(Toolkit, CtrlZPressedDuringTheStorySkipsFromThatMoment) {
    // The checks at 30, 60 and 90 ms still find nothing held.
    con.hold_pattern([](long long ms) { return ms >= 100 ? "^Z" : ""; });
    print("abcdefgh", con);
    EXPECT_EQ(con.transcript(), "abcd");  // the 4th byte's wait ends at 120 ms
}

TEST_F(Toolkit, WaitTruncatesToWholeMilliseconds) {
    // 0.0309 s is 30.9 ms and has to give 30; rounding to the nearest would give 31.
    const std::pair<double, int> cases[] = {{0.03, 30}, {0.05, 50}, {1, 1000}, {2, 2000}, {0.0309, 30}};
    for (auto [s, ms] : cases) {
        ScriptConsole one;
        wait(one, s);
        ASSERT_EQ(one.sleeps().size(), 1u);
        EXPECT_EQ(one.sleeps()[0], ms) << s;
    }
}

TEST_F(Toolkit, LogoColoursAndReset) {
    // Starting from another colour proves that the logo sets plain white itself at the end.
    con.set_colour(col::light_red);
    logo(con);
    const Screen& s = con.screen();
    EXPECT_EQ(s.text(0), "新·蹦蹦怪盒子");
    // The columns go up by two because the glyphs, the middle dot included, are two columns wide
    // here.
    const std::pair<int, int> cells[] = {{0, col::yellow},       {2, col::plain_white}, {4, col::dark_red},
                                         {6, col::dark_yellow},  {8, col::dark_green},  {10, col::dark_blue},
                                         {12, col::dark_magenta}};
    for (auto [column, colour] : cells) EXPECT_EQ(s.colour(0, column), colour) << column;
    EXPECT_EQ(con.colour(), col::plain_white);
}

TEST_F(Toolkit, ChordsNeedCtrlAndTheLetter) {
    // "^WD" must report both W and D, while Ctrl or a letter alone reports nothing.
    struct Case {
        const char* frame;
        bool e, z, w, a, s, d;
    } cases[] = {
        {"^E", true, false, false, false, false, false}, {"E", false, false, false, false, false, false},
        {"^Z", false, true, false, false, false, false}, {"^WD", false, false, true, false, false, true},
        {"^", false, false, false, false, false, false}, {"^AS", false, false, false, true, true, false},
    };
    for (const Case& k : cases) {
        ScriptConsole one;
        one.key(k.frame);
        one.wait_key();
        EXPECT_EQ(Ctrl_E(one), k.e) << k.frame;
        EXPECT_EQ(exit(one), k.z) << k.frame;
        EXPECT_EQ(GUN_W(one), k.w) << k.frame;
        EXPECT_EQ(GUN_A(one), k.a) << k.frame;
        EXPECT_EQ(GUN_S(one), k.s) << k.frame;
        EXPECT_EQ(GUN_D(one), k.d) << k.frame;
    }
}

TEST_F(Toolkit, QdShowsTheNotImplementedNotice) {
    qd(con);
    // Stops the test here if the list is empty, since the next lines read its first element.
    ASSERT_EQ(con.notices().size(), 1u);
    EXPECT_EQ(con.notices()[0].text, "该功能暂未实现,敬请期待!");
    EXPECT_EQ(con.notices()[0].caption, "敬请期待");
}

}  // namespace bgz::test
