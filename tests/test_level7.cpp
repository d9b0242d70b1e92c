// Level 7, the boss: walkthroughs from the main menu on the scripted console.
//
// The routes are found on the level's own map by a small planner that knows
// how the monster chases (two cells a frame toward the player, rows first,
// through walls), when the boss wakes and how the spike front sweeps, so a
// walkthrough never walks into the monster or the spikes by accident.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/levels/level.h"
#include "game/levels/level7_map.h"
#include "game/screens/screens.h"
#include "support.h"

namespace bgz::test {
namespace {

constexpr int rows7 = map7_rows, cols7 = map7_cols;
constexpr Pos boss_cell{20, 24};
constexpr Pos gone{-1000, -1000};  // the monster sent off the map

int tile(Pos p) {
    if (p.row < 0 || p.row >= rows7 || p.col < 0 || p.col >= cols7) return 1;
    return map7[p.row * cols7 + p.col];
}
bool walkable(Pos p) {
    int t = tile(p);
    return p.row >= 1 && p.row <= 24 && p.col >= 1 && p.col <= 29 && t != 1 && t != 3 && t != 9;
}
bool in_wake_zone(Pos p) { return std::abs(p.row - boss_cell.row) <= 3 || std::abs(p.col - boss_cell.col) <= 3; }

// ---- the route planner

// Where a walk has left things: the player, the monster, the lamp, the front.
struct Walk {
    Pos player{1, 1};
    Pos monster{7, 13};
    bool lamp_taken = false;
    bool awake = false;
    int front = -1;
    bool hard = false;

