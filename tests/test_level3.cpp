// Level 3 played as a player plays it: the walk to the stone or monster,
// the pushes that open the hidden wall, the candies, the door and the one
// password entry. Hard mode draws its clues with rand(), so its runs start
// on the chapter-1 menu right after seeding the generator.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include "game/core/dice.h"

#include "level_walk.h"

namespace bgz::test {

namespace {

const std::string top = "墙墙墙墙墙墙墙墙墙墙墙墙";  // the map's top row

// Paths, one key per frame.
// Normal and hard: onto (1,3), then the pushes; the last one opens (1,4)
// and steps into it.
std::string open_wall(int pushes) { return "DD" + std::string(static_cast<size_t>(pushes), 'D'); }
const std::string wall_to_monster = "DDDSSAAAASSSDSSSAASA";  // (1,4) to (10,1)
const std::string wall_to_flower = "DDDSSAAAASSDDDSDDDD";  // (1,4) to the flower (6,10)
const std::string flower_to_monster = "AAAAWAAASDSSSAASA";  // (6,10) to (10,1)
const std::string flower_to_door = "WWWWW";  // (6,10) to (1,10)
// Easy: down onto the good candy (its story waits for a key), then on.
const std::string easy_candy = "SS.";
const std::string candy_to_stone = "SDDSSDSDDSSAAAASA";  // (3,1) to (10,1)
const std::string candy_to_poison = "SDDSSDSS";  // (3,1) to (8,4)
const std::string easy_to_door = "DDSSSSDDDSDDDD" + flower_to_door;  // past (2,3), open on easy

const char* const intro =
    "密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? 你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 "
    "上面显示:请输入3位密码 继续探索这里,试着找找关于密码的线索吧!";
const char* const candy_story =
    "你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, 唱着《七里香》继续前进";
const char* const poison_story =
    "你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 你一口吞下了糖果,不久就腹痛难忍,口吐白沫 "
    "你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!";
const char* const door_story =
    "你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 出于好奇,你往里面看去, "
    "你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去";
const char* const stone_story =
    "你来到突然出现的石头前,原来它才是真正的大门! 你用手触碰上面的符文,一个显示屏凭空出现 请输入密码";
const char* const monster_story =
    "你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! 密室里有一块石头,你用手触碰上面的符文, "
    "一个显示屏凭空出现:请输入密码!";
const char* const wrong_story =
    "你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! 地上突然裂开一个口子,你尖叫着掉了下去";
const char* const win_story =
    "你输完密码,石头上突然出现一条裂痕,你掉了下去 再次睁开眼时,你发现自己身处一个温馨的房间 "
    "难道......你已经回到家了吗?";

const std::string note_hint = "你在起点处发现一张纸条:你只有1次机会输入密码";
const std::string three_flowers = "你在地上发现了三朵小花,十分漂亮";
const std::string lost = "过关失败,按任意键返回主页";
const std::string home = "按任意键返回首页";
const std::string coins = "恭喜获得:[金币]x10";

std::string hard_flowers(int n) {
    return "你在地上发现了" + std::to_string(n) + "朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶";
}

// The clues hard mode draws from a seed: the flower count, then the pushes.
struct Draws {
    int flowers, pushes;
};
Draws draws(unsigned seed) {
    bgz::srand(seed);
    int f = bgz::rand() % 9 + 1;
    int t = bgz::rand() % 9 + 1;
    return {f, t};
}
// A seed whose draws are these.
unsigned seed_for(int flowers, int pushes) {
    for (unsigned k = 1;; ++k) {
        Draws d = draws(k);
        if (d.flowers == flowers && d.pushes == pushes) return k;
    }
}

// The walk from the start to the stone (easy) or the monster.
std::string to_password(int difficulty, int pushes) {
    return difficulty == 1 ? easy_candy + candy_to_stone : open_wall(pushes) + wall_to_monster;
}

bool shows(const Screen& s, const std::string& text) { return s.text().find(text) != std::string::npos; }

}  // namespace

class Level3 : public LevelWalk {
protected:
    Level3() {
        cs[1] = 2;
        c[2] = 1;  // stories off unless a test is about the intro
    }
    Pos at(const Screen& s) const { return player(s, top, 12); }
    static std::string cell(const Screen& s, Pos p) { return glyph(s, top, p); }

