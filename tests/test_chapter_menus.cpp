/*
 * Runs the menus ch_case1 and ch_case2 on scripted keys and checks the lines they draw, the keys
 * they accept and the screen shown before a level starts. The tests set entries of cs and c by
 * hand, play the keys, then read the screens captured at waits and sleeps. Since run absorbs the
 * end of the script, a test that needs the menu to have returned must check its result. A started
 * level is told from a mere redraw by the three-second sleep that intro looks for.
 */
#include <string>
#include <vector>

#include "game/screens/screens.h"

#include "screen_rows.h"
#include "support.h"

namespace bgz::test {

class ChapterMenus : public GameTest {
protected:
    // Runs a chapter menu; a started level may return or wait for keys the
    // script does not have, which ends the run as well.
    static bool run(ScriptConsole& one, void (*menu)(Console&)) {
        // True means that the menu returned by itself, false that something was still waiting when
        // the keys ran out. Other exceptions pass through and fail the test.
        try {
            menu(one);
        } catch (const ScriptEnd&) {
            return false;
        }
        return true;
    }
    // The screen during the intro's three-second countdown, if one ran.
    static const Screen* intro(const ScriptConsole& one) {
        // Only the first sleep counts, so the countdown must come before any other pause. The test
        // for an empty list goes first because there would be no element 0 to read.
        if (one.sleeps().empty() || one.sleeps()[0] != 3000) return nullptr;
        // The first snapshot taken at a sleep belongs to that first sleep. The result points into
        // the snapshot rather than copying it, so the console has to stay alive while it is used.
        for (const Snapshot& s : one.snapshots())
            if (std::string(s.reason) == "sleep") return &s.screen;
        return nullptr;
    }
};

TEST_F(ChapterMenus, Chapter1LinesByProgressAndNames) {
    const char* names[] = {"第一关:初探矩阵",   "第二关:千万别手欠!", "第三关:我的密码!",         "第四关:两面夹击",
                           "第五关:天黑请闭眼", "第六关:防不胜防!",   "第七关:千万别手欠2(boss!)"};
    const char* current[] = {"第一关:初探矩阵(冒险中)",        "第二关:千万别手欠!(冒险中)", "第三关:我的密码!(冒险中)",
                             "第四关:两面夹击(冒险中)",        "第五关:天黑请闭眼(冒险中)",  "第六关:防不胜防!(冒险中)",
                             "第七关:千万别手欠2(boss挑战中!)"};
    // The empty first entry is never chosen: level 1 is the current one at progress 0 and finished
    // at anything higher.
    const char* locked[] = {"",
                            "第二关:暂未解锁",
                            "第三关:暂未解锁",
                            "第四关:暂未解锁",
                            "第五关:暂未解锁",
                            "第六关:暂未解锁",
                            "第七关:暂未解锁"};
    // At 6 the last level is the current one; at 7 no level is current and all seven lines are
    // green.
    const std::pair<int, int> states[] = {{0, 0}, {0, 1}, {3, 0}, {3, 1}, {6, 0}, {7, 0}, {7, 1}};
    for (auto [p, all] : states) {
        reset_state();
        cs[1] = p;
        c[3] = all;
        ScriptConsole one;
        one.key("B");
        ASSERT_TRUE(run(one, ch_case1));
        const Screen s = one.waits().at(0);
        std::string label = "cs[1]=" + std::to_string(p) + " c[3]=" + std::to_string(all);
        EXPECT_EQ(s.text(0), "开始冒险吧!") << label;
        EXPECT_EQ(s.colour(0, 0), col::dark_grey) << label;
        for (int level = 1; level <= 7; ++level) {
            // The current level is tested before all, so it keeps its mark even when every name is
            // shown. With p = 3, levels 1 to 3 are green names and level 4 is red; levels 5 to 7
            // are grey either way, as locked lines when all is 0 and as names when it is 1.
            const char* text = p >= level       ? names[level - 1]
                               : p == level - 1 ? current[level - 1]
                               : all            ? names[level - 1]
                                                : locked[level - 1];
            int colour = p >= level ? col::light_green : p == level - 1 ? col::light_red : col::dark_grey;
            EXPECT_EQ(s.text(level), text) << label << " level " << level;
            EXPECT_EQ(s.colour(level, 0), colour) << label << " level " << level;
        }
        expect_rows(s, 8,
                    {{all ? "挑战关卡I:拼手速大战!(敬请期待)" : "挑战关卡I:暂未制作,敬请期待!", col::dark_grey},
                     {""},
                     {"温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!", col::light_magenta},
                     {"如果想游玩关卡,请按下关卡编号+3对应的数字按键", col::light_blue},
                     {"小贴士:单击按键B即可返回首页!", col::light_blue}},
                    label);
        EXPECT_EQ(s.rows(), 13);
        // The last line drawn is blue, so this shows that the menu set the colour back before it
        // returned.
        EXPECT_EQ(one.colour(), col::plain_white);
    }
}

TEST_F(ChapterMenus, LockedAndUnusedKeysRedrawUntilB) {
    const char* keys[] = {"4", "5", "6", "7", "8", "9", "0"};
    for (int p = 0; p <= 6; ++p) {
        reset_state();
        cs[1] = p;
        c[3] = 1;  // names shown do not make a level playable
        ScriptConsole one;
        // keys[k] belongs to level k + 1, and level p + 1 is still playable, so the locked keys
        // start at index p + 1. With p = 2 that sends 7, 8, 9 and 0; the four entries below make
        // it 8 waits, which is 7 - 2 + 3.
        for (int k = p + 1; k < 7; ++k) one.key(keys[k]);
        one.keys({"X", "", "^Z", "B"});
        ASSERT_TRUE(run(one, ch_case1)) << p;
        EXPECT_EQ(one.wait_count(), 7 - p + 3) << p;
        EXPECT_TRUE(one.sleeps().empty()) << p;  // no intro started
        for (const Screen& s : one.waits()) EXPECT_EQ(s.text(0), "开始冒险吧!") << p;
    }
}

TEST_F(ChapterMenus, PlayableKeysStartTheirLevelAndTheFirstTestedKeyWins) {
    // frame holds the keys seen together at one wait, so the menu has to choose among them. In {3,
    // "97"} the 9 stands for level 6, still locked, and the 7 for level 4, the current one, so
    // level 4 starts although 9 is written first.
    struct Case {
        int p;
        const char* frame;
        const char* name;
    } cases[] = {
        {0, "4", "第一关:初探矩阵"},           {0, "45", "第一关:初探矩阵"},  {7, "45", "第一关:初探矩阵"},
        {1, "56", "第二关:千万别手欠!"},  // 6 is locked
        {7, "5", "第二关:千万别手欠!"},        {7, "6", "第三关:我的密码!"},  {7, "7", "第四关:两面夹击"},
        {7, "8", "第五关:天黑请闭眼"},         {7, "9", "第六关:防不胜防!"},  {7, "0", "第七关:千万别手欠2(boss!)"},
        {6, "0", "第七关:千万别手欠2(boss!)"}, {2, "6B", "第三关:我的密码!"},  // a level before B
        {3, "97", "第四关:两面夹击"},
    };
    for (const Case& k : cases) {
        reset_state();
        cs[1] = k.p;
        c[2] = 1;
        ScriptConsole one;
        one.key(k.frame);
        // The result is ignored because a started level may either return or run out of keys; the
        // intro screen is the evidence.
        run(one, ch_case1);
        const Screen* s = intro(one);
        ASSERT_NE(s, nullptr) << k.frame;
        EXPECT_EQ(s->text(1), k.name) << k.frame;
    }
}

TEST_F(ChapterMenus, IntroScreenByDifficulty) {
    // The menu is part of the case because the same key means different levels: 4 starts level 1
    // in ch_case1 and level 8 in ch_case2.
    struct Case {
        int p;
        const char* key;
        void (*menu)(Console&);
        int difficulty;
        const char *name, *mode, *line;
        int mode_colour;
        bool boss;
    } cases[] = {
        {0, "4", ch_case1, 1, "第一关:初探矩阵", "简单模式", "综合难度:1.0 坑人指数:0.5", col::light_green, false},
        {0, "4", ch_case1, 2, "第一关:初探矩阵", "普通模式", "综合难度:1.0 坑人指数:0.6", col::yellow, false},
        {0, "4", ch_case1, 3, "第一关:初探矩阵", "困难模式", "综合难度:1.0 坑人指数:0.6", col::light_red, false},
        {7, "5", ch_case1, 3, "第二关:千万别手欠!", "困难模式", "综合难度:1.1 坑人指数:0.8", col::light_red, false},
        {7, "6", ch_case1, 1, "第三关:我的密码!", "简单模式", "综合难度:1.0 坑人指数:0.9", col::light_green, false},
        {7, "7", ch_case1, 2, "第四关:两面夹击", "普通模式", "综合难度:1.1 坑人指数:1.0", col::yellow, false},
        {7, "8", ch_case1, 3, "第五关:天黑请闭眼", "困难模式", "综合难度:1.2 坑人指数:1.0", col::light_red, false},
        {7, "9", ch_case1, 1, "第六关:防不胜防!", "简单模式", "综合难度:1.1 坑人指数:1.1", col::light_green, false},
        {6, "0", ch_case1, 1, "第七关:千万别手欠2(boss!)", "简单模式", "综合难度:????? 坑人指数:?????",
         col::light_green, true},
        {6, "0", ch_case1, 3, "第七关:千万别手欠2(boss!)", "困难模式", "综合难度:????? 坑人指数:?????", col::light_red,
         true},
        {0, "4", ch_case2, 1, "第八关:计算小能手", "简单模式", "综合难度:1.3 坑人指数:1.4", col::light_green, false},
        {0, "4", ch_case2, 2, "第八关:计算小能手", "普通模式", "综合难度:1.5 坑人指数:1.4", col::yellow, false},
        {0, "4", ch_case2, 3, "第八关:计算小能手", "困难模式", "综合难度:1.5 坑人指数:1.4", col::light_red, false},
    };
    for (const Case& k : cases) {
        reset_state();
        cs[1] = k.p;
        c[1] = k.difficulty;
        c[2] = 1;
        ScriptConsole one;
        one.key(k.key);
        run(one, k.menu);
        std::string label = std::string(k.name) + " " + k.mode;
        const Screen* found = intro(one);
        ASSERT_NE(found, nullptr) << label;
        const Screen& s = *found;
        expect_rows(s, 0,
                    {{"新·蹦蹦怪盒子", col::yellow},
                     {k.name, col::plain_white},
                     {std::string("当前难度:") + k.mode, col::dark_grey},
                     {k.line, col::light_magenta},
                     {"游戏将在3秒后开始", col::dark_cyan}},
                    label);
        // expect_rows looks only at the first cell, which is the grey of the words before the
        // mode, so the mode's own colour is read at the column where it begins.
        EXPECT_EQ(s.colour(2, s.find_col(2, k.mode)), k.mode_colour) << label;
        if (k.boss)
            expect_rows(s, 5, {{"提示:如果你的Windows版本在win10以下,全屏游戏体验更佳!", col::dark_cyan}}, label);
        // The exact count also proves that the hint in the sixth row stays away from the levels
        // that are not the boss.
        EXPECT_EQ(s.rows(), k.boss ? 6 : 5) << label;
        // The level starts only after the three seconds.
        EXPECT_EQ(one.sleeps().at(0), 3000) << label;
    }
}

TEST_F(ChapterMenus, Chapter2LineKeysAndB) {
    // p1 goes to cs[1] and p2 to cs[2]. Only p2 decides the line: with p2 at 0 it stays red
    // whether p1 is 7 or all is 1, and with 1 or 3 it turns green.
    struct Case {
        int p1, p2, all;
        const char* text;
        int colour;
    } cases[] = {
        {0, 0, 0, "第八关:计算小能手(冒险中)", col::light_red}, {0, 0, 1, "第八关:计算小能手(冒险中)", col::light_red},
        {7, 0, 0, "第八关:计算小能手(冒险中)", col::light_red}, {7, 1, 0, "第八关:计算小能手", col::light_green},
        {0, 3, 1, "第八关:计算小能手", col::light_green},
    };
    for (const Case& k : cases) {
        reset_state();
        cs[1] = k.p1;
        cs[2] = k.p2;
        c[3] = k.all;
        ScriptConsole one;
        // By the rule of level number minus 4, the 5 would mean level 9, and it must start
        // nothing. The first three entries each cause a redraw and B ends the menu, hence four
        // waits and no sleep.
        one.keys({"5", "X", "", "B"});
        ASSERT_TRUE(run(one, ch_case2));
        EXPECT_EQ(one.wait_count(), 4);
        EXPECT_TRUE(one.sleeps().empty());
        const Screen s = one.waits().at(0);
        expect_rows(s, 0,
                    {{"开始冒险吧!", col::dark_grey},
                     {k.text, k.colour},
                     {""},
                     {"温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!", col::light_magenta},
                     {"如果想游玩关卡,请按下关卡编号-4对应的数字按键", col::light_blue},
                     {"小贴士:单击按键B即可返回首页!", col::light_blue}},
                    k.text);
        EXPECT_EQ(s.rows(), 6);
    }
}

TEST_F(ChapterMenus, Chapter2Key4BeatsBAndStartsLevel8WithoutProgress) {
    c[2] = 1;
    // Both keys arrive in one wait. Had B been tested first, the menu would have returned without
    // a countdown and intro would give null. No entry of cs is set, so the level starts from the
    // state the fixture's reset left.
    con.key("4B");
    run(con, ch_case2);
    const Screen* s = intro(con);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->text(1), "第八关:计算小能手");
}

}  // namespace bgz::test