    long long key() const {
        long long k = player.row * 40 + player.col;
        k = k * 2600 + (monster == gone ? 2599 : (monster.row + 10) * 50 + (monster.col + 10));
        k = k * 64 + front + 1;
        return k * 4 + lamp_taken * 2 + awake;
    }
};

// One frame as the player lives it: a move, then the lamp or the monster's
// two cells, the front, the wake. False when the frame kills or catches.
bool frame(Walk& w, char move, const std::function<bool(Pos)>& avoid) {
    Pos to = w.player;
    if (move == 'D') ++to.col;
    if (move == 'A') --to.col;
    if (move == 'S') ++to.row;
    if (move == 'W') --to.row;
    if (move && walkable(to)) {
        if (avoid && avoid(to)) return false;
        if (to.col <= w.front) return false;  // swept by the spikes
        w.player = to;
    }
    if (tile(w.player) == 4 && !w.lamp_taken) {
        w.lamp_taken = true;  // the monster waits this frame
        return true;
    }
    if (w.awake) ++w.front;
    Pos& m = w.monster;
    if (m != gone) {
        if (w.player.row != m.row)
            m.row += w.player.row < m.row ? -2 : 2;
        else
            m.col += w.player.col < m.col ? -2 : 2;
    }
    if (in_wake_zone(w.player)) {
        w.awake = true;
        if (!w.hard) m = gone;
    }
    return m != w.player;
}

// The shortest key sequence from w to a state the goal accepts; w becomes
// that state.
std::vector<std::string> route(Walk& w, const std::function<bool(const Walk&)>& goal,
                               const std::function<bool(Pos)>& avoid = {}) {
    struct Node {
        Walk w;
        long long parent;
        char move;
    };
    std::unordered_map<long long, Node> seen;
    std::deque<Walk> todo{w};
    seen.emplace(w.key(), Node{w, -1, 0});
    while (!todo.empty()) {
        Walk at = todo.front();
        todo.pop_front();
        if (goal(at)) {
            std::vector<std::string> keys;
            for (long long k = at.key(); seen.at(k).parent != -1; k = seen.at(k).parent)
                keys.insert(keys.begin(), seen.at(k).move ? std::string(1, seen.at(k).move) : "");
            w = at;
            return keys;
        }
        for (char move : {'D', 'A', 'S', 'W', '\0'}) {
            Walk next = at;
            if (!frame(next, move, avoid)) continue;
            if (seen.emplace(next.key(), Node{next, at.key(), move}).second) todo.push_back(next);
        }
    }
    ADD_FAILURE() << "no route";
    return {};
}

std::function<bool(const Walk&)> at(Pos p) {
    return [p](const Walk& w) { return w.player == p; };
}
// The player stays out of the wake zone and off these cells.
std::function<bool(Pos)> asleep_and_off(std::vector<Pos> cells) {
    return [cells](Pos p) {
        for (Pos c : cells)
            if (p == c) return true;
        return in_wake_zone(p);
    };
}
std::function<bool(Pos)> off(std::vector<Pos> cells) {
    return [cells](Pos p) {
        for (Pos c : cells)
            if (p == c) return true;
        return false;
    };
}

const std::vector<Pos> blue_bullets{{7, 5}, {11, 9}, {13, 3}};
constexpr Pos lamp_cell{5, 1}, yellow_cell{13, 18};

// ---- the screen

// The grid's first screen row: the hint lines above it (three while the
// boss sleeps, four once it is awake).
int grid_top(const Screen& s) { return s.find_row("规则3:不要攻击boss!") >= 0 ? 4 : 3; }
std::string glyph_at(const Screen& s, Pos p) { return s.glyph(grid_top(s) + p.row, 2 * p.col); }
int colour_at(const Screen& s, Pos p) { return s.colour(grid_top(s) + p.row, 2 * p.col); }
Pos player_on(const Screen& s) {
    for (int r = 0; r < rows7; ++r)
        for (int k = 0; k < cols7; ++k)
            if (glyph_at(s, {r, k}) == "我") return {r, k};
    return {-1, -1};
}

// The screen during the last long sleep (the 2-second waits; the story's
// 30 ms a byte leave no snapshot).
Screen at_sleep(const ScriptConsole& k) {
    Screen last;
    for (const Snapshot& s : k.snapshots())
        if (std::string(s.reason) == "sleep") last = s.screen;
    return last;
}

const char* const caught_text = "你被怪物抓住了";
const char* const home = "请选择想要游玩的章节:";

class Level7 : public GameTest {
protected:
    Level7() {
        cs[1] = 6;
        shop[0] = 1;
        c[2] = 1;  // stories are tested once, in the first-pass walkthrough
    }
    // Main menu: chapter 1, then level 7; the chapter menu's countdown runs.
    void enter(ScriptConsole& k) { k.keys({"1", "0"}); }
    void keys(ScriptConsole& k, const std::vector<std::string>& moves) {
        for (const std::string& m : moves) k.key(m);
    }
    // Plays until the script ends on the main menu, which must be showing.
    void play(ScriptConsole& k) {
        try {
            menu(k);
        } catch (const ScriptEnd& e) {
            EXPECT_EQ(e.what, "keys");
        }
        EXPECT_GE(k.screen().find_row(home), 0) << k.screen().text();
    }
};

TEST_F(Level7, MissingGunRefusesForTwoSecondsWithoutAKey) {
    shop[0] = 0;
    enter(con);
    play(con);
    EXPECT_EQ(con.wait_count(), 2);  // the two menus' keys; the refusal takes none
    ASSERT_GE(con.sleeps().size(), 2u);
    EXPECT_EQ(con.sleeps().back(), 2000);
    Screen s = at_sleep(con);
    EXPECT_EQ(s.text(0), "新·蹦蹦怪盒子");
    const std::pair<const char*, int> lines[] = {
        {"温馨提示:", col::dark_grey},
        {"通过此关需要商品[能量弹枪],请先前往商店购买", col::light_red},
        {"作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!", col::light_magenta},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.text(1 + i), lines[i].first);
        EXPECT_EQ(s.colour(1 + i, 0), lines[i].second);
    }
    EXPECT_EQ(s.rows(), 4);
    EXPECT_EQ(cs[1], 6);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

// The winning line: the yellow bullet, then straight to the boss without a
// blue bullet, and Ctrl+S from two rows above it.
struct Plan {
    std::vector<std::string> keys;
    size_t yellow;  // moves up to the yellow bullet
};
Plan winning_route() {
    Walk w;
    Plan plan{route(w, at(yellow_cell), asleep_and_off(blue_bullets)), 0};
    plan.yellow = plan.keys.size();
    for (const std::string& k : route(w, at({18, 24}), off(blue_bullets))) plan.keys.push_back(k);
    plan.keys.push_back("^S");
    return plan;
}

TEST_F(Level7, FirstPassVictoryFinishesChapterOneAndSaves) {
    c[2] = 0;
    const Plan plan = winning_route();
    const std::vector<std::string>& moves = plan.keys;
    enter(con);
    con.key("");  // the intro's prompt
    keys(con, moves);
    con.key("");  // the victory story's key
    play(con);

    EXPECT_NE(con.transcript().find("你乘坐电梯来到了下一个矩阵\n这个矩阵比其他的都大了很多"), std::string::npos);
    EXPECT_EQ(con.transcript().find(caught_text), std::string::npos);
    std::vector<Screen> waits = con.waits();
    EXPECT_EQ(waits.at(2).text(waits.at(2).rows() - 1), "按任意键开始挑战!");
    EXPECT_EQ(waits.at(2).text(waits.at(2).rows() - 2), "");

    // The frame after stepping on the yellow bullet.
    const Screen& y = waits.at(3 + plan.yellow);
    EXPECT_EQ(y.text(0), "剩余弹药:-2147483646");
    EXPECT_EQ(y.text(2), "原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)");
    EXPECT_EQ(y.colour(2, 0), col::light_cyan);
    EXPECT_EQ(player_on(y), yellow_cell);

    // The shot overflows the counter: the lit map stays for two seconds.
    Screen lit = at_sleep(con);
    EXPECT_EQ(lit.text(0), "剩余弹药:9223372036854775807");
    EXPECT_EQ(lit.text(2), "规则2:触发boss前,不要试图使用任何武器!");
    EXPECT_EQ(lit.text(3), "规则3:不要攻击boss!");
    EXPECT_EQ(lit.colour(3, 0), col::light_green);
    for (int r = 0; r < rows7; ++r)
        for (int k = 0; k < cols7; ++k) {
            Pos p{r, k};
            if (p == Pos{19, 24}) {
                EXPECT_EQ(glyph_at(lit, p), "我");
            } else if (p == boss_cell) {
                EXPECT_EQ(glyph_at(lit, p), "怪");
                EXPECT_EQ(colour_at(lit, p), col::dark_red);
            } else {
                EXPECT_EQ(glyph_at(lit, p), "光") << r << "," << k;
                EXPECT_EQ(colour_at(lit, p), col::light_blue);
            }
        }

    const Screen& end = waits.at(waits.size() - 2);
    EXPECT_GE(end.find_row("敬请期待:[第二章节:管道追踪]"), 0);
    EXPECT_GE(end.find_row("恭喜获得:[金币]x20"), 0);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(cs[1], 7);
    EXPECT_EQ(read_file("userdata.txt"), out(20, 7, 0, ac, shop));

    const Screen& menu_after = con.screen();
    int row = menu_after.find_row("第一章节:矩阵探秘(已通关)");
    ASSERT_GE(row, 0);
    EXPECT_EQ(menu_after.colour(row, 0), col::light_green);
    EXPECT_EQ(menu_after.text(row + 1), "第二章节:管道追踪(冒险中)");
    EXPECT_EQ(menu_after.colour(row + 1, 0), col::light_red);

    // Again: no intro (no longer the next level), no coins, no save.
    std::filesystem::remove("userdata.txt");
    ScriptConsole again;
    enter(again);
    keys(again, moves);
    again.key("");
    play(again);
    EXPECT_EQ(again.transcript().find("你乘坐电梯"), std::string::npos);
    EXPECT_NE(again.transcript().find("敬请期待:[第二章节:管道追踪]"), std::string::npos);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(cs[1], 7);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

// The drawing after the n-th move (stories hidden: the menus took waits 0, 1).
const Screen& drawing(const std::vector<Screen>& waits, size_t n) { return waits.at(2 + n); }

int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST_F(Level7, FirstDrawingsShowTheRulesAndTheDarkElevator) {
    enter(con);
    con.keys({"S", "S", "^Z"});
    play(con);

    std::vector<Screen> waits = con.waits();
    const Screen& s = drawing(waits, 0);
    // Three hint lines, the grid straight under them.
    const std::pair<const char*, int> hints[] = {
        {"剩余弹药:0", col::light_magenta},
        {"规则1:不要捡黄色的子弹!", col::light_green},
        {"规则2:触发boss前,不要试图使用任何武器!", col::light_green},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.text(i), hints[i].first);
        EXPECT_EQ(s.colour(i, 0), hints[i].second);
    }
    EXPECT_EQ(s.find_row("规则3:不要攻击boss!"), -1);
    std::string fog;
    for (int k = 4; k < cols7; ++k) fog += "??";
    EXPECT_EQ(s.text(3 + 0), "墙门墙墙" + fog);
    EXPECT_EQ(s.text(3 + 1), "墙我墙" + std::string("  ") + fog);
    EXPECT_EQ(s.text(3 + 3), "墙  墙" + std::string("  ") + fog);
    EXPECT_EQ(s.text(3 + 4), std::string(2 * cols7, '?'));
    EXPECT_EQ(s.rows(), 3 + rows7);
    EXPECT_EQ(colour_at(s, {1, 1}), col::plain_white);
    EXPECT_EQ(colour_at(s, {0, 1}), col::light_blue);  // the elevator's door
    EXPECT_EQ(colour_at(s, {1, 0}), col::light_blue);  // and its walls
    EXPECT_EQ(colour_at(s, {1, 2}), col::light_blue);
    EXPECT_EQ(colour_at(s, {0, 3}), col::light_green);
    EXPECT_EQ(colour_at(s, {1, 4}), col::dark_grey);
    EXPECT_EQ(colour_at(s, {24, 29}), col::dark_grey);

    // Two rows down the flashlight comes into sight.
    const Screen& lamp = drawing(waits, 2);
    EXPECT_EQ(player_on(lamp), (Pos{3, 1}));
    EXPECT_EQ(glyph_at(lamp, lamp_cell), "电");
    EXPECT_EQ(colour_at(lamp, lamp_cell), col::light_red);
}

TEST_F(Level7, CaughtBeforeTheFrontSendsPlayerAndMonsterBack) {
    // Standing in the elevator: the monster comes down to row 1, then along it.
    enter(con);
    con.key("", 9);
    con.key("", 20);  // at (3,1) now; a monster left at (1,1) would catch at once
    con.key("^Z");
    play(con);

    std::vector<Screen> waits = con.waits();
    EXPECT_EQ(glyph_at(drawing(waits, 7), {1, 5}), "?");  // still in the fog
    EXPECT_EQ(glyph_at(drawing(waits, 8), {1, 3}), "怪");
    EXPECT_EQ(colour_at(drawing(waits, 8), {1, 3}), col::plain_white);

    Screen caught = at_sleep(con);
    EXPECT_EQ(caught.text(3 + rows7), "");
    EXPECT_EQ(caught.text(4 + rows7), caught_text);
    EXPECT_EQ(caught.colour(4 + rows7, 0), col::dark_red);
    EXPECT_EQ(con.sleeps().back(), 2000);
    EXPECT_EQ(player_on(drawing(waits, 9)), (Pos{3, 1}));
    EXPECT_EQ(player_on(drawing(waits, 29)), (Pos{3, 1}));
    EXPECT_EQ(count(con.transcript(), caught_text), 1);
    EXPECT_EQ(cs[1], 6);
}

TEST_F(Level7, FiringWhileTheBossSleepsBlowsThePlayerBackToTheStart) {
    struct Case {
        const char* chord;
        Pos drawn;  // where the chord's own move left the player
    } cases[] = {{"^D", {4, 3}}, {"^A", {4, 1}}, {"^S", {4, 2}}, {"^W", {4, 2}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chord);
        reset_state();
        cs[1] = 6;
        shop[0] = 1;
        c[2] = 1;
        ScriptConsole one;
        enter(one);
        one.keys({"S", "S", "S", "D", k.chord, "", "^Z"});
        play(one);

        Screen before = at_sleep(one);
        EXPECT_EQ(player_on(before), k.drawn);
        EXPECT_EQ(std::count(one.sleeps().begin(), one.sleeps().end(), 2000), 1);
        std::vector<Screen> waits = one.waits();
        const Screen& told = waits.at(7);
        EXPECT_EQ(told.text(0), "你试图违反规则2使用自己的[能量手枪],结果它炸膛了");
        EXPECT_EQ(told.text(1), "你被炸回了重生点");
        EXPECT_EQ(told.text(2), "");
        EXPECT_EQ(told.text(3), "按任意键继续游戏");
        // The story's promise is kept: back on the start cell.
        EXPECT_EQ(player_on(waits.at(8)), (Pos{1, 1}));
        EXPECT_EQ(waits.at(8).text(2), "规则2:触发boss前,不要试图使用任何武器!");
        EXPECT_EQ(cs[1], 6);
    }
}

// Slapped: the boss at (1,1), the player below four new walls, rule 3 in red
// for two seconds, then the slap story and back home.
void expect_slap(const ScriptConsole& k, const char* ammo) {
    Screen s = at_sleep(k);
    EXPECT_EQ(s.text(0), std::string("剩余弹药:") + ammo);
    EXPECT_EQ(s.text(3), "规则3:不要攻击boss!");
    EXPECT_EQ(s.colour(3, 0), col::light_red);
    EXPECT_EQ(player_on(s), (Pos{23, 23}));
    EXPECT_EQ(glyph_at(s, {1, 1}), "怪");
    EXPECT_EQ(colour_at(s, {1, 1}), col::dark_red);
    for (Pos wall : {Pos{22, 22}, Pos{22, 23}, Pos{22, 24}, Pos{23, 24}}) {
        EXPECT_EQ(glyph_at(s, wall), "墙");
        EXPECT_EQ(colour_at(s, wall), col::light_green);
    }
    EXPECT_NE(glyph_at(s, boss_cell), "怪");
    std::vector<Screen> waits = k.waits();
    const Screen& told = waits.at(waits.size() - 2);
    EXPECT_EQ(told.text(0), "规则突然变了一个颜色,你被boss一巴掌轰飞了出去");
    EXPECT_EQ(told.text(1), "boss趁机瞬移到了地图外面");
    EXPECT_EQ(told.text(2), "过关失败");
    EXPECT_EQ(told.text(3), "");
    EXPECT_EQ(told.text(4), "按任意键返回首页");
    EXPECT_EQ(cs[1], 6);
    EXPECT_EQ(coin, 0);
    EXPECT_FALSE(file_exists("userdata.txt"));
}

TEST_F(Level7, ShotsHitFromOneOrTwoCellsAfterTheChordsOwnMove) {
    struct Case {
        Pos from;
        const char* chord;
        bool hit;
        Pos to;  // where a miss leaves the player
    } cases[] = {
        {{20, 26}, "^A", true, {}},  // moves to (20,25), one cell off
        {{18, 24}, "^S", true, {}},  // moves to (19,24)
        {{23, 24}, "^W", true, {}},  // moves to (22,24), two cells off
        {{20, 25}, "^A", false, {20, 24}},  // onto the boss's own cell
        {{20, 21}, "^D", false, {20, 21}},  // (20,22) is a wall: three cells off
        {{20, 23}, "^D", false, {20, 24}},  // onto the boss
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from.row) + "," + std::to_string(k.from.col) + " " + k.chord);
        reset_state();
        cs[1] = 6;
        shop[0] = 1;
        c[2] = 1;
        Walk w;
        std::vector<Pos> bullets = blue_bullets;
        bullets.push_back(yellow_cell);
        std::vector<std::string> moves = route(w, at(k.from), off(bullets));
        ScriptConsole one;
        enter(one);
        keys(one, moves);
        one.key(k.chord);
        if (k.hit) {
            one.key("");  // the slap story's key
            play(one);
            expect_slap(one, "-1");  // a hit needs no ammunition
        } else {
            one.key("^Z");
            play(one);
            std::vector<Screen> waits = one.waits();
            const Screen& after = waits.at(waits.size() - 2);
            EXPECT_EQ(player_on(after), k.to);
            EXPECT_EQ(after.text(0), "剩余弹药:0");
            EXPECT_EQ(after.text(3), "规则3:不要攻击boss!");
            EXPECT_EQ(after.colour(3, 0), col::light_green);
            EXPECT_EQ(one.transcript().find("轰飞"), std::string::npos);
        }
    }
}

