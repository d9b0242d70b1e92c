// Level 4 played as a player plays it: the spike rows close in one row
// from each side after every key press; the equation (easy), the
// philosopher (normal) and column 11 (hard) are the ways out; watching the
// television earns achievement 1.
#include <filesystem>

#include "level_walk.h"

namespace bgz::test {

namespace {

const std::string top = "刺刺刺刺刺刺刺刺刺刺刺刺刺刺刺";  // row 0 is always spikes

const char* const intro_easy =
    "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
    "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";
const char* const intro_other =
    "你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
    "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!";
const char* const door_story = "你赶紧抓住机会向大门跑去,你进入了一片黑暗中......";
const char* const kill_story =
    "你开始和发表离谱言论的机哥争论,但他坚持不听 你气愤地输入了/kill指令 "
    "趁着机哥倒下,尖刺都在为他悲伤,你趁机溜了出去, 进入了一片黑暗中......";
const char* const wall_story = "你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去 你进入了一片黑暗中......";

const std::string spiked = "你被尖刺扎成了刺猬,通关失败\n按任意键返回首页";
const std::string stopped = "慢慢靠近的墙壁似乎停下了......";
const std::string tv_found = "你发现了一台电视,按E键和电视交互";
const std::string quote = "电视里正在播放一段知名哲学家机哥的名言:一加一等于三\n(提示:得数是一条关键线索)";
const std::string achievement = "恭喜解锁成就:[数学天才!]";
const std::string angry = "听了机哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉";
const std::string met = "你掏出手机,却发现电视里的机哥凭空出现了!";
const std::string home = "按任意键返回首页";
const std::string coins = "恭喜获得:[金币]x10";

std::string spikes() {
    std::string row;
    for (int i = 0; i < 15; ++i) row += "刺";
    return row;
}

struct Escape {
    const char* name;
    int difficulty;
    std::string keys;  // from the first frame to the ending
    const char* story;
    int ac0;  // achievement 1 afterwards
};

}  // namespace

class Level4 : public LevelWalk {
protected:
    Level4() {
        cs[1] = 3;
        c[2] = 1;  // stories off unless a test is about the intro
    }
    // Rows of the map on a frame: the hint takes one line, or more.
    static int map_row(const Screen& s, int r) { return s.find_row(top) + r; }
    static bool row_spiked(const Screen& s, int r) { return s.text(map_row(s, r)) == spikes(); }
    // The hint above the map.
    static std::string hint_of(const Screen& s) {
        std::string out;
        for (int r = 0; r < s.find_row(top); ++r) out += (r ? "\n" : "") + s.text(r);
        return out;
    }
    Pos at(const Screen& s) const { return player(s, top, 15); }
    // The frame in which the spikes reach the player has no wait: the
    // ending follows it at once. The console holds it on screen first;
    // it is the only frame held, and the ending's text replaces it. Empty
    // when that is not so.
    Screen held_last_frame(const std::string& ending_text) const {
        std::vector<Hold> h = holds(con);
        EXPECT_EQ(h.size(), 1u);
        if (h.size() != 1) return Screen{};
        EXPECT_EQ(h[0].next.text(), ending_text);
        return h[0].screen;
    }
};

// ---- winning on every difficulty; first pass, then a second one

class Level4Win : public Level4, public ::testing::WithParamInterface<Escape> {};

TEST_P(Level4Win, FirstPassSavesSecondPassDoesNot) {
    const Escape& run = GetParam();
    c[1] = run.difficulty;
    c[2] = 0;
    play('7', "." + run.keys + ".");

    EXPECT_EQ(con.waits().at(2).text(), typed(run.difficulty == 1 ? intro_easy : intro_other) + "\n\n按任意键继续游戏");
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), typed(run.story) + "\n\n" + coins + "\n\n" + home);
    // The coin line leaves its dark yellow in force for the home line.
    EXPECT_EQ(line_colour(end[0], coins), col::dark_yellow);
    EXPECT_EQ(line_colour(end[0], home), col::dark_yellow);
    // On hard the run ends in the frame where the spikes reach column 11,
    // held before the story; the door and K come after a wait.
    if (run.difficulty == 3) {
        Screen last = held_last_frame(end[0].text());
        EXPECT_TRUE(row_spiked(last, 7));
        EXPECT_EQ(at(last), (Pos{-1, -1}));
    } else {
        EXPECT_TRUE(holds(con).empty());
    }
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 4);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(ac[0], run.ac0);
    const int earned[3] = {run.ac0, 0, 0};
    const int none[2] = {0, 0};
    EXPECT_EQ(read_file("userdata.txt"), out(10, 4, 0, earned, none));

    // Passed before: no intro, no coins, no save.
    std::filesystem::remove("userdata.txt");
    play('7', run.keys + ".");
    end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), typed(run.story) + "\n\n" + home);
    EXPECT_EQ(line_colour(end[0], home), col::plain_white);  // the story's reset
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 4);
    EXPECT_EQ(coin, 10);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level4Win,
                         ::testing::Values(
                             // Easy: one plus one equals three stops the walls; eight steps to the door.
                             Escape{"EasyEquationFirst", 1, "113" + std::string(8, 'A'), door_story, 0},
                             // Other keys between the 1s and the 3 do not reset the count.
                             Escape{"EasyKeysBetween", 1, "1A1A3" + std::string(6, 'A'), door_story, 0},
                             // A third 1 changes nothing; the 3 after it still stops the walls.
                             Escape{"EasyThirdOne", 1, "1113" + std::string(8, 'A'), door_story, 0},
                             // Watching first: the quote, then the 3 stops the walls.
                             Escape{"EasyWatchThenEquation", 1, "DDE113" + std::string(10, 'A'), door_story, 1},
                             // Normal: watch, summon the philosopher with 2, meet him, K.
                             Escape{"NormalKill", 2, "DDE2AK", kill_story, 1},
                             // Hard: wait in column 11 until the spikes come.
                             Escape{"HardColumn11", 3, "DD.....", wall_story, 0},
                             Escape{"HardColumn11Moving", 3, "DDWSWS.", wall_story, 0}),
                         param_name<Escape>);

