/*
 * Drives the main menu with scripted key frames and checks what it draws for a given progress,
 * what each key opens and how a save is reported. The menu loops until the script runs out of
 * keys, which ends the run with an exception, so the checks come afterwards and read the recorded
 * waits, snapshots, sleeps and files. State such as cs, coin and news has to be set before the
 * menu runs, since the first wait already shows it.
 */
#include "drivers/file_replace.h"
#include "game/screens/screens.h"

#include "support.h"

namespace bgz::test {

class MainMenu : public GameTest {
protected:
    // The empty frame answers the first wait without any key held; the screen returned is the one
    // drawn before it.
    Screen first_menu() {
        con.key("");
        run_until_keys_end([&] { menu(con); });
        return con.waits().at(0);
    }
};

// Chapter 2 opens when chapter 1 reaches 7, and until then its line counts p1 out of 7. Chapter 3
// counts both chapters out of 16: with p1 = 2 and p2 = 3 it shows 5/16, although chapter 2 is
// still locked.
TEST_F(MainMenu, ChapterLinesByProgress) {
    struct Case {
        int p1, p2;
        const char *ch1, *ch2, *ch3;
        // Colours of the first two chapter lines: light red while in progress, light green when
        // passed, dark grey while locked. The third line is dark grey in all of these cases.
        int c1, c2;
    } cases[] = {
        {0, 0, "第一章节:矩阵探秘(冒险中)", "第二章节:暂未解锁(0/7)", "第三章节:暂未解锁(0/16)", col::light_red,
         col::dark_grey},
        {3, 0, "第一章节:矩阵探秘(冒险中)", "第二章节:暂未解锁(3/7)", "第三章节:暂未解锁(3/16)", col::light_red,
         col::dark_grey},
        {7, 0, "第一章节:矩阵探秘(已通关)", "第二章节:管道追踪(冒险中)", "第三章节:暂未解锁(7/16)", col::light_green,
         col::light_red},
        {7, 1, "第一章节:矩阵探秘(已通关)", "第二章节:管道追踪(已通关)", "第三章节:暂未解锁(8/16)", col::light_green,
         col::light_green},
        {2, 3, "第一章节:矩阵探秘(冒险中)", "第二章节:暂未解锁(2/7)", "第三章节:暂未解锁(5/16)", col::light_red,
         col::dark_grey},
    };
    for (const Case& k : cases) {
        reset_state();
        ScriptConsole one;
        cs[1] = k.p1;
        cs[2] = k.p2;
        one.key("");
        try {
            menu(one);
        } catch (const ScriptEnd&) {}
        Screen s = one.waits().at(0);
        EXPECT_EQ(s.text(0), "新·蹦蹦怪盒子");
        EXPECT_EQ(s.text(1), "请选择想要游玩的章节:");
        EXPECT_EQ(s.text(2), k.ch1);
        EXPECT_EQ(s.colour(2, 0), k.c1);
        EXPECT_EQ(s.text(3), k.ch2);
        EXPECT_EQ(s.colour(3, 0), k.c2);
        EXPECT_EQ(s.text(4), k.ch3);
        EXPECT_EQ(s.colour(4, 0), col::dark_grey);
    }
}

TEST_F(MainMenu, HintLinesAndVersion) {
    Screen s = first_menu();
    const std::pair<const char*, int> lines[] = {
        {"成就列表:按下数字9查看", col::plain_white},
        {"按字母S进入嘟啾的良心商店!", col::dark_yellow},
        {"", 0},
        {"想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!", col::light_blue},
        {"冷知识:按下Ctrl+E即可进入控制台!", col::yellow},
        {"按数字0对游戏进度进行存档", col::light_magenta},
        {"温馨提示:存档码输错了怎么办?进入控制台进行调整!", col::light_magenta},
        {"", 0},
        {"当前版本:v1.1-pre2", col::yellow},
    };
    // Rows 0 to 4 hold the title, the prompt and the three chapter lines. The nine lines of the
    // table take rows 5 to 13, so row ends at 14, the expected height of the screen.
    int row = 5;
    for (auto [text, colour] : lines) {
        EXPECT_EQ(s.text(row), text) << row;
        // Colour 0 marks the empty lines, which have no character whose colour could be checked.
        if (colour) {
            EXPECT_EQ(s.colour(row, 0), colour) << row;
        }
        ++row;
    }
    EXPECT_EQ(s.rows(), row);  // nothing after the version line
}

TEST_F(MainMenu, NewVersionNoticeFollowsTheVersion) {
    news = 1;
    Screen s = first_menu();
    int row = s.find_row("当前版本:v1.1-pre2 最新版本:v1.1.1(请前往官网更新)");
    ASSERT_GE(row, 0);
    // The notice shares the line of the current version, so its colour is looked up at the column
    // where it begins, not at column 0.
    EXPECT_EQ(s.colour(row, s.find_col(row, "最新")), col::light_red);
    EXPECT_EQ(s.rows(), row + 1);
}

// The expected code has C for the three tens of 35 coins, b for chapter-1 progress 2, then a 1
// each for the achievement and the shop item. The odd 5 coins are not in it: a code with C loads
// as 30.
TEST_F(MainMenu, SaveKeyWritesTheCodeAndShowsIt) {
    coin = 35;
    cs[1] = 2;
    ac[0] = 1;
    shop[0] = 1;
    con.keys({"0", "0"});
    run_until_keys_end([&] { menu(con); });
    EXPECT_EQ(read_file("userdata.txt"), "Cb110");
    // The message stands under the menu, shown for a second.
    const Snapshot* sleeping = nullptr;
    // Both key frames save and sleep; the first sleep is the one kept.
    for (const Snapshot& snap : con.snapshots())
        if (std::string(snap.reason) == "sleep" && !sleeping) sleeping = &snap;
    ASSERT_NE(sleeping, nullptr);
    const Snapshot& shown = *sleeping;
    int row = shown.screen.find_row("./file/userdata.txt修改已生效:Cb110");
    ASSERT_GT(row, 10);
    EXPECT_EQ(shown.screen.colour(row, 0), col::dark_red);
    EXPECT_EQ(con.sleeps(), (std::vector<int>{1000, 1000}));  // twice the same code
}

TEST_F(MainMenu, AFailedSaveSaysSoAndKeepsTheCodeShownUntilAKey) {
    coin = 35;
    cs[1] = 2;
    std::filesystem::create_directory("userdata.txt");  // nothing can be written there
    // The first frame asks for the save, the second answers the failure message and the third
    // answers the menu that comes back, hence waits 0, 1 and 2 below.
    con.keys({"0", "", ""});
    run_until_keys_end([&] { menu(con); });
    EXPECT_TRUE(std::filesystem::is_directory("userdata.txt"));
    EXPECT_EQ(con.transcript().find("修改已生效"), std::string::npos);
    std::vector<Screen> waits = con.waits();
    ASSERT_GE(waits.size(), 3u);
    const Screen& shown = waits[1];  // the wait after the save
    int row = shown.find_row("./file/userdata.txt存档失败,请记下你的存档码:Cb000");
    ASSERT_GT(row, 10);
    EXPECT_EQ(shown.colour(row, 0), col::light_red);
    EXPECT_EQ(shown.text(row + 1), "按任意键继续");
    // Only a successful save is shown for a timed second. A failed one waits for a key, so that
    // the player has time to write the code down.
    EXPECT_TRUE(con.sleeps().empty());
    // The key goes back to the menu, which carries on as before.
    EXPECT_NE(waits[2].find_row("请选择想要游玩的章节:"), -1);
    EXPECT_EQ(waits[2].find_row("存档失败"), -1);
}

TEST_F(MainMenu, AFileThatHoldsTheCodeIsASaveThoughTheFolderWasNotSynced) {
    // The swap was done, the folder's sync failed: the file holds the new
    // code, and saying it was not saved would be false.
    struct UnsyncedDisk : ScriptConsole {
        // The file is really replaced, and only the result is changed: a real failure is passed
        // on, anything else is reported as unsynced. The check of the file's content below
        // therefore still means something.
        SaveResult save_file(const std::string& name, std::string_view bytes) override {
            return replace_file(name, bytes) == SaveResult::failed ? SaveResult::failed : SaveResult::unsynced;
        }
    } disk;
    disk.keys({"0"});
    run_until_keys_end([&] { menu(disk); });
    EXPECT_EQ(read_file("userdata.txt"), new_game_code());
    EXPECT_NE(disk.transcript().find("./file/userdata.txt修改已生效:" + new_game_code()), std::string::npos);
    EXPECT_EQ(disk.transcript().find("存档失败"), std::string::npos);
}

// Wait 1 is already the chapter menu, so the save made in the same frame neither used up the key 1
// nor stopped for a key of its own.
TEST_F(MainMenu, KeysOpenTheirScreensInOrder) {
    // '0' and '1' together: save first, then the chapter-1 menu (B back).
    con.keys({"01", "B"});
    run_until_keys_end([&] { menu(con); });
    EXPECT_TRUE(file_exists("userdata.txt"));
    EXPECT_GE(con.waits().at(1).find_row("开始冒险吧!"), 0);
    EXPECT_GE(con.waits().at(2).find_row("请选择想要游玩的章节:"), 0);
}

TEST_F(MainMenu, GOpensTheDownloadPageAndOtherKeysRedraw) {
    // The last frame is Ctrl held alone. G opens the page without leaving the menu, so each of the
    // three frames answers one drawing of it.
    con.keys({"G", "X", "^"});
    run_until_keys_end([&] { menu(con); });
    ASSERT_EQ(con.opened().size(), 1u);
    EXPECT_EQ(con.opened()[0], "https://bgz.example.org/bgz/down.html");
    EXPECT_EQ(con.wait_count(), 3);
    for (const Screen& s : con.waits()) EXPECT_EQ(s.text(1), "请选择想要游玩的章节:");
}

TEST_F(MainMenu, LetterAndDigitKeysIgnoreCtrl) {
    // Ctrl held with a key does not stop the key's own test.
    const std::pair<const char*, const char*> cases[] = {
        {"^S", "嘟啾的良心商店-童叟无欺"},
        {"^9", "成就列表(3)"},
        {"^1", "开始冒险吧!"},
    };
    for (auto [frame, row] : cases) {
        reset_state();
        ScriptConsole one;
        one.keys({frame, "B"});  // B leaves each of these screens
        try {
            menu(one);
        } catch (const ScriptEnd&) {}
        // wait_count leaves out the last wait, the one no key answers. The two frames account for
        // the menu and the opened screen, and the menu drawn after B is checked on the current
        // screen instead.
        ASSERT_EQ(one.wait_count(), 2) << frame;
        EXPECT_GE(one.waits().at(1).find_row(row), 0) << frame;
        EXPECT_GE(one.screen().find_row("请选择想要游玩的章节:"), 0) << frame;  // back, waiting
    }
}

// The typed line feeds the login and the key frame feeds the menu after it. Progress 5 is set
// first to show that the code replaces it: "Ba000" gives progress 1 and 20 coins, and the 0
// refuses the network.
TEST_F(MainMenu, GameStartsWithTheLoginAndHidesTheCursor) {
    cs[1] = 5;
    con.input("Ba000 0\n");
    con.key("");
    run_until_keys_end([&] { game(con); });
    EXPECT_FALSE(con.cursor_visible());
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(con.waits().at(0).text(2), "第一章节:矩阵探秘(冒险中)");
}

}  // namespace bgz::test