TEST_F(Level7, YellowThenBlueBulletMakesTheShotASlap) {
    Walk w;
    auto is_blue = [](Pos p) {
        for (Pos b : blue_bullets)
            if (p == b) return true;
        return false;
    };
    std::vector<std::string> moves = route(w, at(yellow_cell), asleep_and_off(blue_bullets));
    const size_t yellow = moves.size();
    for (const std::string& k : route(
             w, [&](const Walk& x) { return is_blue(x.player); }, asleep_and_off({yellow_cell})))
        moves.push_back(k);
    const size_t blue = moves.size();
    const Pos taken = w.player;
    std::vector<Pos> keep_off{yellow_cell};
    for (Pos b : blue_bullets)
        if (b != taken) keep_off.push_back(b);
    for (const std::string& k : route(w, at({18, 24}), off(keep_off))) moves.push_back(k);

    enter(con);
    keys(con, moves);
    con.keys({"^S", ""});
    play(con);

    std::vector<Screen> waits = con.waits();
    EXPECT_EQ(drawing(waits, yellow).text(0), "剩余弹药:-2147483646");
    EXPECT_EQ(drawing(waits, blue).text(0), "剩余弹药:-2147483645");
    EXPECT_EQ(drawing(waits, blue).colour(2, 0), col::light_cyan);
    // The first drawing of the whole map: only the blue bullet taken is
    // gone; the yellow one stays.
    const Screen* woke = nullptr;
    for (size_t n = blue; !woke; ++n)
        if (drawing(waits, n).find_row("规则3:不要攻击boss!") >= 0) woke = &drawing(waits, n);
    for (Pos b : blue_bullets) {
        EXPECT_EQ(glyph_at(*woke, b), b == taken ? " " : "弹");
        if (b != taken) {
            EXPECT_EQ(colour_at(*woke, b), col::dark_blue);
        }
    }
    EXPECT_EQ(glyph_at(*woke, yellow_cell), "弹");
    EXPECT_EQ(colour_at(*woke, yellow_cell), col::dark_yellow);
    expect_slap(con, "-2147483646");
}

