/*
 * Runs the settings screen, `ctrl`, against scripted consoles and checks what it drew, which boxes
 * it raised and what it left in the game's global state. Each case first resets that state, since
 * it outlives a call, then sets its own starting values and queues its keys before `ctrl` runs.
 * The assertions come afterwards, from the screens captured at each wait for a key and from the
 * globals. The last test reaches the same screen through `menu`.
 */
#include <string>
#include <vector>

#include "game/screens/screens.h"

#include "screen_rows.h"
#include "support.h"

namespace bgz::test {

class ConsoleSettings : public GameTest {};

// Text of the box that page 1 raises for a frame it has no action for, the empty frame and Ctrl+E
// included.
const char* const qd_text = "该功能暂未实现,敬请期待!";

TEST_F(ConsoleSettings, Page1MarksTheChosenDifficulty) {
    // The title takes index 0, so the line for difficulty d is `rows[d]`; the loop below relies on
    // this order.
    const Row rows[] = {
        {"控制台(第1页)", col::dark_grey},
        {"1.简单模式", col::light_green},
        {"2.普通模式", col::yellow},
        {"3.困难模式", col::light_red},
        {"4.噩梦模式(未开发)", col::dark_magenta},
        {"按下对应数字调整难度", col::dark_grey},
        {""},
        {"温馨提示:如果想重新输入存档码,请按下字符T", col::light_magenta},
        {""},
        {"D->下一页", col::light_blue},
        {"单击B返回首页", col::light_blue},
    };
    // Difficulty 4 has a line but is never the chosen one: `Page1Keys` shows that pressing 4
    // raises the box and leaves `c[1]` alone.
    for (int d = 1; d <= 3; ++d) {
        reset_state();
        c[1] = d;
        ScriptConsole one;
        one.key("B");
        ctrl(one);
        // Wait 0 is the page as first drawn, before the B is taken.
        const Screen s = one.waits().at(0);
        std::vector<Row> expected(std::begin(rows), std::end(rows));
        // Only the chosen line gets the suffix: for d = 2, row 2 becomes "2.普通模式(已选择)" and the
        // other rows stay as listed.
        expected[d].text += "(已选择)";
        expect_rows(s, 0, expected, "difficulty " + std::to_string(d));
        // The mark takes the colour of its line.
        EXPECT_EQ(s.colour(d, s.find_col(d, "(已选择)")), rows[d].colour);
        EXPECT_EQ(s.rows(), 11);
        // The page ends on a light blue line, so leaving has to put the plain colour back.
        EXPECT_EQ(one.colour(), col::plain_white);
    }
}

TEST_F(ConsoleSettings, Page2ShowsTheStoryAndNameSettings) {
    struct Case {
        int story, all;
        const char *story_line, *names_line;
    } cases[] = {
        {0, 0, "目前状态:显示剧情", "目前状态:只显示已通过的关卡"},
        {1, 0, "目前状态:不显示剧情", "目前状态:只显示已通过的关卡"},
        {0, 1, "目前状态:显示剧情", "目前状态:显示所有关卡"},
        {1, 1, "目前状态:不显示剧情", "目前状态:显示所有关卡"},
    };
    for (const Case& k : cases) {
        reset_state();
        c[2] = k.story;
        c[3] = k.all;
        ScriptConsole one;
        // D turns to page 2, so wait 0 shows page 1 and wait 1 the page under test.
        one.keys({"D", "B"});
        ctrl(one);
        const Screen s = one.waits().at(1);
        expect_rows(s, 0,
                    {{"控制台(第2页)", col::dark_grey},
                     {"游戏剧情设置:剧情显示调节(0/1)", col::light_green},
                     {k.story_line, col::light_red},
                     {"游戏设置:关卡名显示调节(y/n)", col::light_green},
                     {k.names_line, col::light_red},
                     {""},
                     {"A<-上一页", col::light_blue},
                     {"单击B返回首页", col::light_blue}},
                    k.story_line);
        EXPECT_EQ(s.rows(), 8);
    }
}

// What one frame of keys on page 1 does, starting from normal difficulty.
TEST_F(ConsoleSettings, Page1Keys) {
    struct Case {
        const char* frame;
        int difficulty;  // c[1] afterwards
        int page;  // the page drawn next; 0: the screen was left
        int notices;  // not-implemented boxes shown
    } cases[] = {
        {"1", 1, 1, 0},  {"2", 2, 1, 0},  {"3", 3, 1, 0}, {"D", 2, 2, 0},
        {"B", 2, 0, 0},  {"1D", 1, 1, 0},  // 1 is tested first and decides
        {"3B", 3, 1, 0}, {"DB", 2, 2, 0}, {"4", 2, 1, 1}, {"0", 2, 1, 1},
        {"X", 2, 1, 1},  {"A", 2, 1, 1},  {"", 2, 1, 1},  {"^E", 2, 1, 1},
    };
    for (const Case& k : cases) {
        reset_state();
        ScriptConsole one;
        // The trailing B leaves the screen when the tested frame did not. If the frame itself
        // left, that B stays queued, which is why `keys_left` tells the two apart: 1 for "B", 0
        // for "1D".
        one.keys({k.frame, "B"});
        ctrl(one);
        EXPECT_EQ(c[1], k.difficulty) << k.frame;
        EXPECT_EQ(one.keys_left(), k.page == 0 ? 1u : 0u) << k.frame;
        if (k.page) {
            EXPECT_EQ(one.waits().at(1).text(0), "控制台(第" + std::to_string(k.page) + "页)") << k.frame;
        }
        // This must be an ASSERT, because the checks below index the first notice.
        ASSERT_EQ(one.notices().size(), static_cast<size_t>(k.notices)) << k.frame;
        if (k.notices) {
            EXPECT_EQ(one.notices()[0].text, qd_text);
            EXPECT_EQ(one.notices()[0].caption, "敬请期待");
        }
    }
}

// What one frame of keys on page 2 does, starting from the defaults.
TEST_F(ConsoleSettings, Page2Keys) {
    struct Case {
        const char* frame;
        int story, all;  // c[2], c[3] afterwards
        int page;  // the page drawn next; 0: the screen was left
    } cases[] = {
        {"0", 0, 0, 2}, {"1", 1, 0, 2}, {"Y", 0, 1, 2}, {"N", 0, 0, 2}, {"A", 0, 0, 1}, {"B", 0, 0, 0}, {"1Y", 1, 0, 2},
        {"2", 0, 0, 2}, {"3", 0, 0, 2}, {"4", 0, 0, 2}, {"9", 0, 0, 2}, {"D", 0, 0, 2}, {"X", 0, 0, 2}, {"", 0, 0, 2},
    };
    for (const Case& k : cases) {
        reset_state();
        // 3 differs from the default 2, so a "1" or "2" handled as on page 1 would show up as a
        // changed difficulty.
        c[1] = 3;
        ScriptConsole one;
        // The D puts page 2 at wait 1, so the result of the tested frame is at wait 2, one later
        // than in `Page1Keys`.
        one.keys({"D", k.frame, "B"});
        ctrl(one);
        EXPECT_EQ(c[1], 3) << k.frame;  // digits here never touch the difficulty
        EXPECT_EQ(c[2], k.story) << k.frame;
        EXPECT_EQ(c[3], k.all) << k.frame;
        EXPECT_EQ(one.keys_left(), k.page == 0 ? 1u : 0u) << k.frame;
        if (k.page) {
            EXPECT_EQ(one.waits().at(2).text(0), "控制台(第" + std::to_string(k.page) + "页)") << k.frame;
        }
        EXPECT_TRUE(one.notices().empty()) << k.frame;  // no box on page 2
    }
}

// N comes after Y here, so `c[3]` really goes from 1 back to 0; in `Page2Keys` N starts from 0 and
// changes nothing.
TEST_F(ConsoleSettings, SettingsShowAtOnceAndNFlipsBack) {
    con.keys({"1", "D", "1", "Y", "N", "A", "B"});
    ctrl(con);
    // `w[i]` is the screen on which key i was awaited, so it shows the effect of key i - 1: `w[3]`
    // follows the second "1", `w[6]` follows A.
    auto w = con.waits();
    EXPECT_EQ(w[1].text(1), "1.简单模式(已选择)");
    EXPECT_EQ(w[3].text(2), "目前状态:不显示剧情");
    EXPECT_EQ(w[4].text(4), "目前状态:显示所有关卡");
    EXPECT_EQ(w[5].text(4), "目前状态:只显示已通过的关卡");
    EXPECT_EQ(w[6].text(0), "控制台(第1页)");
    EXPECT_EQ(c[1], 1);
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(c[3], 0);
}

// The first visit is left from page 2, so a page number kept between calls would make the second
// visit open there.
TEST_F(ConsoleSettings, ReopeningStartsOnPage1) {
    con.key("D").key("B");
    ctrl(con);
    con.key("B");
    ctrl(con);
    EXPECT_EQ(con.waits().back().text(0), "控制台(第1页)");
}

TEST_F(ConsoleSettings, TReentersTheCodeAndKeepsTheSettings) {
    struct Case {
        const char* input;
        int coins, p1, p2, a0, a1, s0;
    } cases[] = {
        {"#0000 0\n", 0, 0, 0, 0, 0, 0},
        {"Fc310\n0\n", 60, 3, 0, 1, 1, 1},
    };
    for (const Case& k : cases) {
        reset_state();
        // Starting values that the login must replace, not merge with: `cs[2]`, `ac[2]` and
        // `shop[1]` start at 1 and have to be 0 after either code.
        coin = 120;
        cs[1] = 7;
        cs[2] = 1;
        ac[0] = ac[1] = ac[2] = 1;
        shop[0] = shop[1] = 1;
        c[1] = 3;
        c[2] = 1;
        c[3] = 1;
        ScriptConsole one;
        one.show_cursor(false);  // as the main menu leaves it after start-up
        one.keys({"T"});
        one.input(k.input);
        ctrl(one);  // leaves right after the login
        // No B was queued: T alone has to end the screen once the login returns.
        EXPECT_EQ(one.keys_left(), 0u);
        EXPECT_TRUE(one.cursor_visible()) << k.input;  // the login showed it; nobody hides it again
        EXPECT_EQ(coin, k.coins) << k.input;
        EXPECT_EQ(cs[1], k.p1) << k.input;
        EXPECT_EQ(cs[2], k.p2) << k.input;
        EXPECT_EQ(ac[0], k.a0) << k.input;
        EXPECT_EQ(ac[1], k.a1) << k.input;
        EXPECT_EQ(ac[2], 0) << k.input;
        EXPECT_EQ(shop[0], k.s0) << k.input;
        EXPECT_EQ(shop[1], 0) << k.input;
        EXPECT_EQ(c[1], 3);
        EXPECT_EQ(c[2], 1);
        EXPECT_EQ(c[3], 1);
        // The login screen ran: its prompt was on screen at the first read.
        bool prompted = false;
        for (const Snapshot& s : one.snapshots())
            if (std::string(s.reason) == "read" && s.screen.find_row("请输入读档码(./file/userdata.txt)") >= 0)
                prompted = true;
        EXPECT_TRUE(prompted) << k.input;
    }
}

TEST_F(ConsoleSettings, FromTheMainMenuWithCtrlE) {
    con.keys({"^E", "2", "D", "^", "B"});
    run_until_keys_end([&] { menu(con); });
    auto w = con.waits();
    // Five keys give six waits, the last being the menu's wait that finds the script empty. Wait 2
    // is page 1 redrawn after the "2".
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(w[1].text(0), "控制台(第1页)");
    EXPECT_EQ(w[3].text(0), "控制台(第2页)");
    EXPECT_EQ(w[4].text(0), "控制台(第2页)");  // Ctrl alone does nothing here
    EXPECT_GE(w[5].find_row("请选择想要游玩的章节:"), 0);
    EXPECT_TRUE(con.notices().empty());
}

}  // namespace bgz::test
