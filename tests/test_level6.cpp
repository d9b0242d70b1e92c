// Level 6 played from the main menu: spikes, false walls, the hidden step
// to the top door, the spike-laying monster and the elevator ride.
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "level_walk.h"

namespace bgz::test {

namespace {

constexpr int n = 15;  // the grid is n x n, drawn from the top of the screen

// Routes from the start to the elevator door (found on the map with the
// monster's rules, one frame per key; '.' is no key, [DW] two keys at once).
const std::string easy_route = "SSSDSSDSSDDDDDDDDDS";  // the false walls (2,1) and row 8
const std::string normal_route = "DDDDWDDDSSAS";  // the hidden step, the top door
// D and W in one frame take the hidden step; the monster leaves the grid
// at (8,15) as the player goes down column 13.
const std::string normal_offgrid = "DDD[DW]D..D[DS]SAS";

const char* const intro =
    "你从黑暗里冲了出来,来到了另一个矩阵里 你发现矩阵对面有一个电梯,你想赶紧跑过去 "
    "不知为什么,你有一种不好的预感...";
const std::string death = "你被突然出现的尖刺扎成了刺猬";
const std::string walls = "墙墙墙墙墙墙墙墙墙墙墙墙墙墙墙";

Cell cell(const Screen& s, Pos p) { return s.cell(p.row, 2 * p.col); }

Pos find(const Screen& s, const std::string& glyph) {
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (cell(s, {r, c}).glyph == glyph) return {r, c};
    return {-1, -1};
}

// The first glyph of each cell from column c0 to c1 of a row.
std::string cells(const Screen& s, int row, int c0, int c1) {
    std::string out;
    for (int c = c0; c <= c1; ++c) out += cell(s, {row, c}).glyph;
    return out;
}

bool is_death(const Screen& s) { return s.text(n + 1) == death; }

// The number of key frames in a walk script.
size_t walk_length(const std::string& script) {
    size_t frames = 0;
    for (size_t i = 0; i < script.size(); ++i, ++frames) {
        if (script[i] == '[') i = script.find(']', i);
        if (script[i] == '^') ++i;
    }
    return frames;
}

}  // namespace

class Level6 : public LevelWalk {
protected:
    // Level 6 is open (cs[1] = 5) and the stories are off.
    static void open_level(int difficulty) {
        reset_state();
        c[1] = difficulty;
        c[2] = 1;
        cs[1] = 5;
    }
    // The frames of play from wait `from` on: the waits showing the grid
    // with the elevator door still open (the ride closes it).
    std::vector<Screen> maps(size_t from = 0) const {
        std::vector<Screen> out;
        std::vector<Screen> w = con.waits();
        for (size_t i = from; i < w.size(); ++i)
            if (w[i].text(n - 1) == walls && cell(w[i], {9, 12}).glyph == "门") out.push_back(w[i]);
        if (out.empty()) throw std::runtime_error("no map frame");
        return out;
    }
    // The level's last screen: the wait before the main menu's.
    Screen last() const {
        std::vector<Screen> w = con.waits();
        return w.at(w.size() - 2);
    }
    // The three ride drawings: the screens at the 1000 ms sleeps.
    std::vector<Screen> ride() const {
        std::vector<Screen> out;
        for (const Snapshot& s : con.snapshots())
            if (std::string(s.reason) == "sleep" && s.screen.text(n - 1) == walls) out.push_back(s.screen);
        return out;
    }
};

// ---- passing

namespace {
struct Pass {
    const char* name;
    int difficulty;
    std::string path;
};
void PrintTo(const Pass& p, std::ostream* os) { *os << p.name; }
}  // namespace

class Level6Pass : public Level6, public ::testing::WithParamInterface<Pass> {};

TEST_P(Level6Pass, ElevatorRideThenFirstPassCoins) {
    const Pass& run = GetParam();
    c[1] = run.difficulty;
    cs[1] = 5;
    play('9', "." + run.path + ".");

    EXPECT_EQ(con.waits().at(2).text(), typed(intro) + "\n\n按任意键继续游戏");
    std::vector<Screen> m = maps();
    EXPECT_EQ(m.size(), walk_length(run.path));  // the last key enters the ride
    for (const Screen& s : m) EXPECT_FALSE(is_death(s));

    // Three drawings of the ride, a second each, the player going down.
    std::vector<Screen> r = ride();
    ASSERT_EQ(r.size(), 3u);
    const std::vector<int>& sl = con.sleeps();
    ASSERT_GE(sl.size(), 3u);
    EXPECT_EQ(std::vector<int>(sl.end() - 3, sl.end()), (std::vector<int>{1000, 1000, 1000}));
    const char* const shaft[3][5] = {
        {"墙墙墙", "墙门墙", "墙我墙", "墙 墙", "墙墙墙"},
        {"墙墙墙", "   ", "墙门墙", "墙我墙", "墙 墙"},
        {"墙墙墙", "   ", "   ", "墙门墙", "墙我墙"},
    };
    for (int i = 0; i < 3; ++i) {
        for (int row = 9; row <= 13; ++row)
            EXPECT_EQ(cells(r[i], row, 11, 13), shaft[i][row - 9]) << i << " row " << row;
        EXPECT_EQ(cell(r[i], {9, 12}).colour, col::light_green);  // the door closed behind
        EXPECT_EQ(find(r[i], "怪"), (Pos{-1, -1}));  // no monster in the ride
        EXPECT_EQ(find(r[i], "刺"), (Pos{-1, -1}));  // nor spikes
        EXPECT_EQ(cell(r[i], {8, 5}).glyph, " ");  // nor false walls
        EXPECT_EQ(cell(r[i], {2, 1}).glyph, "墙");
        EXPECT_EQ(cell(r[i], {2, 1}).colour, col::dark_green);
        EXPECT_EQ(r[i].rows(), n);
    }
    for (int row = 10; row <= 13; ++row) EXPECT_EQ(cell(r[0], {row, 11}).colour, col::light_blue);

    // The last drawing stays, with the coins under an empty line.
    Screen end = last();
    for (int row = 0; row < n; ++row) EXPECT_EQ(end.text(row), r[2].text(row));
    EXPECT_EQ(end.text(n), "");
    EXPECT_EQ(end.text(n + 1), "恭喜获得:[金币]x10");
    EXPECT_EQ(end.rows(), n + 2);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 6);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(read_file("userdata.txt"), "Af000");