    // From the chapter-1 menu after seeding rand(): key 6, the script, then
    // the level returns there and the chapter menu returns.
    static void play_seeded(ScriptConsole& k, unsigned seed, const std::string& script) {
        bgz::srand(seed);
        k.key("6");
        walk(k, script);
        ch_case1(k);
        EXPECT_EQ(k.keys_left(), 0u);
    }
};

// ---- winning on easy and normal, from the main menu; first pass, then a second one

namespace {
struct Win {
    const char* name;
    int difficulty;
    std::string path;  // to the password prompt
    const char* scene;
    const char* password;
};
}  // namespace

class Level3Win : public Level3, public ::testing::WithParamInterface<Win> {};

TEST_P(Level3Win, FirstPassSavesSecondPassDoesNot) {
    const Win& run = GetParam();
    c[1] = run.difficulty;
    c[2] = 0;
    con.input(std::string(run.password) + "\n");
    play('6', "." + run.path + ".");

    // The intro waits without a prompt line.
    std::vector<Screen> w = con.waits();
    EXPECT_EQ(w.at(2).text(), typed(intro));
    std::vector<Screen> f = frames(top);
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f[0].text(0), note_hint);
    EXPECT_EQ(at(f[0]), (Pos{1, 1}));
    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
    // Every ending's last lines are plain white, after the coin line too.
    EXPECT_EQ(line_colour(end[0], coins), col::dark_yellow);
    EXPECT_EQ(line_colour(end[0], home), col::plain_white);
    // Every frame was waited on: none had to be held before a clear.
    EXPECT_TRUE(holds(con).empty());
    EXPECT_NE(con.transcript().find(typed(run.scene)), std::string::npos);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 10);
    EXPECT_EQ(read_file("userdata.txt"), out(10, 3, 0, ac, shop));

    // Passed before: no intro, no coins, no save.
    std::filesystem::remove("userdata.txt");
    con.input(std::string(run.password) + "\n");
    play('6', run.path + ".");
    end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), typed(win_story) + "\n\n" + home);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 10);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Walkthroughs, Level3Win,
                         ::testing::Values(
                             // The good candy's song, 七里香, gives 1, 3 and 7.
                             Win{"Easy", 1, to_password(1, 7), stone_story, "173"},
                             // Seven pushes open the wall; the monster swallows the player.
                             Win{"Normal", 2, to_password(2, 7), monster_story, "371"}),
                         param_name<Win>);

// ---- winning on hard: the clues come from the seeded generator

TEST_F(Level3, HardWinsWithTheDrawnCluesFirstPassOnly) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        reset_state();
        cs[1] = 2;
        c[1] = 3;
        c[2] = 1;
        const Draws d = draws(seed);
        const std::string password = std::to_string(100 + 10 * d.pushes + d.flowers);
        const std::string path = open_wall(d.pushes) + wall_to_flower + flower_to_monster;
        ScriptConsole k;
        k.input(password + "\n");
        play_seeded(k, seed, path + ".");

        std::vector<Screen> w = k.waits();
        // w[0] is the chapter menu; then one frame per press.
        auto frame = [&](size_t presses) { return w.at(1 + presses); };
        // The last push before the target leaves (1,4) a wall; the target
        // opens it and steps in.
        Screen before = frame(1 + static_cast<size_t>(d.pushes));
        EXPECT_EQ(at(before), (Pos{1, 3}));
        EXPECT_EQ(cell(before, {1, 4}), "墙");
        EXPECT_EQ(cell(before, {10, 1}), " ");
        Screen opened = frame(2 + static_cast<size_t>(d.pushes));
        EXPECT_EQ(at(opened), (Pos{1, 4}));
        EXPECT_EQ(cell(opened, {10, 1}), "怪");
        // On the flower: its count and the "一人站杆顶" note; the hint and
        // the flower stay after leaving it.
        size_t on_flower = open_wall(d.pushes).size() + wall_to_flower.size();
        EXPECT_EQ(at(frame(on_flower)), (Pos{6, 10}));
        EXPECT_EQ(frame(on_flower).text(0), hard_flowers(d.flowers));
        EXPECT_EQ(frame(on_flower - 1).text(0), note_hint);
        EXPECT_EQ(frame(on_flower + 1).text(0), hard_flowers(d.flowers));
        EXPECT_EQ(cell(frame(on_flower + 1), {6, 10}), "花");
        EXPECT_NE(k.transcript().find(typed(monster_story)), std::string::npos);
        EXPECT_EQ(w.back().text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
        EXPECT_EQ(line_colour(w.back(), coins), col::dark_yellow);
        EXPECT_EQ(line_colour(w.back(), home), col::plain_white);
        EXPECT_EQ(cs[1], 3);
        EXPECT_EQ(coin, 10);
        EXPECT_EQ(read_file("userdata.txt"), out(10, 3, 0, ac, shop));

        // Again with the same seed: same clues, nothing won, nothing saved.
        std::filesystem::remove("userdata.txt");
        ScriptConsole again;
        again.input(password + "\n");
        play_seeded(again, seed, path + ".");
        EXPECT_EQ(again.waits().back().text(), typed(win_story) + "\n\n" + home);
        EXPECT_EQ(coin, 10);
        EXPECT_FALSE(file_exists("userdata.txt"));
    }
}