TEST_F(Level7, FlashlightWidensTheWindowAndHoldsTheMonsterForAFrame) {
    // Wait at (4,1) until the monster stands where its next step would catch
    // the player on the flashlight's cell.
    Walk w;
    std::vector<std::string> moves = route(
        w,
        [](const Walk& x) {
            return x.player == Pos{4, 1} &&
                   (x.monster == Pos{5, 3} || x.monster == Pos{3, 1} || x.monster == Pos{7, 1});
        },
        asleep_and_off({lamp_cell}));
    const Pos monster = w.monster;
    enter(con);
    keys(con, moves);
    con.keys({"S", "^Z"});
    play(con);

    auto window = [](const Screen& s) {
        int rmin = 99, rmax = -1, kmin = 99, kmax = -1;
        for (int r = 0; r < rows7; ++r)
            for (int k = 0; k < cols7; ++k)
                if (glyph_at(s, {r, k}) != "?") {
                    rmin = std::min(rmin, r), rmax = std::max(rmax, r);
                    kmin = std::min(kmin, k), kmax = std::max(kmax, k);
                }
        return std::vector<int>{rmin, rmax, kmin, kmax};
    };
    std::vector<Screen> waits = con.waits();
    const Screen& before = drawing(waits, moves.size());
    const Screen& after = drawing(waits, moves.size() + 1);
    EXPECT_EQ(window(before), (std::vector<int>{2, 6, 0, 3}));  // 5 x 5, cut by the left edge
    EXPECT_EQ(window(after), (std::vector<int>{2, 8, 0, 4}));  // 7 x 7
    EXPECT_EQ(glyph_at(before, monster), "怪");
    EXPECT_EQ(player_on(after), lamp_cell);
    EXPECT_EQ(glyph_at(after, monster), "怪");  // it did not move
    EXPECT_EQ(con.transcript().find(caught_text), std::string::npos);
}

