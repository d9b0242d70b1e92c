// Level 1 played from the main menu: the door, the fleeing key, the throw
// back to (7,5) and the three endings.
#include <filesystem>

#include "level_walk.h"

namespace bgz::test {

namespace {

const std::string top = "墙墙墙墙墙墙墙墙墙墙";  // the map's top row

// Paths between the cells that matter, one key per frame.
const std::string to_door = "SSSDDDDDSDDSSAAASAAAA";  // (1,1) to the door (8,1)
const std::string door_to_key1 = "DDDDWDDDWWWWWW";  // (8,1) to (1,8)
const std::string back_to_key1 = "DDDWWWWWW";  // (7,5) to (1,8), through (7,6)
const std::string key1_to_key2 = "SSSSSSAAAWAAAA";  // (1,8) to (6,1)
const std::string key2_to_door = "DDDDSSAAAA";  // (6,1) to the door
const std::string key2_to_key3 = "DDDDSDDDWWWWWWAAAAAA";  // (6,1) to (1,2)
const std::string key3_to_door = "A" + to_door;  // (1,2) to the door

const Story intro{"你重重摔落在地上,你环顾四周,发现自己身处在一个黑暗且潮湿的通道中",
                  "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密......", 4};
const Story win_easy{"你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向",
                     "恭喜解锁第二关:千万别手欠!", 4};
const Story win_kick{"你生气极了,觉得自己被门戏弄了,你一脚向门踹去", "恭喜解锁第二关:千万别手欠!", 5};
const Story lose_loose_key{"你没有带来钥匙,门十分生气,", "通关失败", 3};
const Story lose_caught_key{"你带着制服了的钥匙来到门前,门却生气地把你秒杀了", "通关失败", 3};

const std::string prompt = "按任意键继续游戏";
const std::string coins = "恭喜获得:[金币]x10";

}  // namespace

class Level1 : public LevelWalk {
protected:
    Pos at(const Screen& s) const { return player(s, top, 10); }
};

// ---- winning on every difficulty, first pass and a second one

class Level1Win : public Level1, public ::testing::WithParamInterface<Walk> {};

TEST_P(Level1Win, FirstPassSavesSecondPassDoesNot) {
    const Walk& run = GetParam();
    c[1] = run.difficulty;
    play('4', "." + run.path + ".");

    EXPECT_TRUE(shows(con.waits().at(2), intro, {"", prompt})) << con.waits().at(2).text();
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], run.story, {"", coins})) << end[0].text();
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(read_file("userdata.txt"), out(10, 1, 0, ac, shop));

    // Passed before: no intro, no coins, no save, but still a key to wait for.
    std::filesystem::remove("userdata.txt");
    play('4', run.path + ".");
    end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], run.story)) << end[0].text();
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 10);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level1Win,
                         ::testing::Values(
                             // Easy: let the key flee twice and go to the door without it.
                             Walk{"Easy", 1, to_door + door_to_key1 + key1_to_key2 + key2_to_door, win_easy},
                             // Normal and hard: thrown back to (7,5), then straight down and left.
                             Walk{"Normal", 2, to_door + "SAAAA", win_kick},
                             Walk{"Hard", 3, to_door + "SAAAA", win_kick}),
                         walk_name);

// ---- the failure endings

class Level1Lose : public Level1, public ::testing::WithParamInterface<Walk> {};

TEST_P(Level1Lose, NothingIsWonAndTheNextAttemptTellsTheIntroAgain) {
    const Walk& run = GetParam();
    c[1] = run.difficulty;
    play('4', "." + run.path + ".");

    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], run.story, {"", "按任意键返回首页"})) << end[0].text();
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));

    play('4', ".^Z");
    EXPECT_EQ(count_waits(intro, {"", prompt}), 2);
    EXPECT_TRUE(on_main_menu());
}

INSTANTIATE_TEST_SUITE_P(
    Walkthroughs, Level1Lose,
    ::testing::Values(
        // Leaving (7,5) by (7,6) or (6,5) spoils the way back; the loose key
        // at the door is then the end.
        Walk{"NormalKeyLoose", 2, to_door + back_to_key1 + key1_to_key2 + key2_to_door, lose_loose_key},
        Walk{"HardKeyLoose", 3, to_door + "WS" + back_to_key1 + key1_to_key2 + key2_to_door, lose_loose_key},
        // Catching the key is wrong on every difficulty.
        Walk{"EasyKeyCaught", 1, to_door + door_to_key1 + key1_to_key2 + key2_to_key3 + key3_to_door, lose_caught_key},
        Walk{"NormalKeyCaught", 2, to_door + back_to_key1 + key1_to_key2 + key2_to_key3 + key3_to_door,
             lose_caught_key},
        Walk{"HardKeyCaught", 3, to_door + back_to_key1 + key1_to_key2 + key2_to_key3 + key3_to_door, lose_caught_key}),
    walk_name);