    // Passed before: no intro, the ride alone, nothing won or saved.
    std::filesystem::remove("userdata.txt");
    size_t from = con.waits().size();
    play('9', run.path + ".");
    EXPECT_EQ(con.waits().at(from + 2).text(), con.waits().at(3).text());  // straight to the map
    r = ride();
    ASSERT_EQ(r.size(), 6u);
    end = last();
    EXPECT_EQ(end.text(), r[5].text());
    EXPECT_EQ(end.rows(), n);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 6);
    EXPECT_EQ(coin, 10);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level6Pass,
                         ::testing::Values(Pass{"Easy", 1, easy_route}, Pass{"Normal", 2, normal_route},
                                           Pass{"NormalMonsterOffTheGrid", 2, normal_offgrid}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---- spikes and deaths

TEST_F(Level6, SpikeUnderTheTopDoorKillsOnEveryVisit) {
    open_level(1);
    // Onto (1,6); the death frame ignores its key (even Ctrl+Z); again.
    play('9',
         "DDDDD"
         "^Z"
         "."
         "DDDDD"
         "D"
         "^Z");
    std::vector<Screen> m = maps();
    ASSERT_EQ(m.size(), 14u);
    const Screen& dead = m.at(5);
    ASSERT_TRUE(is_death(dead));
    EXPECT_EQ(cell(dead, {1, 6}).glyph, "刺");
    EXPECT_EQ(cell(dead, {1, 6}).colour, col::dark_grey);
    EXPECT_EQ(find(dead, "我"), (Pos{-1, -1}));  // the spike hides the player
    EXPECT_EQ(dead.text(n), "");
    EXPECT_EQ(dead.colour(n + 1, 0), col::light_magenta);
    EXPECT_EQ(dead.rows(), n + 2);
    // Back on the start; Ctrl+Z at the death wait did nothing.
    EXPECT_FALSE(is_death(m.at(6)));
    EXPECT_EQ(find(m.at(6), "我"), (Pos{1, 1}));
    EXPECT_EQ(cell(m.at(6), {1, 6}).glyph, "刺");
    EXPECT_EQ(find(m.at(7), "我"), (Pos{1, 1}));  // "." moved nothing
    EXPECT_TRUE(is_death(m.at(12)));
    EXPECT_EQ(find(m.at(13), "我"), (Pos{1, 1}));  // the death frame's D moved nothing
    // On easy nothing else ever holds a spike, and no monster is drawn.
    for (const Screen& s : m) {
        EXPECT_EQ(find(s, "怪"), (Pos{-1, -1}));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (Pos{r, c} != Pos{1, 6}) {
                    EXPECT_NE(cell(s, {r, c}).glyph, "刺");
                }
    }
    EXPECT_TRUE(on_main_menu());  // the ordinary wait's Ctrl+Z left
    EXPECT_EQ(cs[1], 5);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(Level6, HiddenStepIntoTheTopWallOnNormalOnly) {
    // Easy: W from (1,5) is refused.
    open_level(1);
    play('9', "DDDDW^Z");
    EXPECT_EQ(find(maps().back(), "我"), (Pos{1, 5}));

    // Normal: W puts the player into the wall at (0,5); D reaches the top
    // door and, in the same frame, the player comes out at (6,11).
    open_level(2);
    size_t from = con.waits().size();
    play('9', "DDDDWD^Z");
    std::vector<Screen> m = maps(from);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(find(m.at(4), "我"), (Pos{1, 5}));
    EXPECT_EQ(find(m.at(5), "我"), (Pos{0, 5}));
    EXPECT_EQ(cell(m.at(5), {0, 5}).colour, col::plain_white);
    EXPECT_EQ(find(m.at(6), "我"), (Pos{6, 11}));
    EXPECT_EQ(cell(m.at(6), {0, 6}).glyph, "门");
    EXPECT_EQ(cell(m.at(6), {0, 6}).colour, col::light_blue);
    EXPECT_EQ(cell(m.at(6), {0, 5}).glyph, "墙");
}

namespace {
struct Trap {
    const char* name;
    std::string path;  // on easy, ending with the step into row 7
    Pos player;
};
void PrintTo(const Trap& t, std::ostream* os) { *os << t.name; }
}  // namespace

class Level6Row7 : public Level6, public ::testing::WithParamInterface<Trap> {};

TEST_P(Level6Row7, StepIntoRowSevenThrowsBackAndWallsIt) {
    const Trap& t = GetParam();
    open_level(1);
    play('9', t.path + "^Z");
    std::vector<Screen> m = maps();
    const Screen& before = m.at(m.size() - 2);
    EXPECT_EQ(cells(before, 7, 5, 7), "   ");
    EXPECT_EQ(cell(before, {6, 5}).glyph, "墙");
    const Screen& after = m.back();
    EXPECT_EQ(find(after, "我"), t.player);
    if (t.player != Pos{6, 5}) {
        EXPECT_EQ(cell(after, {6, 5}).glyph, " ");
    }
    EXPECT_EQ(cells(after, 7, 5, 7), "墙墙墙");
    for (int c = 5; c <= 7; ++c) EXPECT_EQ(cell(after, {7, c}).colour, col::light_green);
}

INSTANTIATE_TEST_SUITE_P(Steps, Level6Row7,
                         ::testing::Values(Trap{"UpFrom8x5", "SSSDSSDSSDDW", {6, 5}},
                                           Trap{"UpFrom8x6", "SSSDSSDSSDDDW", {6, 6}},
                                           Trap{"UpFrom8x7", "SSSDSSDSSDDDDW", {6, 7}},
                                           Trap{"DownFrom6x6", "SSSDDDDDDDSSAAS", {6, 6}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(Level6, FalseWallsAndElevatorWalls) {
    open_level(1);
    // Down through (2,1), along row 8 through its false walls to (8,11);
    // S is refused there and at (8,13), taken at (8,12).
    play('9',
         "SSSDSSDSSDDDDDDDD"
         "S"
         "DD"
         "S"
         "AS.");
    std::vector<Screen> m = maps();
    const Screen& start = m.at(0);
    EXPECT_EQ(cell(start, {2, 1}).glyph, "墙");
    EXPECT_EQ(cell(start, {2, 1}).colour, col::dark_green);
    for (int c : {3, 5, 7, 8}) {
        EXPECT_EQ(cell(start, {8, c}).glyph, "墙") << c;
        EXPECT_EQ(cell(start, {8, c}).colour, col::light_green) << c;  // like the real ones
    }
    EXPECT_EQ(cell(start, {9, 11}).colour, col::light_blue);
    EXPECT_EQ(find(m.at(1), "我"), (Pos{2, 1}));
    EXPECT_EQ(find(m.at(9), "我"), (Pos{8, 3}));
    EXPECT_EQ(find(m.at(17), "我"), (Pos{8, 11}));
    EXPECT_EQ(find(m.at(18), "我"), (Pos{8, 11}));
    EXPECT_EQ(find(m.at(20), "我"), (Pos{8, 13}));
    EXPECT_EQ(find(m.at(21), "我"), (Pos{8, 13}));
    EXPECT_EQ(find(m.at(22), "我"), (Pos{8, 12}));
    EXPECT_EQ(ride().size(), 3u);
    EXPECT_EQ(cs[1], 6);
}

TEST_F(Level6, EasyCornerClosesColumnThirteen) {
    open_level(1);
    play('9',
         "SSSDDDDDDDDWDDSSSDD"
         "S"
         "^Z");
    std::vector<Screen> m = maps();
    const Screen& before = m.at(m.size() - 3);
    EXPECT_EQ(cell(before, {7, 13}).glyph, " ");
    EXPECT_EQ(cells(before, 8, 7, 8), "墙墙");
    const Screen& at = m.at(m.size() - 2);
    EXPECT_EQ(find(at, "我"), (Pos{6, 13}));
    EXPECT_EQ(cell(at, {7, 13}).glyph, "墙");
    EXPECT_EQ(cells(at, 8, 7, 8), "  ");
    EXPECT_EQ(find(m.back(), "我"), (Pos{6, 13}));  // S is now walled
}

// ---- the monster

TEST_F(Level6, NormalMonsterChasesAPlayerWhoStaysOnTheStart) {
    open_level(2);
    // Keys that move nothing from (1,1), then S onto the spiked (2,1).
    play('9',
         "."
         "W"
         "A"
         "."
         "W"
         "A"
         "S"
         "^Z"
         "^Z");
    std::vector<Screen> m = maps();
    ASSERT_EQ(m.size(), 9u);
    EXPECT_EQ(find(m.at(0), "怪"), (Pos{6, 9}));
    EXPECT_EQ(cell(m.at(0), {6, 9}).colour, col::light_red);
    const Pos path[] = {{4, 7}, {2, 5}, {0, 3}, {2, 1}, {0, 3}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        const Screen& s = m.at(static_cast<size_t>(i) + 1);
        EXPECT_EQ(find(s, "我"), (Pos{1, 1})) << i;
        EXPECT_EQ(cell(s, path[i]).glyph, "怪") << i;
        for (int j = 0; j < i; ++j)
            if (path[j] != path[i]) {
                EXPECT_EQ(cell(s, path[j]).glyph, "刺") << i << " " << j;
            }
    }
    // The spike on the false wall (2,1) closes the way down.
    EXPECT_TRUE(is_death(m.at(7)));
    EXPECT_EQ(cell(m.at(7), {2, 1}).glyph, "刺");
    EXPECT_EQ(cell(m.at(7), {1, 1}).glyph, " ");  // the start itself stays safe on normal
    EXPECT_EQ(find(m.at(8), "我"), (Pos{1, 1}));  // Ctrl+Z at that death did nothing
    EXPECT_TRUE(on_main_menu());
}

TEST_F(Level6, MonsterOffTheGridLaysNoSpike) {
    open_level(2);
    play('9', "DDD[DW]D..D[DS]^Z");
    std::vector<Screen> m = maps();
    const Screen& s = m.back();  // the monster has gone to (8,15)
    EXPECT_EQ(find(s, "我"), (Pos{7, 13}));
    EXPECT_EQ(find(s, "怪"), (Pos{-1, -1}));
    EXPECT_EQ(cell(s, {8, 14}).glyph, "墙");
    EXPECT_EQ(cell(s, {9, 0}).glyph, "墙");  // (8,15) is not the next row's first cell
    EXPECT_EQ(cell(m.at(m.size() - 2), {6, 13}).glyph, "怪");
}

TEST_F(Level6, HardSpikesAroundTheMonsterAndNoneAboveRowZero) {
    open_level(3);
    play('9', "...^Z");
    std::vector<Screen> m = maps();
    ASSERT_EQ(m.size(), 4u);
    // (4,7): the four cells around it, not its own.
    EXPECT_EQ(cell(m.at(1), {4, 7}).glyph, "怪");
    for (Pos q : {Pos{5, 7}, Pos{4, 8}, Pos{3, 7}, Pos{4, 6}}) EXPECT_EQ(cell(m.at(1), q).glyph, "刺");
    // (0,3): below, right and left; nothing lies above row 0.
    const Screen& top = m.at(3);
    EXPECT_EQ(cell(top, {0, 3}).glyph, "怪");
    for (Pos q : {Pos{1, 3}, Pos{0, 4}, Pos{0, 2}}) EXPECT_EQ(cell(top, q).glyph, "刺");
    EXPECT_EQ(top.text(n - 1), walls);
    int spikes = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) spikes += cell(top, {r, c}).glyph == "刺";
    EXPECT_EQ(spikes, 4 + 4 + 3);  // (2,5)'s four, (4,7)'s four, three here
}

// ---- hard: the trap and the way out
//
// A search over every combination of keys in every frame reaches about
// 1600 distinct states on hard and none of them the elevator: the spikes
// close every route. The level has to stay leavable once they cover the
// start.

TEST_F(Level6, HardSpikedStartTrapsThePlayerCtrlZLeaves) {
    open_level(3);
    // The normal route on hard: the monster's spikes kill at (1,5) and
    // (1,3); going down, the monster at (2,1) spikes the start itself.
    play('9',
         "DDDDW"
         "DDD"
         "SS"
         "A"
         "S"
         "D"
         "^Z");
    std::vector<Screen> m = maps();
    ASSERT_EQ(m.size(), 14u);
    EXPECT_TRUE(is_death(m.at(4)));
    EXPECT_EQ(cell(m.at(4), {1, 5}).glyph, "刺");
    EXPECT_TRUE(is_death(m.at(7)));
    EXPECT_EQ(cell(m.at(7), {1, 3}).glyph, "刺");
    EXPECT_EQ(find(m.at(9), "我"), (Pos{2, 1}));
    // Down at (3,1), the monster on (2,1) spikes the player and the start.
    EXPECT_TRUE(is_death(m.at(10)));
    EXPECT_EQ(cell(m.at(10), {2, 1}).glyph, "怪");
    EXPECT_EQ(cell(m.at(10), {3, 1}).glyph, "刺");
    // From here every frame is a death on the spiked start: no key moves.
    for (size_t i = 10; i < m.size(); ++i) {
        EXPECT_TRUE(is_death(m.at(i))) << i;
        EXPECT_EQ(cell(m.at(i), {1, 1}).glyph, "刺");
    }
    // Ctrl+Z at such a death frame's wait leaves the level.
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 5);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(Level6, HardStayingOnTheStartIsSpikedAfterFourKeys) {
    open_level(3);
    play('9',
         "....."
         "^Z");
    std::vector<Screen> m = maps();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_FALSE(is_death(m.at(3)));
    EXPECT_EQ(cell(m.at(4), {2, 1}).glyph, "怪");
    EXPECT_TRUE(is_death(m.at(4)));
    EXPECT_TRUE(is_death(m.at(5)));
    EXPECT_TRUE(on_main_menu());
}

TEST_F(Level6, CtrlZLeavesAndTheNextAttemptTellsTheIntroAgain) {
    cs[1] = 5;
    play('9', ".D^Z");
    play('9', ".^Z");
    int intros = 0;
    for (const Screen& s : con.waits())
        if (s.text() == typed(intro) + "\n\n按任意键继续游戏") ++intros;
    EXPECT_EQ(intros, 2);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 5);
}

}  // namespace bgz::test
