// Level 2 played from the main menu: the three rules, the phantom and
// hollow walls, /tp and /kill, and the five endings.
#include <filesystem>
#include <iterator>

#include "level_walk.h"

namespace bgz::test {

namespace {

const std::string top = "墙樯墙墙墙墙墙墙墙墙墙墙";  // the map's top row

const std::string down = "SSSSSSSS.";  // (1,1) down column 1 to (9,1), and the arrival story's key

const Story intro{"你的头上出现了一个提示:千万别手欠!", "好在你积攒了足够的经验,继续努力吧!", 3};
const Story bump{"因为第一次的成功,你得意极了,以为自己学会了穿墙术", "你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫",
                 2};
const Story phantom{"你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到", "你在地图的另一个地方出现......", 3};
const Story paint{"你自以为发现了一面假墙,你十分兴奋,一头撞了上去", "发现这面墙上只是涂了一层荧光涂料......", 3};
const Story teleport{"因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了", "但新的规则却给了你1000点暴击......", 3};
const Story refused{"你试图开指令过关,没想到作者开了防作弊系统", "作者:哈哈,没想到吧!", 3};
const Story hollow{"你发现了有几堵墙的颜色不正常!", "你成功了,你来到了地图的另一个地方......", 3};
const Story kill{"你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了", "但新的规则却给了你1000点暴击......", 3};
const Story spring{"你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜,", "过关失败", 3};
const Story spike{"你试图打破规则向左走,你认为规则很菜,", "过关失败", 4};
const Story door_bounce{"作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好", "过关失败", 3};
const Story door_win{"作为一个细心的小盆友,你发现规则的颜色不对!", "已解锁第三关:我的密码!", 5};
const Story hole_win{"你发现墙上有一个洞,你钻了过去,眼前豁然开朗", "已解锁第三关:我的密码!", 2};

const std::string rule1 = "任务1:不要向左走!";
const std::string rule2 = "任务2:不要向右走!(提示:和MC指令有关)";
const std::string rule3 = "任务3:不要进门!";
const std::string coins = "恭喜获得:[金币]x10";
const std::string door_prompt = "通关成功,按任意键回到首页";

const std::vector<std::string> prompt{"", "按任意键继续游戏"};
const std::vector<std::string> home{"", "按任意键回到首页"};

}  // namespace

class Level2 : public LevelWalk {
protected:
    Level2() { cs[1] = 1; }  // level 1 passed: level 2 is the next one

    Pos at(const Screen& s) const { return player(s, top, 12); }

    // The first frame showing the third rule.
    Screen stage3() const {
        for (const Screen& s : frames(top))
            if (s.text(0) == rule3) return s;
        ADD_FAILURE() << "no frame in stage 3";
        return {};
    }

