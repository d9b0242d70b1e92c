// Level 8: the jet-pack run, flown on the scripted console. The flight
// polls W once per frame, 50 ms of virtual time apart, so a hold pattern
// by time since the first key steers it: frame k polls at k * 50 ms.
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/levels/levels.h"
#include "jet_pilot.h"
#include "level_walk.h"

namespace bgz::test {

namespace {

const char* const crash_story = "你一头撞在了墙壁上,喷气背包轰隆一声爆炸";
const char* const wrong_story = "你对自己的计算能力很有信心";
const char* const success_story = "你终于看到了管道的尽头";
const char* const question1 = "32+57=?  上:89  下:90";
const char* const question2_easy = "58/29=? 上:2  下:2.2";
const char* const question2_hard = "10%+58/29+0.3=?  上:2.3  下:2.4";

// Every frame of the flights a console has seen, by the mileage shown.
std::map<int, Screen> frames(const ScriptConsole& k) {
    std::map<int, Screen> out;
    for (const Snapshot& s : k.snapshots()) {
        int m = mileage(s.screen);
        if (m >= 0) out[m] = s.screen;
    }
    return out;
}

using Pattern = std::function<std::string(long long)>;

// W held in the frames of the set, by time since the first key.
Pattern w_in_frames(std::set<int> w) {
    return [w](long long ms) { return w.count(static_cast<int>((ms + 25) / 50)) ? "W" : ""; };
}

}  // namespace

class Level8 : public GameTest {
protected:
    // One run entered directly: a key starts the flight, a key ends the
    // ending.
    static void fly(ScriptConsole& k, Pattern pattern) {
        k.keys({"", ""});
        k.hold_pattern(std::move(pattern));
        case8(k);
        EXPECT_EQ(k.keys_left(), 0u);
    }

    // Lets the pilot fly once on a console of its own and returns the
    // frames in which he held W.
    static std::set<int> pilot_flight(const char* gate1, const char* gate2) {
        ScriptConsole k;
        Pilot pilot(gate1, gate2);
        fly(k, [&](long long) { return pilot(k.screen()); });
        return pilot.w_frames();
    }

    // The frames in which a player holds W to fly through both gates, as
    // the pilot found them (his run's coins are not kept).
    static std::set<int> winning_pattern() {
        int saved = coin;
        std::set<int> w = pilot_flight("上", "下");
        coin = saved;
        return w;
    }
};

TEST_F(Level8, FirstDrawingWaitsForAKey) {
    c[2] = 1;  // stories hidden and the level passed: the story is told anyway
    cs[2] = 1;
    fly(con, [](long long) { return ""; });
    EXPECT_NE(con.transcript().find("你来到了一个管道中,你试图向四周探索,却发现自己根本无法移动\n"
                                    "地上有一个喷气背包,你试图背上它,结果真的起飞了\n"
                                    "你决定继续向前探索...\n"
                                    "注意:由于喷气背包的加速度太大,起飞后你只要碰到墙就会被撞飞,按W上升\n"),
              std::string::npos);

    // The story leads straight to the first frame: no prompt, no key.
    const auto& snaps = con.snapshots();
    size_t first_wait = 0;
    while (std::string(snaps.at(first_wait).reason) != "wait") ++first_wait;
    ASSERT_GT(first_wait, 0u);
    EXPECT_EQ(snaps[first_wait - 1].screen.text(0), "你来到了一个管道中,你试图向四周探索,却发现自己根本无法移动");
    for (size_t i = 0; i < first_wait; ++i) EXPECT_EQ(mileage(snaps[i].screen), -1);

    const Screen& s = snaps[first_wait].screen;
    EXPECT_EQ(s.text(0), "按W上升 碰到墙壁就会G");
    EXPECT_EQ(s.colour(0, 0), col::light_magenta);
    EXPECT_EQ(s.text(1), "累计里程:0");
    EXPECT_EQ(s.colour(1, 0), col::light_blue);
    EXPECT_EQ(s.rows(), pipe_top + 15);
    EXPECT_EQ(player_row(s), 6);
    EXPECT_EQ(s.colour(pipe_top + 6, player_col), col::plain_white);
    EXPECT_EQ(s.glyph(pipe_top + 6, player_col - 2), "喷");
    EXPECT_EQ(s.colour(pipe_top + 6, player_col - 2), col::light_blue);
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(s.glyph(pipe_top + r, 0), "墙") << r;
        EXPECT_EQ(s.colour(pipe_top + r, 0), col::light_green) << r;
    }
    // Top and bottom walls across the 20 drawn columns, the pipe open between.
    std::string walls;
    for (int i = 0; i < 20; ++i) walls += "墙";
    EXPECT_EQ(s.text(pipe_top), walls);
    EXPECT_EQ(s.text(pipe_top + 14), s.text(pipe_top));
    EXPECT_EQ(s.text(pipe_top + 3), "墙");
}