TEST_F(Level7, NormalWakeSendsTheMonsterOffTheMapForGood) {
    Walk w;
    const Pos wake{17, 3};
    std::vector<std::string> moves = route(w, at(wake), [&](Pos p) { return in_wake_zone(p) && p != wake; });
    const size_t woke = moves.size();
    enter(con);
    keys(con, moves);
    con.keys({"W", "W", "W"});  // out of the wake zone, ahead of the front
    con.key("", 12);
    con.key("^Z");
    play(con);

    std::vector<Screen> waits = con.waits();
    for (size_t n = woke; n <= woke + 15; ++n) {
        const Screen& s = drawing(waits, n);
        int figures = 0;
        for (int r = 0; r < rows7; ++r)
            for (int k = 0; k < cols7; ++k) {
                EXPECT_NE(glyph_at(s, {r, k}), "?");
                figures += glyph_at(s, {r, k}) == "怪";
            }
        EXPECT_EQ(figures, 1) << n;  // the boss alone
    }
    EXPECT_EQ(player_on(drawing(waits, woke + 15)), (Pos{14, 3}));
    EXPECT_EQ(con.transcript().find(caught_text), std::string::npos);
}

TEST_F(Level7, HardWakeAtColumnThreeThenTheSpikeFrontAndTheMonster) {
    c[1] = 3;
    Walk w;
    w.hard = true;
    const Pos wake{17, 3};  // |17 - 20| = 3: the cross reaches the far left
    std::vector<std::string> moves = route(w, at(wake), [&](Pos p) { return in_wake_zone(p) && p != wake; });
    const size_t woke = moves.size();
    enter(con);
    keys(con, moves);
    con.key("", 40);  // stand still while the front sweeps the map
    con.keys({"W", ""});
    play(con);

    std::vector<Screen> waits = con.waits();
    const Screen& lit = drawing(waits, woke);
    EXPECT_EQ(lit.text(3), "规则3:不要攻击boss!");
    for (int r = 0; r < rows7; ++r)
        for (int k = 0; k < cols7; ++k) EXPECT_NE(glyph_at(lit, {r, k}), "?") << r << "," << k;
    EXPECT_EQ(glyph_at(lit, w.monster), "怪");  // hard: the monster stays
    EXPECT_EQ(glyph_at(lit, boss_cell), "怪");
    EXPECT_EQ(glyph_at(lit, {8, 0}), "墙");

    // The front moves from the frame after the wake and takes column 0 in
    // the drawing after that; a taken column shows spikes once, then light.
    EXPECT_EQ(glyph_at(drawing(waits, woke + 1), {8, 0}), "刺");
    EXPECT_EQ(colour_at(drawing(waits, woke + 1), {8, 0}), col::dark_grey);
    EXPECT_EQ(glyph_at(drawing(waits, woke + 1), {8, 1}), "墙");
    EXPECT_EQ(glyph_at(drawing(waits, woke + 2), {8, 0}), "光");
    EXPECT_EQ(colour_at(drawing(waits, woke + 2), {8, 0}), col::light_blue);
    EXPECT_EQ(glyph_at(drawing(waits, woke + 2), {8, 1}), "刺");

    // Standing still: never taken, caught without being sent back.
    for (size_t n = woke; n <= woke + 40; ++n) EXPECT_EQ(player_on(drawing(waits, n)), wake) << n;
    EXPECT_GE(count(con.transcript(), caught_text), 1);
    const Screen& swept = drawing(waits, woke + 40);
    EXPECT_EQ(glyph_at(swept, {16, 3}), "光");
    EXPECT_EQ(glyph_at(swept, {20, 28}), "光");

    // One step onto the spikes.
    const Screen& told = waits.at(waits.size() - 2);
    EXPECT_EQ(told.text(0), "你被boss召唤的尖刺扎到了");
    EXPECT_EQ(told.text(1), "过关失败");
    EXPECT_EQ(told.text(2), "");
    EXPECT_EQ(told.text(3), "按任意键继续游戏");
    EXPECT_EQ(cs[1], 6);
}

}  // namespace
}  // namespace bgz::test