    // The hard door ending waits for its own prompt and again after the
    // reward; the hole ending waits once, after the reward, with no prompt.
    void expect_won(const Story& story, bool first) {
        const bool door = story.first == door_win.first;
        std::vector<std::string> award;
        if (first) award = {"", coins};
        std::vector<std::vector<std::string>> under;
        if (door) {
            under.push_back({"", door_prompt});
            under.push_back({"", door_prompt});
            under.back().insert(under.back().end(), award.begin(), award.end());
        } else {
            under.push_back(award);
        }
        std::vector<Screen> end = ending(top);
        ASSERT_EQ(end.size(), under.size());
        for (size_t i = 0; i < end.size(); ++i) EXPECT_TRUE(shows(end[i], story, under[i])) << end[i].text();
        EXPECT_TRUE(on_main_menu());
        EXPECT_EQ(cs[1], 2);
        EXPECT_EQ(coin, 10);
    }
};

// ---- winning on every difficulty, first pass and a second one

class Level2Win : public Level2, public ::testing::WithParamInterface<Walk> {};

TEST_P(Level2Win, FirstPassSavesSecondPassDoesNot) {
    const Walk& w = GetParam();
    const bool hard = w.difficulty == 3;
    c[1] = w.difficulty;
    const std::string keys = w.path + (hard ? ".." : ".");
    play('5', "." + keys);

    EXPECT_TRUE(shows(con.waits().at(2), intro, prompt)) << con.waits().at(2).text();
    // Stage 3 next to the door; on hard the rule turns dark red and the
    // look-alike beside the door is a real wall.
    Screen s = stage3();
    EXPECT_EQ(at(s), Pos({9, 10}));
    EXPECT_EQ(s.colour(0, 0), hard ? col::dark_red : col::light_magenta);
    EXPECT_EQ(glyph(s, top, {9, 11}), hard ? "墙" : "樯");
    EXPECT_EQ(colour(s, top, {9, 11}), col::light_green);
    expect_won(w.story, true);
    EXPECT_EQ(read_file("userdata.txt"), out(10, 2, 0, ac, shop));

    std::filesystem::remove("userdata.txt");
    play('5', keys);
    expect_won(w.story, false);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level2Win,
                         ::testing::Values(
                             // Through the phantom wall above the start, /tp, out by the hole.
                             Walk{"Easy", 1, "W.T.D", hole_win},
                             // Down through the hollow walls, /tp, out by the hole.
                             Walk{"Normal", 2, down + "T.D", hole_win},
                             // Down, /kill, D beside the door does nothing, then into the door.
                             Walk{"Hard", 3, down + "KILL.DS", door_win}),
                         walk_name);

// ---- the failure endings

class Level2Lose : public Level2, public ::testing::WithParamInterface<Walk> {};

TEST_P(Level2Lose, NothingIsWon) {
    const Walk& l = GetParam();
    c[1] = l.difficulty;
    c[2] = 1;
    play('5', l.path + ".");

    EXPECT_GE(con.waits().at(2).find_row(top), 0);  // stories hidden: no intro
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], l.story, home)) << end[0].text();
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level2Lose,
                         ::testing::Values(
                             // A in stage 1, even against the wall left of the start.
                             Walk{"SpikeAtTheStart", 2, "A", spike}, Walk{"SpikeInTheCorridor", 1, "DDDA", spike},
                             // D in stage 2.
                             Walk{"SpringEasy", 1, "W.D", spring}, Walk{"SpringNormal", 2, down + "D", spring},
                             Walk{"SpringHard", 3, down + "D", spring},
                             // The door on easy and normal.
                             Walk{"DoorEasy", 1, "W.T.S", door_bounce},
                             Walk{"DoorNormal", 2, down + "T.S", door_bounce},
                             // An ending leaves the frame at once: no bump story after the
                             // spring, and the door is tested before W could step back.
                             Walk{"SpringBeforeBump", 2, down + "[DA]", spring},
                             Walk{"DoorBeforeW", 2, down + "T.[SW]", door_bounce}),
                         walk_name);

// ---- column 1: hollow walls, the phantom passage, the painted wall

class Level2HollowWalls : public Level2, public ::testing::WithParamInterface<int> {};

TEST_P(Level2HollowWalls, DrawnDarkGreenAndWalkableExceptOnEasy) {
    const int d = GetParam();
    c[1] = d;
    c[2] = 1;
    play('5', "S^Z");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 2u);
    for (Pos cell : {Pos{2, 1}, Pos{6, 1}}) {
        EXPECT_EQ(glyph(f[0], top, cell), "墙");
        EXPECT_EQ(colour(f[0], top, cell), d == 1 ? col::light_green : col::dark_green);
    }
    // The door in light blue, the look-alike above the start in the wall colour.
    EXPECT_EQ(glyph(f[0], top, {10, 10}), "门");
    EXPECT_EQ(colour(f[0], top, {10, 10}), col::light_blue);
    EXPECT_EQ(glyph(f[0], top, {0, 1}), "樯");
    EXPECT_EQ(colour(f[0], top, {0, 1}), col::light_green);
    EXPECT_EQ(f[0].text(0), rule1);
    EXPECT_EQ(at(f[1]), d == 1 ? Pos({1, 1}) : Pos({2, 1}));
    EXPECT_TRUE(on_main_menu());
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Level2HollowWalls, ::testing::Values(1, 2, 3));