// ---- the spikes

namespace {
struct Death {
    const char* name;
    int difficulty;
    std::string keys;
    size_t presses;  // key presses before the spikes reach the player
};
}  // namespace

class Level4Spikes : public Level4, public ::testing::WithParamInterface<Death> {};

TEST_P(Level4Spikes, ThePlayerIsHiddenAndNothingIsWon) {
    const Death& run = GetParam();
    c[1] = run.difficulty;
    play('7', run.keys + ".");

    EXPECT_EQ(frames(top).size(), run.presses);
    // The dying frame shows spikes over the player's row and no player,
    // and is held before the ending.
    Screen dying = held_last_frame(spiked);
    EXPECT_EQ(at(dying), (Pos{-1, -1}));
    EXPECT_TRUE(row_spiked(dying, 7));
    EXPECT_EQ(dying.colour(map_row(dying, 7), 0), col::dark_grey);
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), spiked);
    EXPECT_EQ(end[0].colour(0, 0), col::yellow);
    EXPECT_EQ(end[0].colour(1, 0), col::yellow);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Endings, Level4Spikes,
                         ::testing::Values(
                             // Straight for the door: the seventh press brings the spikes to row 7.
                             Death{"EasyWalkLeft", 1, "AAAAAAA", 7},
                             // The 3 before two 1s, or between them, counts for nothing.
                             Death{"EasyThreeFirst", 1, "311AAAA", 7}, Death{"EasyThreeBetween", 1, "131AAAA", 7},
                             // A third 1 is no 3.
                             Death{"EasyThreeOnes", 1, "111AAAA", 7},
                             // Normal starts a row closer on each side: six presses.
                             Death{"NormalOnePressTooMany", 2, "DDE2A.", 6},
                             // 2 before watching summons nobody, so K does nothing.
                             Death{"NormalTwoBeforeWatching", 2, "DD2AK.", 6},
                             // The equation is for easy only.
                             Death{"NormalEquation", 2, "113AAA", 6}, Death{"HardEquation", 3, "113AAAA", 7},
                             // Column 10 is no way through on hard.
                             Death{"HardColumn10", 3, "D......", 7}),
                         param_name<Death>);

// ---- what the frames show on the way

TEST_F(Level4, EasyWallsStopAtRowTwoAfterTheThree) {
    c[1] = 1;
    play('7', "113" + std::string(8, 'A') + ".");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(hint_of(f[0]), "");  // the television is not found yet
    EXPECT_EQ(hint_of(f[2]), "");
    for (size_t i = 3; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hint_of(f[i]), stopped);
        EXPECT_EQ(f[i].colour(0, 0), col::light_green);
        EXPECT_TRUE(row_spiked(f[i], 2));
        EXPECT_FALSE(row_spiked(f[i], 3));
        EXPECT_FALSE(row_spiked(f[i], 11));
        EXPECT_TRUE(row_spiked(f[i], 12));
        EXPECT_EQ(at(f[i]), (Pos{7, static_cast<int>(12 - i)}));
    }
    EXPECT_EQ(glyph(f[0], top, {7, 1}), "门");
    EXPECT_EQ(colour(f[0], top, {7, 1}), col::light_blue);
    EXPECT_EQ(glyph(f[0], top, {7, 11}), "电");
    EXPECT_EQ(colour(f[0], top, {7, 11}), col::light_green);
    EXPECT_EQ(glyph(f[0], top, {7, 0}), "墙");
    EXPECT_EQ(colour(f[0], top, {7, 0}), col::light_magenta);
    EXPECT_EQ(at(f[0]), (Pos{7, 9}));
}