// ---- the failure endings

namespace {
struct Lose {
    const char* name;
    int difficulty;
    std::string path;
    const char* story;
    const char* input;  // typed at the password prompt, if reached
};
}  // namespace

class Level3Lose : public Level3, public ::testing::WithParamInterface<Lose> {};

TEST_P(Level3Lose, NothingIsWon) {
    const Lose& run = GetParam();
    c[1] = run.difficulty;
    if (run.input) con.input(run.input);
    play('6', run.path + ".");

    std::vector<Screen> end = ending(top);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].text(), typed(run.story) + "\n\n" + lost);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 2);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

INSTANTIATE_TEST_SUITE_P(Endings, Level3Lose,
                         ::testing::Values(
                             // Easy: the good candy leaves a poisoned one at (8,4).
                             Lose{"EasyPoisonAfterTheGoodCandy", 1, easy_candy + candy_to_poison, poison_story,
                                  nullptr},
                             // Normal and hard: the candy at the start is poisoned.
                             Lose{"NormalPoisonAtTheStart", 2, "SS", poison_story, nullptr},
                             Lose{"EasyDoor", 1, easy_to_door, door_story, nullptr},
                             Lose{"NormalDoor", 2, open_wall(7) + wall_to_flower + flower_to_door, door_story, nullptr},
                             Lose{"EasyWrongPassword", 1, to_password(1, 7), wrong_story, "174\n"},
                             Lose{"NormalNotANumber", 2, to_password(2, 7), wrong_story, "abc\n"}),
                         param_name<Lose>);

// ---- leaving with Ctrl+Z

TEST_F(Level3, CtrlZMovesThenLeavesAndTheIntroComesBack) {
    c[1] = 1;
    c[2] = 0;
    // Round to (4,1), then W with Ctrl+Z: the step onto the good candy is
    // made, and the level is left before the candy is tested. The next
    // attempt tells the intro again and starts afresh from (1,1).
    play('6', ".DDSSSAA[^ZW]16.");

    EXPECT_EQ(con.transcript().find("唱着《七里香》"), std::string::npos);
    std::vector<Screen> w = con.waits();
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const Screen& s) { return s.text() == typed(intro); }), 2);
    std::vector<Screen> f = frames(top);
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(at(f[7]), (Pos{4, 1}));
    EXPECT_EQ(at(f[8]), (Pos{1, 1}));
    EXPECT_EQ(cell(f[8], {3, 1}), "糖");
    EXPECT_EQ(cs[1], 2);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

// ---- the push counter on normal

