// Level 5 played from the main menu: the fog, the flashlight, the key, the
// monster that wakes in column 10 and the energy gun.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "level_walk.h"

namespace bgz::test {

namespace {

constexpr int rows = 10, cols = 30;

// Routes from the start, one key per frame, found with the level's rules.
// The quiet one takes the flashlight at (8,1), the key at (1,10)
// and walks to the door without ever waking the monster.
const std::string quiet = "SSSSSSSWWDDWWDWDDDWWDDDAAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW";
const std::string quiet_to_key = quiet.substr(0, 23);  // ends on the key (1,10)
// The chased one wakes the monster at (5,10) (13 keys), leads it along
// row 2 until it has broken the wall (2,28) under the door, steps onto it
// there (it jumps back to (2,26)) and goes up through the door.
const std::string wake = "DDDDDDSSDSDDS";  // to (5,10); the monster wakes
const std::string chased = wake + "DSDSDWDDDDDDDWWDWDDDDSDDSDDWDW";

const char* const intro =
    "你来到了一个黑暗的空间,你根本看不清前面有什么东西, 回去的路也被阻断了,"
    "你只能在黑暗中继续探索 你只能看到以自己为中心一定范围内的路况 你只能尽可能快地离开了...";
const char* const win =
    "在你的不懈努力下,终于找到了这个矩阵的出口 你赶紧推开大门,耀眼的阳光瞬间穿透了整个矩阵 "
    "你赶紧大步迈了出去...";
const char* const boom =
    "你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞 "
    "恭喜该名二周目玩家获得成就:['钞'能力的力量!] 已对玩家发送金币奖励";
const std::string coins = "恭喜获得:[金币]x10";
const std::string chase_hint = "你发现了一只怪物,怪物也发现了你...";
const std::string light_hint = "你拾取了道具:手电筒x1,你可以看到更大范围内的物品了...";
const std::string key_hint = "你拾取了道具:钥匙x1";
const std::string gun_hint = "看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!";

// A map frame ends with the ten rows of the grid; row 9 always starts with
// a wall or fog.
bool is_map(const Screen& s) {
    if (s.rows() < rows) return false;
    std::string g = s.glyph(s.rows() - 1, 0);
    return g == "墙" || g == "?";
}
int top(const Screen& s) { return s.rows() - rows; }
Cell cell(const Screen& s, Pos p) { return s.cell(top(s) + p.row, 2 * p.col); }

Pos find(const Screen& s, const std::string& glyph) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (cell(s, {r, c}).glyph == glyph) return {r, c};
    return {-1, -1};
}

}  // namespace

class Level5 : public LevelWalk {
protected:
    // The map frames of the waits from index `from` on.
    std::vector<Screen> maps(size_t from = 0) const {
        std::vector<Screen> out;
        std::vector<Screen> w = con.waits();
        for (size_t i = from; i < w.size(); ++i)
            if (is_map(w[i])) out.push_back(w[i]);
        if (out.empty()) throw std::runtime_error("no map frame");
        return out;
    }
    // Level 5 is open (cs[1] = 4) and the stories are off.
    static void open_level(int difficulty) {
        reset_state();
        c[1] = difficulty;
        c[2] = 1;
        cs[1] = 4;
    }
    // The level's last screen: the wait before the main menu's.
    Screen last() const {
        std::vector<Screen> w = con.waits();
        return w.at(w.size() - 2);
    }
};

// ---- passing on every difficulty

namespace {
struct Pass {
    const char* name;
    int difficulty;
    std::string path;
    bool chased;  // the monster was on the player's heels at the door
};
void PrintTo(const Pass& k, std::ostream* os) { *os << k.name; }
}  // namespace

class Level5Pass : public Level5, public ::testing::WithParamInterface<Pass> {};