// ---- the key's run, step by step

TEST_F(Level1, EasyKeyFleesTwiceAndTheHintFollows) {
    c[1] = 1;
    c[2] = 1;
    const std::string path = to_door + "DA" + door_to_key1 + key1_to_key2 + key2_to_key3 + "A";
    play('4', path + "^Z");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), path.size() + 1);

    struct Step {
        size_t frame;
        Pos player;
        const char* hint;
        Pos key;  // {-1, -1}: no key on the map
    } steps[] = {
        {0, {1, 1}, "尝试着使用W,A,S,D控制角色进入大门吧!", {-1, -1}},
        // On easy the player stays on the door; the key appears at (1,8).
        {to_door.size(), {8, 1}, "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!", {1, 8}},
        // Stepping off and on again changes nothing.
        {to_door.size() + 2, {8, 1}, "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!", {1, 8}},
        {to_door.size() + 2 + door_to_key1.size(), {1, 8}, "钥匙:我先溜了,再见~~~", {6, 1}},
        {path.size() - 1 - key2_to_key3.size(), {6, 1}, "钥匙:还想抓住我?没门!!!!!", {1, 2}},
        {path.size() - 1, {1, 2}, "你把钥匙成功制服了,快去开门吧!", {-1, -1}},
        {path.size(), {1, 1}, "你把钥匙成功制服了,快去开门吧!", {-1, -1}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.frame);
        const Screen& s = f.at(st.frame);
        EXPECT_EQ(s.text(0), st.hint);
        EXPECT_EQ(s.colour(0, 0), col::light_magenta);
        EXPECT_EQ(at(s), st.player);
        int keys = 0;
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 10; ++k)
                if (glyph(s, top, {r, k}) == "钥") {
                    ++keys;
                    EXPECT_EQ(Pos({r, k}), st.key);
                    EXPECT_EQ(colour(s, top, {r, k}), col::yellow);
                }
        EXPECT_EQ(keys, st.key.row < 0 ? 0 : 1);
    }
    // The door in light blue, the walls in light green.
    EXPECT_EQ(glyph(f[0], top, {8, 1}), "门");
    EXPECT_EQ(colour(f[0], top, {8, 1}), col::light_blue);
    EXPECT_EQ(colour(f[0], top, {0, 0}), col::light_green);
    EXPECT_EQ(colour(f[0], top, {5, 1}), col::light_green);
    // The caught key's hint takes two lines, then the empty line and the map.
    const Screen& caught = f.back();
    EXPECT_EQ(caught.text(1), "钥匙:嘤嘤嘤,为我花生~");
    EXPECT_EQ(caught.text(2), "");
    EXPECT_EQ(caught.find_row(top), 3);
    EXPECT_EQ(glyph(caught, top, {1, 2}), " ");  // the caught key is gone

    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

// ---- the throw back to (7,5) on normal

TEST_F(Level1, SAndATogetherAtTheReturnCellMoveDownThenLeft) {
    c[2] = 1;
    play('4', to_door + "[SA][SA]AAA.");
    std::vector<Screen> f = frames(top);
    const size_t n = to_door.size();
    ASSERT_EQ(f.size(), n + 5);
    EXPECT_EQ(at(f[n]), Pos({7, 5}));
    EXPECT_EQ(glyph(f[n], top, {8, 1}), "门");
    EXPECT_EQ(glyph(f[n], top, {1, 8}), "钥");
    EXPECT_EQ(at(f[n + 1]), Pos({8, 5}));  // A blocked by the wall at (7,4), then S
    EXPECT_EQ(at(f[n + 2]), Pos({8, 4}));  // A, then S blocked by the bounds
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], win_kick, {"", coins})) << end[0].text();
    EXPECT_EQ(cs[1], 1);
}

// Ctrl+Z held with the step onto the door: the level is left before the
// door is tested, and nothing is won.
TEST_F(Level1, CtrlZWithTheWinningStepLeaves) {
    c[2] = 1;
    play('4', to_door + "SAAA[A^Z]");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), to_door.size() + 5);
    EXPECT_EQ(at(f.back()), Pos({8, 2}));
    EXPECT_EQ(con.transcript().find(win_kick.first), std::string::npos);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

class Level1Spoilt : public Level1, public ::testing::WithParamInterface<const char*> {};

// One step into row 6 or column 6 from (7,5): the door then does nothing.
TEST_P(Level1Spoilt, WalkingBackToTheDoorDoesNothing) {
    c[2] = 1;
    const std::string path = to_door + GetParam() + "SAAAA";
    play('4', path + "^Z");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), path.size() + 1);
    EXPECT_EQ(at(f.back()), Pos({8, 1}));
    EXPECT_EQ(f.back().text(0), "你没有钥匙打不开门,钥匙就在地图的某个角落,加油!");
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Steps, Level1Spoilt, ::testing::Values("WS", "DA"));

}  // namespace bgz::test
