// A small level of the tests' own, built from the shared level pieces the
// way the game's levels are, and played through the scripted console.
#include <string>
#include <vector>

#include "game/levels/level.h"

#include "screen_rows.h"
#include "support.h"

namespace bgz::test {

namespace {

constexpr int rows = 5, cols = 7;
// clang-format off
const int test_map[rows * cols] = {
    1, 1, 0, 1, 1, 1, 1,   // (0,2) is floor on the ring: the bounds stop it
    1, 0, 0, 0, 0, 0, 1,
    1, 0, 0, 1, 0, 2, 1,
    1, 1, 0, 3, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1,
};
// clang-format on
const Tiles test_tiles{
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {2, "门", col::light_blue},
    {3, "刺", col::light_red},
};
constexpr Pos test_start{1, 1};
constexpr int test_level_number = 1;

// Plays as a chapter-1 level 1 would: intro, frames, Ctrl+Z, door, spikes.
void test_level(Console& h) {
    cls(h);
    if (intro_shown(test_level_number)) {
        print("测试关卡的开场", h);
        h.write("按任意键继续游戏\n");
        pause(h);
    }
    Grid g(rows, cols, test_map);
    Pos p = test_start;
    for (;;) {
        cls(h);
        hint(h, "走到门那里");
        draw_grid(h, g, test_tiles, p);
        colorclear(h);
        pause(h);
        move_dasw(h, g, p, Bounds::inner(g));
        if (exit(h)) return;
        if (g.get(p) == 2) {
            success(h, test_level_number, "你通过了测试关卡", 10, "按任意键返回首页");
            return;
        }
        if (g.get(p) == 3) {
            failure(h, "你被刺扎到了");
            return;
        }
    }
}

// Where "我" stands on a frame: the grid starts under the hint and its
// empty line, two screen columns a cell.
Pos player_on(const Screen& s) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (s.glyph(r + 2, 2 * c) == "我") return {r, c};
    return {-1, -1};
}

}  // namespace

class LevelPieces : public GameTest {
protected:
    void SetUp() override { c[2] = 1; }  // stories are tested on their own
    // Plays the frames, then stops at the next wait; true when the level
    // returned by itself.
    static bool play(ScriptConsole& one, std::initializer_list<std::string> frames) {
        one.keys(frames);
        try {
            test_level(one);
        } catch (const ScriptEnd&) {
            return false;
        }
        return true;
    }
};

TEST_F(LevelPieces, FrameDrawing) {
    play(con, {});
    const Screen s = con.waits().at(0);
    expect_rows(s, 0,
                {{"走到门那里", col::light_magenta},
                 {""},
                 {"墙墙  墙墙墙墙", col::light_green},
                 {"墙我        墙"},
                 {"墙    墙  门墙"},
                 {"墙墙  刺    墙"}});
    EXPECT_EQ(s.glyph(3, 2), "我");
    EXPECT_EQ(s.colour(3, 2), col::plain_white);
    EXPECT_EQ(s.colour(2, 0), col::light_green);
    EXPECT_EQ(s.colour(4, 10), col::light_blue);
    EXPECT_EQ(s.colour(5, 6), col::light_red);
    EXPECT_EQ(s.rows(), 7);
    EXPECT_EQ(con.colour(), col::plain_white);
}