TEST_F(Level4, NormalPhilosopherComesWithKeyTwo) {
    play('7', "DDE2AK.");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_TRUE(row_spiked(f[0], 1));
    EXPECT_FALSE(row_spiked(f[0], 2));
    EXPECT_TRUE(row_spiked(f[0], 13));
    EXPECT_EQ(hint_of(f[2]), tv_found);
    EXPECT_EQ(at(f[2]), (Pos{7, 11}));
    EXPECT_EQ(glyph(f[3], top, {7, 10}), " ");
    EXPECT_EQ(hint_of(f[3]), quote + achievement + "\n");
    EXPECT_EQ(hint_of(f[4]), angry);
    EXPECT_EQ(glyph(f[4], top, {7, 10}), "机");
    EXPECT_EQ(colour(f[4], top, {7, 10}), col::dark_green);
    EXPECT_EQ(hint_of(f[5]), met);
    EXPECT_EQ(at(f[5]), (Pos{7, 10}));
    EXPECT_TRUE(row_spiked(f[5], 6));
    EXPECT_FALSE(row_spiked(f[5], 7));
}

// ---- achievement 1

namespace {
struct Watch {
    const char* name;
    int before;  // ac[0] at the start
    std::string keys;  // the television watched, then death on the seventh press
    size_t watched;  // the press that watches it
};
}  // namespace

class Level4Achievement : public Level4, public ::testing::WithParamInterface<Watch> {};

TEST_P(Level4Achievement, EarnedOnTheQuoteAndKeptWhateverTheOutcome) {
    const Watch& run = GetParam();
    c[1] = 1;
    ac[0] = run.before;
    play('7', run.keys + ".");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_NE(hint_of(f[run.watched - 1]).substr(0, 10), quote.substr(0, 10));
    EXPECT_EQ(hint_of(f[run.watched]), run.before ? quote : quote + achievement + "\n");
    EXPECT_EQ(f[run.watched].colour(0, 0), col::light_green);
    for (size_t i = run.watched + 1; i < f.size(); ++i) EXPECT_EQ(hint_of(f[i]), quote);
    EXPECT_EQ(hint_of(held_last_frame(spiked)), quote);
    EXPECT_EQ(ending(top).at(0).text(), spiked);
    EXPECT_EQ(ac[0], 1);
    EXPECT_EQ(cs[1], 3);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Television, Level4Achievement,
                         ::testing::Values(
                             // E while stepping onto the television finds and watches it at once.
                             Watch{"StepAndWatch", 0, "D[DE].....", 2}, Watch{"AlreadyEarned", 1, "D[DE].....", 2},
                             // E needs no standing on the television once it was found.
                             Watch{"WatchFromBeside", 0, "DDAE...", 4}),
                         param_name<Watch>);

TEST_F(Level4, CtrlZOnTheDoorStepLeavesAndKeepsTheAchievement) {
    c[1] = 1;
    // Find and watch the television, stop the walls, walk to the door and
    // make the last step with Ctrl+Z held: the step is made, the level is
    // left before the door is tested, and only the achievement remains.
    play('7', "DDE113" + std::string(9, 'A') + "[^ZA]");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(hint_of(f[3]), quote + achievement + "\n");
    EXPECT_EQ(at(f.back()), (Pos{7, 2}));
    EXPECT_EQ(con.transcript().find("你赶紧抓住机会"), std::string::npos);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(ac[0], 1);
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(Level4, StoppedWallsHideTheQuoteUntilTheDyingFrame) {
    c[1] = 1;
    // The walls stop at rows 2 and 12; then find and watch the television
    // and walk up into the spikes.
    play('7', "113DDE" + std::string(5, 'W') + ".");
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 11u);
    for (size_t i = 3; i < f.size(); ++i) EXPECT_EQ(hint_of(f[i]), stopped);
    Screen dying = held_last_frame(spiked);
    EXPECT_EQ(hint_of(dying), quote + achievement + "\n");
    EXPECT_EQ(line_colour(dying, achievement), col::light_green);
    EXPECT_EQ(at(dying), (Pos{-1, -1}));
    EXPECT_TRUE(row_spiked(dying, 2));
    EXPECT_EQ(ending(top).at(0).text(), spiked);
    EXPECT_EQ(ac[0], 1);
}

}  // namespace bgz::test
