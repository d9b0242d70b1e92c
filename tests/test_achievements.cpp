/*
 * Drives the achievement list in two ways: directly through atimet with flags set by hand, and
 * through menu after a typed code has been read. Both feed keys to a scripted console and then
 * check rows and colours of the screens captured at its waits. The direct test calls reset_state
 * itself for every flag set, because one test body covers five of them and the fixture resets only
 * around a whole test.
 */
#include <string>

#include "game/screens/screens.h"

#include "support.h"

namespace bgz::test {

class Achievements : public GameTest {};

TEST_F(Achievements, EarnedAndUnearnedFlags) {
    struct Entry {
        const char* title;
        const char* earned[3];
        const char* unearned[4];
    } entries[] = {
        {"成就1:[数学天才!]",
         {"获得难度:简单", "获得条件:在第四关内使用电视收听机哥的发言", "描述:谁教你这么计算的???"},
         {"获得难度:简单", "获得条件:-", "描述:-", "该成就暂未解锁,快去冒险模式探险吧!"}},
        {"成就2:[极限拉扯I]",
         {"获得难度:中等", "获得条件:在第五关触发机制怪并在追逐中成功抵达终点", "描述:都说怪物很厉害,原来不过如此!"},
         {"获得难度:中等", "获得条件:-", "描述:-", "该成就暂未解锁,快去冒险模式探险吧!"}},
        {"成就3:['钞'能力的力量!]",
         {"获得难度:中等", "获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物",
          "描述:怪物:难道这就是钞能力的火力吗..."},
         {"获得难度:中等", "获得条件:-", "描述:-", "该成就暂未解锁,快去自行探索吧!"}},
    };
    // The 2 and -1 make a check that took any nonzero value as earned fail.
    const int flag_sets[][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 1}, {2, 1, -1}, {0, 2, 1}};
    for (const auto& flags : flag_sets) {
        reset_state();
        for (int i = 0; i < 3; ++i) ac[i] = flags[i];
        ScriptConsole one;
        one.key("X");
        atimet(one);  // returns after one key
        EXPECT_EQ(one.keys_left(), 0u);
        const Screen s = one.waits().at(0);
        std::string label = std::to_string(flags[0]) + std::to_string(flags[1]) + std::to_string(flags[2]);
        EXPECT_EQ(s.text(0), "成就列表(3)");
        EXPECT_EQ(s.colour(0, 0), col::light_blue);
        int row = 1;
        for (int i = 0; i < 3; ++i) {
            bool earned = flags[i] == 1;  // any other value is unearned
            EXPECT_EQ(s.text(row), entries[i].title) << label << " " << i;
            EXPECT_EQ(s.colour(row, 0), earned ? col::light_green : col::dark_grey) << label << " " << i;
            ++row;
            int lines = earned ? 3 : 4;
            // row moves on here as well as after the title, so it ends on the blank line whatever
            // the mix: {1, 0, 1} gives 1 + 4 + 5 + 4 = 14, and 16 rows in all.
            for (int l = 0; l < lines; ++l, ++row) {
                EXPECT_EQ(s.text(row), earned ? entries[i].earned[l] : entries[i].unearned[l]) << label;
                EXPECT_EQ(s.colour(row, 0), col::plain_white) << label;
            }
        }
        EXPECT_EQ(s.text(row), "");
        EXPECT_EQ(s.text(row + 1), "按任意键返回首页");
        EXPECT_EQ(s.rows(), row + 2);
    }
}

TEST_F(Achievements, FromTheMainMenuAfterATypedCode) {
    con.input("#0f00 0\n");  // achievement character f: all three bits
    read(con);
    // Wait 0 is the main menu, answered by 9; wait 1 is the list, answered by the empty entry;
    // wait 2, back at the menu, finds the keys used up.
    con.keys({"9", ""});
    run_until_keys_end([&] { menu(con); });
    const Screen s = con.waits().at(1);
    for (const char* title : {"成就1:[数学天才!]", "成就2:[极限拉扯I]", "成就3:['钞'能力的力量!]"}) {
        int row = s.find_row(title);
        ASSERT_GE(row, 0) << title;
        EXPECT_EQ(s.colour(row, 0), col::light_green) << title;
    }
    EXPECT_GE(con.waits().at(2).find_row("请选择想要游玩的章节:"), 0);
}

}  // namespace bgz::test