TEST_F(LevelPieces, MovesAndBounds) {
    struct Case {
        const char* label;
        std::vector<std::string> frames;
        Pos at;
    } cases[] = {
        {"no key", {""}, {1, 1}},
        {"D", {"D"}, {1, 2}},
        {"D and S together", {"DS"}, {2, 2}},
        {"D and A together: there and back", {"DA"}, {1, 1}},
        {"A into the wall", {"A"}, {1, 1}},
        {"W out of bounds onto ring floor", {"D", "W"}, {1, 2}},
        {"D blocked, A still moves", {"S", "D", "DA"}, {2, 1}},
        {"D blocked, S still moves", {"S", "D", "DS"}, {3, 2}},
        {"all four", {"DASW"}, {1, 1}},
        {"W and S: S first, then back", {"D", "WS"}, {1, 2}},
        {"Ctrl+D moves like D", {"^D"}, {1, 2}},
    };
    for (const Case& k : cases) {
        reset_state();
        c[2] = 1;
        ScriptConsole one;
        for (const std::string& f : k.frames) one.key(f);
        bool returned = false;
        try {
            test_level(one);
            returned = true;
        } catch (const ScriptEnd&) {}
        ASSERT_FALSE(returned) << k.label;
        EXPECT_EQ(player_on(one.waits().back()), k.at) << k.label;
    }
}

TEST_F(LevelPieces, CtrlZLeavesAfterTheMoves) {
    // Ctrl+Z held with the keys that reach the door: the moves are made,
    // then the level is left before the door is checked.
    EXPECT_TRUE(play(con, {"D", "D", "D", "^ZDS"}));
    EXPECT_EQ(player_on(con.waits().back()), (Pos{1, 4}));
    EXPECT_EQ(con.transcript().find("你通过了测试关卡"), std::string::npos);
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
    EXPECT_EQ(con.wait_count(), 4);
}

TEST_F(LevelPieces, FirstPassWritesTheCodeAndASecondPassNothing) {
    coin = 5;
    EXPECT_TRUE(play(con, {"D", "D", "D", "DS", ""}));
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 15);
    EXPECT_EQ(read_file("userdata.txt"), out(15, 1, 0, ac, shop));
    EXPECT_EQ(read_file("userdata.txt"), "Aa000");
    const Screen end = con.waits().back();
    expect_rows(end, 0,
                {{"你通过了测试关卡", col::light_magenta},
                 {""},
                 {"恭喜获得:[金币]x10", col::dark_yellow},
                 {""},
                 {"按任意键返回首页"}});

    std::filesystem::remove("userdata.txt");
    ScriptConsole again;
    EXPECT_TRUE(play(again, {"D", "D", "D", "DS", ""}));
    EXPECT_EQ(coin, 15);
    EXPECT_EQ(cs[1], 1);
    EXPECT_FALSE(file_exists("userdata.txt"));
    EXPECT_EQ(again.transcript().find("恭喜获得"), std::string::npos);
    EXPECT_EQ(again.waits().back().text(2), "按任意键返回首页");
}

TEST_F(LevelPieces, FirstPassCodeCarriesChapter2AsZero) {
    cs[2] = 3;
    EXPECT_TRUE(play(con, {"D", "D", "D", "DS", ""}));
    EXPECT_EQ(read_file("userdata.txt"), "Aa000");
}

TEST_F(LevelPieces, FailureChangesNothing) {
    coin = 20;
    EXPECT_TRUE(play(con, {"D", "S", "S", "D", ""}));
    const Screen end = con.waits().back();
    expect_rows(end, 0, {{"你被刺扎到了", col::light_magenta}, {""}, {"按任意键返回首页", col::plain_white}});
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(cs[1], 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(LevelPieces, IntroStoryOnlyOnTheNextLevelWithStoriesShown) {
    struct Case {
        int progress, hidden;
        bool told;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {3, 0, false}};
    for (const Case& k : cases) {
        reset_state();
        cs[1] = k.progress;
        c[2] = k.hidden;
        ScriptConsole one;
        one.key("");  // the prompt, or the first frame
        try {
            test_level(one);
        } catch (const ScriptEnd&) {}
        const Screen first = one.waits().at(0);
        EXPECT_EQ(first.text(0) == "测试关卡的开场", k.told) << k.progress << k.hidden;
        if (k.told) {
            EXPECT_EQ(first.text(1), "按任意键继续游戏");
            EXPECT_EQ(one.waits().at(1).text(0), "走到门那里");
        }
    }
}

}  // namespace bgz::test