TEST_F(Level8, CrashIntoTheTopOrTheBottom) {
    struct Case {
        const char* held;
        std::vector<int> rows;  // the player's row, frame by frame
    } cases[] = {
        {"W", {6, 4, 2, 0}},
        {"^W", {6, 4, 2, 0}},  // Ctrl+W is W as well
        {"", {6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // There is no way out of the flight: Ctrl+Z and the other keys do nothing.
        {"^Z", {6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"DS", {6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.held);
        reset_state();
        ScriptConsole one;
        std::string held = k.held;
        // Held through the flight, let go for the stories.
        fly(one, [held, &one](long long) { return mileage(one.screen()) >= 0 ? held : ""; });
        auto f = frames(one);
        ASSERT_EQ(f.size(), k.rows.size());
        for (size_t m = 0; m < k.rows.size(); ++m) EXPECT_EQ(player_row(f.at(static_cast<int>(m))), k.rows[m]) << m;
        // The crash frame, the player on the top wall or the floor, has no
        // wait; it is held before the story replaces it.
        std::vector<Hold> last = holds(one);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(mileage(last[0].screen), static_cast<int>(k.rows.size()) - 1);
        EXPECT_EQ(player_row(last[0].screen), k.rows.back());
        EXPECT_EQ(last[0].next.text(0), crash_story);
        EXPECT_EQ(one.screen().text(0), "你一头撞在了墙壁上,喷气背包轰隆一声爆炸");
        EXPECT_NE(one.transcript().find("过关失败\n\n按任意键返回首页\n"), std::string::npos);
        EXPECT_EQ(coin, 0);
    }
}

// A rise from row 1 would leave the pipe: the top wall stops it as a crash.
TEST_F(Level8, RiseOutOfThePipeCrashesIntoTheTop) {
    fly(con, w_in_frames({0, 1, 3, 4}));
    auto f = frames(con);
    ASSERT_EQ(f.size(), 6u);
    const int rows[] = {6, 4, 2, 3, 1};
    for (int m = 0; m < 5; ++m) EXPECT_EQ(player_row(f.at(m)), rows[m]) << m;
    // Above the pipe the player is not drawn; the run ends in that frame.
    EXPECT_EQ(player_row(f.at(5)), -1);
    EXPECT_EQ(f.at(5).find_row("喷"), -1);
    EXPECT_EQ(con.screen().text(0), crash_story);
}

TEST_F(Level8, ThePilotFliesThroughBothGates) {
    ScriptConsole& k = con;
    Pilot pilot("上", "下");
    fly(k, [&](long long) { return pilot(k.screen()); });
    auto f = frames(k);
    ASSERT_EQ(f.rbegin()->first, 248);
    EXPECT_EQ(f.size(), 249u);
    // Through the upper half of gate 1 and the lower half of gate 2, each
    // drawn under the player as he passes.
    EXPECT_LE(player_row(f.at(173)), 7);
    EXPECT_GE(player_row(f.at(204)), 8);
    EXPECT_EQ(f.at(172).glyph(pipe_top + 1, player_col + 2), "上");
    EXPECT_EQ(f.at(203).glyph(pipe_top + 13, player_col + 2), "下");
    EXPECT_NE(k.transcript().find(success_story), std::string::npos);
}

// The pipe as the player sees it coming, ten columns ahead of him: rows 1-13
// of a pipe column, '#' a wall, '.' open, 'U' the gate's "上", 'L' its "下".
TEST_F(Level8, ObstaclesAndGatesAsDrawn) {
    struct Case {
        int column;
        const char* rows;
    } cases[] = {
        {88, "####......###"},  // the only passage: rows 5-10
        {94, ".......###..."},  // a block in rows 8-10
        {100, "###.........."}, {126, "###.......###"}, {135, "##..........#"}, {175, "UUUUUUULLLLLL"},  // gate 1
        {206, "UUUUUUULLLLLL"},  // gate 2
    };
    fly(con, w_in_frames(winning_pattern()));
    auto f = frames(con);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        const Screen& s = f.at(k.column - 10);  // drawn from column - 10 on
        for (int r = 1; r <= 13; ++r) {
            SCOPED_TRACE(r);
            const std::string g = s.glyph(pipe_top + r, 2 * 10);
            const int colour = s.colour(pipe_top + r, 2 * 10);
            switch (k.rows[r - 1]) {
            case '#':
                EXPECT_EQ(g, "墙");
                EXPECT_EQ(colour, col::light_green);
                break;
            case 'U':
                EXPECT_EQ(g, "上");
                EXPECT_EQ(colour, col::light_blue);
                break;
            case 'L':
                EXPECT_EQ(g, "下");
                EXPECT_EQ(colour, col::light_red);
                break;
            default:
                EXPECT_EQ(g, " ");
            }
        }
    }
}

TEST_F(Level8, EverySuccessfulRunPaysFifteenCoins) {
    cs[1] = 3;
    coin = 20;
    c[2] = 0;
    for (int run = 0; run < 2; ++run) con.keys({"2", "4", "", ""});
    con.hold_pattern(w_in_frames(winning_pattern()));
    run_until_keys_end([&] { menu(con); });

    auto waits = con.waits();
    ASSERT_EQ(waits.size(), 9u);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Screen& chapter = waits[4 * run + 1];
        EXPECT_GE(chapter.find_row("第八关:计算小能手(冒险中)"), 0);
        const Screen& first = waits[4 * run + 2];
        EXPECT_EQ(mileage(first), 0);
        EXPECT_EQ(player_row(first), 6);
        const Screen& ending = waits[4 * run + 3];
        EXPECT_EQ(ending.text(0), success_story);
        int row = ending.find_row("恭喜通关v1.1-pre2的全部内容!");
        ASSERT_GT(row, 0);
        EXPECT_EQ(ending.colour(row, 0), col::yellow);
        EXPECT_EQ(ending.text(row + 1), "该关卡的第三部分正在制作中,敬请期待!");
        EXPECT_EQ(ending.colour(row + 1, 0), col::yellow);
        EXPECT_GE(ending.find_row("恭喜获得:[金币]x15"), 0);
        EXPECT_GE(waits[4 * run + 4].find_row("请选择想要游玩的章节:"), 0);
    }
    // The story is told on each entry, straight before the first frame.
    const std::string story_end = "按W上升\n";
    size_t told = 0;
    for (size_t at = con.transcript().find(story_end); at != std::string::npos;
         at = con.transcript().find(story_end, at + 1))
        ++told;
    EXPECT_EQ(told, 2u);
    EXPECT_EQ(coin, 50);
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(cs[2], 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
    EXPECT_GE(con.screen().find_row("请选择想要游玩的章节:"), 0);

    // The last frame shows mileage 248 and no pipe; each run flies 248
    // frames of 50 ms.
    auto f = frames(con);
    EXPECT_EQ(f.rbegin()->first, 248);
    EXPECT_EQ(f.at(248).rows(), 2);
    // That last frame has no wait; it is held before the story.
    std::vector<Hold> held = holds(con);
    ASSERT_EQ(held.size(), 2u);
    for (const Hold& h : held) {
        EXPECT_EQ(mileage(h.screen), 248);
        EXPECT_EQ(h.screen.rows(), 2);
        EXPECT_EQ(h.next.text(0), success_story);
    }
    int frame_waits = 0;
    for (int ms : con.sleeps()) frame_waits += ms == 50;
    EXPECT_EQ(frame_waits, 2 * 248);
}

TEST_F(Level8, WrongAnswerAtEitherGateOnEveryDifficulty) {
    struct Case {
        int difficulty;
        const char *gate1, *gate2;
        int last_mileage;
        const char* question;
    } cases[] = {
        {1, "下", "下", 173, question1},
        {2, "下", "下", 173, question1},
        {3, "下", "下", 173, question1},
        // Gate 2 wants the lower half, whatever the question shows.
        {1, "上", "上", 204, question2_easy},
        {2, "上", "上", 204, question2_easy},
        {3, "上", "上", 204, question2_hard},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.difficulty * 10 + k.last_mileage);
        reset_state();
        c[1] = k.difficulty;
        ScriptConsole one;
        Pilot pilot(k.gate1, k.gate2);
        fly(one, [&](long long) { return pilot(one.screen()); });
        auto f = frames(one);
        ASSERT_EQ(f.rbegin()->first, k.last_mileage);
        const Screen& last = f.rbegin()->second;
        EXPECT_EQ(last.text(0), k.question);
        EXPECT_EQ(last.colour(0, 0), col::light_blue);
        int row = player_row(last);
        EXPECT_EQ(row <= 7, std::string(k.last_mileage == 173 ? k.gate1 : k.gate2) == "上") << row;
        std::vector<Hold> held = holds(one);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(mileage(held[0].screen), k.last_mileage);
        EXPECT_EQ(held[0].next.text(0), wrong_story);
        EXPECT_EQ(one.screen().text(0), wrong_story);
        EXPECT_NE(one.transcript().find("评价:建议买一本口算大通关进行练习\n过关失败\n\n按任意键返回首页\n"),
                  std::string::npos);
        EXPECT_EQ(coin, 0);
    }
}

TEST_F(Level8, HintLineChangesOneFrameAfterEachMark) {
    struct Case {
        int difficulty;
        int shown;  // mileage of the frame
        const char* text;
        int colour;
    } cases[] = {
        {2, 50, "按W上升 碰到墙壁就会G", col::light_magenta},
        {2, 51, "太棒了,看来你已经熟悉了基本操作!", col::yellow},
        {2, 70, "太棒了,看来你已经熟悉了基本操作!", col::yellow},
        {2, 71, "既然这样,就给你上点小难度吧!", col::light_blue},
        {2, 141, "这都能过去!!! 厉害啊!!!", col::light_magenta},
        {2, 151, "为了防止你玩游戏大脑爆炸,给你来一些计算题吧!", col::yellow},
        {2, 160, "为了防止你玩游戏大脑爆炸,给你来一些计算题吧!", col::yellow},
        {2, 161, question1, col::light_blue},
        {2, 180, question1, col::light_blue},
        {1, 181, question2_easy, col::light_blue},
        {2, 181, question2_easy, col::light_blue},
        {3, 181, question2_hard, col::light_blue},
        {3, 248, question2_hard, col::light_blue},
    };
    const std::set<int> w = winning_pattern();
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        SCOPED_TRACE(difficulty);
        reset_state();
        c[1] = difficulty;
        ScriptConsole one;
        fly(one, w_in_frames(w));
        EXPECT_EQ(one.screen().text(0), success_story);  // every difficulty passes the same way
        auto f = frames(one);
        for (const Case& k : cases) {
            if (k.difficulty != difficulty) continue;
            SCOPED_TRACE(k.shown);
            ASSERT_EQ(f.count(k.shown), 1u);
            EXPECT_EQ(f.at(k.shown).text(0), k.text);
            EXPECT_EQ(f.at(k.shown).colour(0, 0), k.colour);
        }
    }
}

}  // namespace bgz::test