TEST_P(Level5Pass, FirstPassSavesSecondPassDoesNot) {
    const Pass& run = GetParam();
    c[1] = run.difficulty;
    cs[1] = 4;
    play('8', "." + run.path + ".");

    EXPECT_EQ(con.waits().at(2).text(), typed(intro) + "\n\n按任意键继续游戏");
    Screen door_frame = maps().back();
    EXPECT_EQ(find(door_frame, "门"), (Pos{1, 28}));
    EXPECT_EQ(last().text(), typed(win) + "\n\n" + coins);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 5);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(ac[0], 0);
    EXPECT_EQ(ac[1], run.chased ? 1 : 0);  // "极限拉扯I"
    EXPECT_EQ(ac[2], 0);
    EXPECT_EQ(read_file("userdata.txt"), run.chased ? "Ae200" : "Ae000");

    // Passed before: no intro, no coins, no save; the chase still earns the
    // achievement.
    std::filesystem::remove("userdata.txt");
    ac[1] = 0;
    size_t from = con.waits().size();
    play('8', run.path + ".");
    EXPECT_TRUE(is_map(con.waits().at(from + 2)));
    EXPECT_EQ(last().text(), typed(win));
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 5);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(ac[1], run.chased ? 1 : 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level5Pass,
                         ::testing::Values(Pass{"EasyQuiet", 1, quiet, false}, Pass{"NormalQuiet", 2, quiet, false},
                                           Pass{"EasyChased", 1, chased, true}, Pass{"NormalChased", 2, chased, true},
                                           // The only way on hard: the key opens nothing.
                                           Pass{"HardChased", 3, chased, true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---- the fog

namespace {
struct View {
    const char* name;
    int difficulty;
    std::string path;
    Pos player;
    int radius;
    const char* hint;  // first line above the map, or nullptr
};
void PrintTo(const View& k, std::ostream* os) { *os << k.name; }
}  // namespace

class Level5Fog : public Level5, public ::testing::WithParamInterface<View> {};

TEST_P(Level5Fog, SquareAroundThePlayerClippedAtTheEdge) {
    const View& v = GetParam();
    open_level(v.difficulty);
    play('8', v.path + "^Z");
    Screen s = maps().back();

    ASSERT_EQ(find(s, "我"), v.player);
    EXPECT_EQ(cell(s, v.player).colour, col::plain_white);
    if (v.hint)
        EXPECT_EQ(s.text(0), v.hint);
    else
        EXPECT_EQ(top(s), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            bool visible = std::abs(r - v.player.row) <= v.radius && std::abs(c - v.player.col) <= v.radius;
            Cell k = cell(s, {r, c});
            EXPECT_EQ(k.glyph == "?", !visible) << r << "," << c;
            if (!visible) {
                EXPECT_EQ(k.colour, col::dark_grey);
                EXPECT_EQ(s.glyph(top(s) + r, 2 * c + 1), "?");
            }
        }
    EXPECT_TRUE(on_main_menu());  // Ctrl+Z left at once
}

INSTANTIATE_TEST_SUITE_P(
    Views, Level5Fog,
    ::testing::Values(View{"StartThreeByThree", 2, "", {1, 1}, 1, nullptr},
                      View{"OnTheFalseWall", 2, "SSSSSS", {7, 1}, 1, nullptr},
                      View{"FlashlightClipped", 2, "SSSSSSS", {8, 1}, 3, light_hint.c_str()},
                      View{"FlashlightSevenBySeven", 2, "SSSSSSSWWDDWWD", {4, 4}, 3, light_hint.c_str()},
                      View{"KeyKeepsThree", 1, quiet_to_key, {1, 10}, 3, key_hint.c_str()},
                      View{"HardNoFlashlight", 3, "SSSSSSS", {8, 1}, 1, nullptr},
                      View{"ChaseElevenClipped", 2, wake, {5, 10}, 5, chase_hint.c_str()},
                      View{"HardKeyWakesTheMonster", 3, wake, {5, 10}, 5, chase_hint.c_str()}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Level5, TilesAndHintLines) {
    open_level(1);
    play('8', quiet.substr(0, 22) + "^Z");  // to (1,9), beside the key
    std::vector<Screen> m = maps();
    // Before the false wall: it is drawn like the wall beside it.
    Screen above = m.at(5);
    ASSERT_EQ(find(above, "我"), (Pos{6, 1}));
    EXPECT_EQ(cell(above, {7, 1}).glyph, "墙");
    EXPECT_EQ(cell(above, {7, 1}).colour, col::light_green);
    EXPECT_EQ(cell(above, {7, 2}).colour, col::light_green);
    // The flashlight, seen from the false wall.
    Screen on_wall = m.at(6);
    EXPECT_EQ(cell(on_wall, {8, 1}).glyph, "电");
    EXPECT_EQ(cell(on_wall, {8, 1}).colour, col::light_red);
    // Taking the flashlight lays the key at (1,10); beside it, the key hint.
    Screen beside_key = m.back();
    ASSERT_EQ(find(beside_key, "我"), (Pos{1, 9}));
    EXPECT_EQ(cell(beside_key, {1, 10}).glyph, "钥");
    EXPECT_EQ(cell(beside_key, {1, 10}).colour, col::dark_yellow);
    EXPECT_EQ(cell(beside_key, {1, 11}).glyph, "墙");
    EXPECT_EQ(cell(m.at(7), {8, 1}).glyph, "我");
    EXPECT_EQ(m.at(7).text(0), light_hint);
    EXPECT_EQ(m.at(7).colour(0, 0), col::light_magenta);
}

TEST_F(Level5, KeyOpensTheWallUnderTheDoorExceptOnHard) {
    for (int d : {1, 2}) {
        open_level(d);
        size_t from = con.waits().size();
        play('8', quiet.substr(0, 66) + "^Z");  // to (2,28), under the door
        Screen s = maps(from).back();
        EXPECT_EQ(find(s, "我"), (Pos{2, 28})) << d;
        EXPECT_EQ(cell(s, {1, 28}).glyph, "门");
        EXPECT_EQ(cell(s, {1, 28}).colour, col::light_blue);
        EXPECT_EQ(s.text(0), key_hint);
        EXPECT_EQ(s.colour(0, 0), col::dark_yellow);
        EXPECT_EQ(s.text(1), "快去寻找通关的大门吧!");
    }
    // Hard: the key lies at (5,10), under the waking cell, and the wall stays.
    open_level(3);
    size_t from = con.waits().size();
    play('8', wake.substr(0, 12) + "^Z");
    EXPECT_EQ(cell(maps(from).back(), {5, 10}).glyph, "钥");
    EXPECT_EQ(cell(maps(from).back(), {5, 10}).colour, col::dark_yellow);
}

TEST_F(Level5, NormalTrapClosesTheWayBackToTheFlashlight) {
    // (1,1) down and round to (8,3) from the right; then left is walled,
    // and the flashlight is reached only through the false wall (7,1).
    const std::string to_trap = "SSSDDSSDSSA";
    for (int d : {1, 2, 3}) {  // the trap is laid on normal only
        open_level(d);
        size_t from = con.waits().size();
        play('8', to_trap + "A" + "DWWAAASS" + "^Z");
        std::vector<Screen> m = maps(from);
        Screen at_trap = m.at(11);
        ASSERT_EQ(find(at_trap, "我"), (Pos{8, 3}));
        EXPECT_EQ(cell(at_trap, {8, 2}).glyph, d == 2 ? "墙" : " ") << d;
        EXPECT_EQ(find(m.at(12), "我"), d == 2 ? (Pos{8, 3}) : (Pos{8, 2}));
        if (d == 2) {
            EXPECT_EQ(find(m.back(), "我"), (Pos{8, 1}));
            EXPECT_EQ(m.back().text(0), light_hint);
        }
    }
}

// ---- the monster

TEST_F(Level5, MonsterWakesInColumnTenAndSwingsAcrossAnOddGap) {
    // Picking the key at (1,10) on easy does not wake it; (5,10) does.
    open_level(1);
    play('8', quiet_to_key + "^Z");
    EXPECT_NE(maps().back().text(0), chase_hint);

    open_level(2);
    size_t from = con.waits().size();
    play('8', wake + "...W.");  // the player stays one row off, then steps up
    std::vector<Screen> m = maps(from);
    ASSERT_EQ(m.size(), wake.size() + 4);
    const Screen& woken = m.at(wake.size());
    EXPECT_EQ(woken.text(0), chase_hint);
    EXPECT_EQ(find(woken, "怪"), (Pos{8, 10}));  // it moves from the next frame on
    EXPECT_EQ(cell(woken, {8, 10}).colour, col::plain_white);
    const Pos swing[] = {{6, 10}, {4, 10}, {6, 10}};
    for (int i = 0; i < 3; ++i) {
        const Screen& s = m.at(wake.size() + 1 + static_cast<size_t>(i));
        EXPECT_EQ(find(s, "我"), (Pos{5, 10})) << i;
        EXPECT_EQ(find(s, "怪"), swing[i]) << i;
    }
    // W to (4,10) with the monster two rows below: it lands on the player.
    EXPECT_EQ(last().text(), "你被怪物抓住了\n过关失败\n\n按下任意键返回首页");
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 4);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(Level5, MonsterBreaksWallsAndJumpsBackFromTheRightEdge) {
    open_level(3);
    play('8', chased + ".");
    std::vector<Screen> m = maps();
    // The last frames of the route: the monster on (2,28), the wall under
    // the door, then the player steps onto it and it jumps back to (2,26).
    const Screen& before = m.at(m.size() - 2);
    EXPECT_EQ(find(before, "我"), (Pos{2, 27}));
    EXPECT_EQ(find(before, "怪"), (Pos{2, 28}));
    EXPECT_EQ(cell(before, {2, 29}).glyph, "墙");
    const Screen& after = m.back();
    EXPECT_EQ(find(after, "我"), (Pos{2, 28}));
    EXPECT_EQ(find(after, "怪"), (Pos{2, 26}));
    EXPECT_EQ(cell(after, {2, 27}).glyph, " ");
    EXPECT_EQ(cell(after, {2, 29}).glyph, "墙");  // the edge is never broken
    EXPECT_EQ(cell(after, {1, 28}).glyph, "门");
    EXPECT_EQ(last().text(), typed(win) + "\n\n" + coins);
}

TEST_F(Level5, CtrlZLeavesAndTheNextAttemptTellsTheIntroAgain) {
    cs[1] = 4;
    play('8', ".DD^Z");
    play('8', ".^Z");
    int intros = 0;
    for (const Screen& s : con.waits())
        if (s.text() == typed(intro) + "\n\n按任意键继续游戏") ++intros;
    EXPECT_EQ(intros, 2);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 4);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

// ---- the energy gun

namespace {
struct Shot {
    const char* name;
    std::string path;  // keys before the chord
    std::string chord;  // "^D" ...
    bool gun;  // bought
    bool fires;
    Pos player;  // after the chord's frame
    Pos monster;
};
void PrintTo(const Shot& k, std::ostream* os) { *os << k.name; }
}  // namespace

class Level5Gun : public Level5, public ::testing::WithParamInterface<Shot> {};

TEST_P(Level5Gun, ChordMovesFirstThenFiresFromOneOrTwoCells) {
    const Shot& k = GetParam();
    c[2] = 1;
    cs[1] = 6;
    shop[0] = k.gun ? 1 : 0;
    coin = 30;
    play('8', k.path + k.chord + "..");
    std::vector<Screen> m = maps();
    ASSERT_GE(m.size(), k.path.size() + 2);
    const Screen& next = m.at(k.path.size() + 1);
    EXPECT_EQ(find(next, "我"), k.player);
    EXPECT_EQ(top(next), k.gun ? 2 : 1);
    if (k.gun) {
        EXPECT_EQ(next.text(1), gun_hint);
        EXPECT_EQ(next.colour(1, 0), col::light_cyan);
    }
    if (!k.fires) {
        EXPECT_EQ(find(next, "怪"), k.monster);
        EXPECT_EQ(find(next, "光"), (Pos{-1, -1}));
        EXPECT_EQ(coin, 30);
        EXPECT_EQ(ac[2], 0);
        return;
    }
    // The ring around the monster, clipped at the grid's edge.
    EXPECT_EQ(find(next, "怪"), k.monster);
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            Pos q{k.monster.row + dr, k.monster.col + dc};
            if ((!dr && !dc) || q == k.player || q.row < 0 || q.col < 0) continue;
            EXPECT_EQ(cell(next, q).glyph, "光") << q.row << "," << q.col;
            EXPECT_EQ(cell(next, q).colour, col::light_cyan);
        }
    // The monster stays put from the shot on.
    EXPECT_EQ(find(m.at(k.path.size()), "怪"), k.monster);
    EXPECT_EQ(coin, 40);
    EXPECT_EQ(ac[2], 1);
}

INSTANTIATE_TEST_SUITE_P(Shots, Level5Gun,
                         ::testing::Values(
                             // Two cells right, D steps to one cell: fires.
                             Shot{"RightFromTwo", wake + "DS", "^D", true, true, {6, 11}, {6, 12}},
                             // Two cells below, S steps to one cell: fires.
                             Shot{"DownFromTwo", wake, "^S", true, true, {6, 10}, {8, 10}},
                             // Row 0 above a blocked W: fires, the ring's upper row is dropped.
                             Shot{"UpAtTheTopEdge", wake + "WWDWDWDD", "^W", true, true, {1, 14}, {0, 14}},
                             // Column 0 left of a blocked A: fires, the ring's left column is dropped.
                             Shot{"LeftAtTheLeftEdge", wake + "WASAAAAWAAASAAA", "^A", true, true, {4, 1}, {4, 0}},
                             // Two cells left behind a wall: A is blocked, the shot passes it.
                             Shot{"LeftThroughAWall", wake + "DSSDASSWDW", "^A", true, true, {6, 10}, {6, 8}},
                             // Adjacent to the right: D moves onto the monster, which jumps two
                             // to the right without catching the player; no shot.
                             Shot{"AdjacentRightStepsOnIt", wake + "DSDS", "^D", true, false, {6, 12}, {6, 14}},
                             Shot{"AdjacentBelowStepsOnIt", wake + "D", "^S", true, false, {6, 10}, {6, 12}},
                             // Without the gun the chord only moves; the monster jumps over the player.
                             Shot{"NoGunOnlyMoves", wake + "DS", "^D", false, false, {6, 11}, {6, 10}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Level5, ExplosionOnEveryVisitGivesTenCoins) {
    c[2] = 1;
    cs[1] = 6;  // passed before; the gun bought in the shop
    shop[0] = 1;
    coin = 20;
    const std::string shot = wake + "DS^D.";
    play('8', shot + "." + "18" + shot + ".");

    // After the key of the ring frame: 1000 ms, the blast screen, 1000 ms.
    std::vector<const Snapshot*> blasts;
    for (const Snapshot& s : con.snapshots())
        if (std::string(s.reason) == "sleep" && s.screen.text(0).rfind("炸", 0) == 0) blasts.push_back(&s);
    ASSERT_EQ(blasts.size(), 2u);
    std::string row;
    for (int i = 0; i < cols; ++i) row += "炸";
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(blasts[0]->screen.text(r), row);
        EXPECT_EQ(blasts[0]->screen.colour(r, 0), col::light_cyan);
    }
    EXPECT_EQ(blasts[0]->screen.rows(), rows);

    // Each ending: the story, the coins, a key; then the main menu.
    int endings = 0;
    for (const Screen& s : con.waits())
        if (s.text() == typed(boom) + "\n\n" + coins) ++endings;
    EXPECT_EQ(endings, 2);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(coin, 40);
    EXPECT_EQ(ac[2], 1);
    EXPECT_EQ(cs[1], 6);
    EXPECT_FALSE(file_exists("userdata.txt"));  // not a pass: nothing saved

    // The sleeps around the blast: the ring frame's key, then 1000 ms twice.
    std::vector<int> long_sleeps;
    for (int ms : con.sleeps())
        if (ms == 1000) long_sleeps.push_back(ms);
    EXPECT_EQ(long_sleeps.size(), 4u);
}

}  // namespace bgz::test