TEST_F(Level3, NormalPushesCountWhereverThePlayerStandsAndRestart) {
    // Onto (1,3); three blocked pushes; back to (1,1) and a push that
    // steps right from there; on (1,3) again the seventh push opens (1,4)
    // and moves into it. Back onto (1,3) restarts the counter, and seven
    // more pushes change nothing new; the level is still won.
    const std::string pushes =
        "DD"
        "DDD"
        "AA"
        "D"
        "D"
        "D"
        "D";
    con.input("137\n");
    play('6', pushes + "A" + "DDDDDDD" + wall_to_monster.substr(3) + ".");

    std::vector<Screen> f = frames(top);
    ASSERT_GT(f.size(), 20u);
    // The start area is closed on normal; the candy at (3,1) is poisoned.
    EXPECT_EQ(cell(f[0], {2, 3}), "墙");
    EXPECT_EQ(cell(f[0], {3, 1}), "糖");
    EXPECT_EQ(colour(f[0], top, {3, 1}), col::dark_red);
    EXPECT_EQ(at(f[5]), (Pos{1, 3}));
    EXPECT_EQ(at(f[7]), (Pos{1, 1}));
    EXPECT_EQ(at(f[9]), (Pos{1, 3}));
    EXPECT_EQ(at(f[10]), (Pos{1, 3}));  // six pushes: still shut
    EXPECT_EQ(cell(f[10], {1, 4}), "墙");
    EXPECT_EQ(cell(f[10], {10, 1}), " ");
    EXPECT_EQ(at(f[11]), (Pos{1, 4}));  // the seventh opens it and steps in
    EXPECT_EQ(cell(f[11], {10, 1}), "怪");
    EXPECT_EQ(colour(f[11], top, {10, 1}), col::light_blue);
    EXPECT_EQ(at(f[12]), (Pos{1, 3}));
    EXPECT_EQ(cell(f[12], {1, 4}), " ");
    EXPECT_EQ(at(f[19]), (Pos{1, 7}));
    EXPECT_EQ(cell(f[19], {1, 4}), " ");
    EXPECT_EQ(cell(f[19], {10, 1}), "怪");
    EXPECT_EQ(f[19].text(0), note_hint);
    EXPECT_EQ(ending(top).at(0).text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
    EXPECT_EQ(cs[1], 3);
}

// ---- easy: no pushes, the good candy

TEST_F(Level3, EasyWallNeverOpensTheGoodCandyPlacesTheStoneOnce) {
    c[1] = 1;
    con.input("713\n");
    // Nine pushes on (1,3), back to the candy, off it and onto it again,
    // then to the stone.
    play('6', "DD" + std::string(9, 'D') + "AASS." + "WS" + candy_to_stone + ".");

    std::vector<Screen> f = frames(top);
    ASSERT_GT(f.size(), 16u);
    EXPECT_EQ(cell(f[0], {3, 1}), "糖");
    EXPECT_EQ(colour(f[0], top, {3, 1}), col::light_red);
    EXPECT_EQ(cell(f[0], {2, 3}), " ");
    EXPECT_EQ(at(f[11]), (Pos{1, 3}));
    EXPECT_EQ(cell(f[11], {1, 4}), "墙");
    EXPECT_EQ(cell(f[11], {10, 1}), " ");
    // The candy's story waits with the game's prompt.
    std::vector<Screen> w = con.waits();
    auto story = std::find_if(w.begin(), w.end(), [](const Screen& s) { return shows(s, "唱着《七里香》继续前进"); });
    ASSERT_NE(story, w.end());
    EXPECT_EQ(story->text(), typed(candy_story) + "\n\n按任意键继续游戏");
    // Afterwards: the candy is gone, a poisoned one lies at (8,4), the stone at (10,1).
    EXPECT_EQ(at(f[15]), (Pos{3, 1}));
    EXPECT_EQ(cell(f[16], {3, 1}), " ");
    EXPECT_EQ(cell(f[16], {8, 4}), "糖");
    EXPECT_EQ(colour(f[16], top, {8, 4}), col::dark_red);
    EXPECT_EQ(cell(f[16], {10, 1}), "石");
    EXPECT_EQ(colour(f[16], top, {10, 1}), col::light_blue);
    // Stepping back onto the emptied cell tells nothing again.
    size_t told = 0;
    const std::string& all = con.transcript();
    for (size_t pos = all.find("唱着《七里香》"); pos != std::string::npos; pos = all.find("唱着《七里香》", pos + 1))
        ++told;
    EXPECT_EQ(told, 1u);
    EXPECT_NE(con.transcript().find(typed(stone_story)), std::string::npos);
    EXPECT_EQ(ending(top).at(0).text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
}

TEST_F(Level3, FlowerHintOnEasyAndNormalSpeaksOfThreeFlowers) {
    c[1] = 1;
    play('6', easy_to_door + ".");
    std::vector<Screen> f = frames(top);
    size_t on_flower = easy_to_door.size() - flower_to_door.size();
    ASSERT_GT(f.size(), on_flower + 1);
    EXPECT_EQ(f[on_flower - 1].text(0), note_hint);
    EXPECT_EQ(f[on_flower].text(0), three_flowers);
    EXPECT_EQ(f[on_flower].colour(0, 0), col::light_magenta);
    EXPECT_EQ(f[on_flower + 1].text(0), three_flowers);
    EXPECT_EQ(cell(f[on_flower + 1], {6, 10}), "花");
}

// ---- the password entry

namespace {
struct Entry {
    const char* name;
    int difficulty;
    const char* typed;
    bool accepted;
};
}  // namespace

class Level3Password : public Level3, public ::testing::WithParamInterface<Entry> {};

// Hard draws 6 flowers and 4 pushes here: the password is 146.
TEST_P(Level3Password, AcceptedOrNot) {
    const Entry& e = GetParam();
    c[1] = e.difficulty;
    con.input(std::string(e.typed) + "\n");
    int pushes = e.difficulty == 3 ? 4 : 7;
    play_seeded(con, seed_for(6, 4), to_password(e.difficulty, pushes) + ".");

    const Screen last = con.waits().back();
    if (e.accepted) {
        EXPECT_EQ(last.text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
        EXPECT_EQ(cs[1], 3);
    } else {
        EXPECT_EQ(last.text(), typed(wrong_story) + "\n\n" + lost);
        EXPECT_EQ(cs[1], 2);
        EXPECT_FALSE(file_exists("userdata.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Level3Password,
    ::testing::Values(
        Entry{"Easy173", 1, "173", true}, Entry{"Easy137", 1, "137", true}, Entry{"Easy713", 1, "713", true},
        Entry{"Easy731", 1, "731", true}, Entry{"Easy317", 1, "317", true}, Entry{"Easy371", 1, "371", true},
        Entry{"EasyLeadingZero", 1, "0173", true}, Entry{"EasyLeadingBlanks", 1, "   173", true},
        Entry{"Easy174", 1, "174", false}, Entry{"Easy1730", 1, "1730", false}, Entry{"Easy17", 1, "17", false},
        Entry{"EasyNegative", 1, "-173", false}, Entry{"EasyHardOnesAnswer", 1, "146", false},
        Entry{"EasyLetters", 1, "abc", false}, Entry{"Normal713", 2, "713", true}, Entry{"Normal0173", 2, "0173", true},
        Entry{"Normal377", 2, "377", false}, Entry{"NormalLetters", 2, "x173", false}, Entry{"Hard146", 3, "146", true},
        Entry{"Hard0146", 3, "0146", true}, Entry{"Hard641", 3, "641", false}, Entry{"Hard46", 3, "46", false},
        Entry{"Hard1460", 3, "1460", false}, Entry{"Hard246", 3, "246", false}, Entry{"Hard156", 3, "156", false},
        Entry{"Hard145", 3, "145", false}, Entry{"Hard173", 3, "173", false}, Entry{"HardLetters", 3, "abc", false}),
    param_name<Entry>);

// A console that notes whether the cursor shows while a number is read.
class CursorSpy : public ScriptConsole {
public:
    std::vector<bool> visible_at_read;
    std::optional<long long> read_int() override {
        visible_at_read.push_back(cursor_visible());
        return ScriptConsole::read_int();
    }
};

TEST_F(Level3, CursorShowsOnlyWhileThePasswordIsTyped) {
    CursorSpy k;
    k.show_cursor(false);  // as the game runs
    k.input("173\n");
    play_seeded(k, 1, to_password(2, 7) + ".");
    EXPECT_EQ(k.visible_at_read, std::vector<bool>{true});
    EXPECT_FALSE(k.cursor_visible());
    EXPECT_EQ(cs[1], 3);
}

// A bad entry costs that visit only: the next visit reads its password afresh.
TEST_F(Level3, NotANumberThenAGoodPasswordOnTheNextVisit) {
    // The rest of the bad line goes with it: 999 is never read.
    con.input("abc 999\n173\n");
    const std::string visit = to_password(2, 7) + ".";
    play('6', visit + "16" + visit);

    EXPECT_NE(con.transcript().find(typed(wrong_story)), std::string::npos);
    EXPECT_EQ(ending(top).at(0).text(), typed(win_story) + "\n\n" + coins + "\n\n" + home);
    EXPECT_TRUE(on_main_menu());
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(coin, 10);
}

}  // namespace bgz::test