class Level2PaintedWall : public Level2, public ::testing::WithParamInterface<int> {};

TEST_P(Level2PaintedWall, WAtTheStartOnlyHurts) {
    c[1] = GetParam();
    c[2] = 1;
    play('5', "W.^Z");
    EXPECT_EQ(count_waits(paint, prompt), 1);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(at(f[1]), Pos({1, 1}));
    EXPECT_EQ(f[1].text(0), rule1);
}

INSTANTIATE_TEST_SUITE_P(NormalAndHard, Level2PaintedWall, ::testing::Values(2, 3));

TEST_F(Level2, EasyPhantomPassageClosesTheWayUp) {
    c[1] = 1;
    c[2] = 1;
    // Phantom passage, W (blocked), /tp, all the way left, W (blocked),
    // back right and out by the hole.
    play('5', "W.WT.AAAAAAAAAWDDDDDDDDDD.");
    EXPECT_EQ(count_waits(phantom, prompt), 1);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 23u);
    EXPECT_EQ(at(f[1]), Pos({9, 1}));
    EXPECT_EQ(f[1].text(0), rule2);
    EXPECT_EQ(glyph(f[1], top, {8, 1}), "墙");
    EXPECT_EQ(colour(f[1], top, {8, 1}), col::light_green);
    EXPECT_EQ(at(f[2]), Pos({9, 1}));
    EXPECT_EQ(at(f[3]), Pos({9, 10}));
    EXPECT_EQ(f[3].text(0), rule3);
    EXPECT_EQ(at(f[12]), Pos({9, 1}));
    EXPECT_EQ(at(f[13]), Pos({9, 1}));
    expect_won(hole_win, true);
}

// W and T together at the start, T still held when the phantom story's key
// is pressed: the phantom passage opens stage 2, and the teleport of the
// same frame takes the player on to the door.
TEST_F(Level2, EasyPhantomAndTeleportInOneFrame) {
    c[1] = 1;
    c[2] = 1;
    play('5', "[WT]T.D.");
    EXPECT_EQ(count_waits(phantom, prompt), 1);
    EXPECT_EQ(count_waits(teleport, prompt), 1);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].text(0), rule3);
    EXPECT_EQ(at(f[1]), Pos({9, 10}));
    expect_won(hole_win, true);
}

// Ctrl+Z is tested after W and before T: W with Ctrl+Z at the start still
// opens the phantom passage (its story skipped), and T with Ctrl+Z in stage
// 2 leaves without the teleport.
TEST_F(Level2, CtrlZAfterWBeforeT) {
    c[1] = 1;
    c[2] = 1;
    play('5', "[W^Z].[T^Z]");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].text(0), rule2);
    EXPECT_EQ(at(f[1]), Pos({9, 1}));
    EXPECT_EQ(con.transcript().find(teleport.first), std::string::npos);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 1);
    EXPECT_EQ(coin, 0);
}

// ---- stage 2: no move sideways or down

TEST_F(Level2, StageTwoBumpsSpringsAndNeverMovesDown) {
    c[2] = 1;
    // Arrival, A (bump), S over the wall (bump), up, S over floor, up
    // through the hollow wall, S over floor, D.
    play('5', down + "A.S.WSWWWSD.");
    EXPECT_EQ(count_waits(hollow, prompt), 1);
    EXPECT_EQ(count_waits(bump, prompt), 2);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 17u);
    EXPECT_EQ(f[7].text(0), rule1);
    EXPECT_EQ(f[8].text(0), rule2);
    const Pos seen[] = {{9, 1}, {9, 1}, {9, 1}, {8, 1}, {8, 1}, {7, 1}, {6, 1}, {5, 1}, {5, 1}};
    for (size_t i = 0; i < std::size(seen); ++i) EXPECT_EQ(at(f[8 + i]), seen[i]) << 8 + i;
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], spring, home)) << end[0].text();
    EXPECT_EQ(cs[1], 1);
}

TEST_F(Level2, HardRefusesTheTeleportEveryTime) {
    c[1] = 3;
    c[2] = 1;
    play('5', down + "T.T.D.");
    EXPECT_EQ(count_waits(refused, prompt), 2);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f.back().text(0), rule2);
    EXPECT_EQ(at(f.back()), Pos({9, 1}));
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_TRUE(shows(end[0], spring, home)) << end[0].text();
}

// ---- /kill: K, I, L, L in stage 2 on hard

struct Kill {
    const char* name;
    int difficulty;
    std::string before;  // keys in stage 1, at the start
    std::string keys;  // keys in stage 2, at (9,1)
    bool fires;
};

class Level2Kill : public Level2, public ::testing::WithParamInterface<Kill> {};

TEST_P(Level2Kill, CountsEachKeyOnce) {
    const Kill& k = GetParam();
    c[1] = k.difficulty;
    c[2] = 1;
    play('5', k.before + down + k.keys + (k.fires ? ".S.." : "^Z"));
    EXPECT_EQ(count_waits(kill, prompt), k.fires ? 1 : 0);
    if (k.fires) {
        EXPECT_EQ(at(stage3()), Pos({9, 10}));
        expect_won(door_win, true);
    } else {
        std::vector<Screen> f = frames(top);
        EXPECT_EQ(f.back().text(0), rule2);
        EXPECT_EQ(at(f.back()), Pos({9, 1}));
        EXPECT_TRUE(on_main_menu());
        EXPECT_EQ(cs[1], 1);
        EXPECT_EQ(coin, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counters, Level2Kill,
    ::testing::Values(Kill{"InOrder", 3, "", "KILL", true}, Kill{"OtherKeysBetween", 3, "", "L.XI[KQ]L", true},
                      Kill{"ThreeTogether", 3, "", "[KIL]L", true},
                      Kill{"StageOneKeysDoNotCount", 3, "KILL", "KILL", true}, Kill{"SecondK", 3, "", "KKILL", false},
                      Kill{"SecondI", 3, "", "KIILL", false}, Kill{"ThirdL", 3, "", "LLLKI", false},
                      Kill{"IgnoredOnNormal", 2, "", "KILL", false}),
    param_name<Kill>);

// ---- a command from higher up keeps the row

struct Landing {
    const char* name;
    int difficulty;
    std::string up;  // W keys in stage 2, up column 1
    std::string command;  // /tp or /kill with its story's key
    Pos lands;  // on a wall cell of column 10
    std::string rest;  // off the wall and out
    Story story;
};

class Level2Landing : public Level2, public ::testing::WithParamInterface<Landing> {};

TEST_P(Level2Landing, OnAWallCellAndStepsOff) {
    const Landing& l = GetParam();
    c[1] = l.difficulty;
    c[2] = 1;
    play('5', down + l.up + l.command + l.rest + (l.story.first == door_win.first ? ".." : "."));
    std::vector<Screen> f = frames(top);
    size_t i = 0;
    while (i < f.size() && f[i].text(0) != rule3) ++i;
    ASSERT_LT(i + 1, f.size());
    EXPECT_EQ(at(f[i]), l.lands);
    EXPECT_NE(at(f[i + 1]), l.lands);
    EXPECT_EQ(glyph(f[i + 1], top, l.lands), "墙");
    EXPECT_EQ(colour(f[i + 1], top, l.lands), col::light_green);
    expect_won(l.story, true);
}

INSTANTIATE_TEST_SUITE_P(Commands, Level2Landing,
                         ::testing::Values(
                             // /tp from row 4, then down to row 7, left, down column 1, right to the hole.
                             Landing{
                                 "TeleportFromRow4", 2, "WWWWW", "T.", {4, 10}, "SSSAAAAAAAAASSDDDDDDDDDD", hole_win},
                             // /kill from row 8, then down beside the door and into it.
                             Landing{"KillFromRow8", 3, "W", "KILL.", {8, 10}, "SS", door_win}),
                         param_name<Landing>);

}  // namespace bgz::test
