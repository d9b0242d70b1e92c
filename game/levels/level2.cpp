// Level 2, "第二关:千万别手欠!": one rule at a time above the map, and the
// way through breaks them. Easy: the phantom wall above the start, /tp, the
// hole beside the door. Normal: the hollow walls down column 1, /tp, the
// hole. Hard: the hollow walls, /kill (K, I, L, L), and the door itself,
// once the third rule shows in the wrong colour.
#include <string>

#include "game/core/toolkit.h"
#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int rows = 12, cols = 12;

// clang-format off
const int map2[rows * cols] = {
    1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

const Tiles tiles2{
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {2, "门", col::light_blue},
    {3, "樯", col::light_green},  // look-alike wall, on the outer ring
    {9, "墙", col::dark_green},  // hollow wall: walkable
};

constexpr Pos start{1, 1}, corridor{9, 1}, hole{9, 10}, door{10, 10};
constexpr int last_col = 10;  // the teleport and /kill land in this column

const char* const intro =
    N_("你的头上出现了一个提示:千万别手欠! 你瞬间回想起在一款名为蹦蹦怪盒子v2.5.0的游戏里的惨痛经历...... "
       "好在你积攒了足够的经验,继续努力吧!");
const char* const bump =
    N_("因为第一次的成功,你得意极了,以为自己学会了穿墙术 你猛地撞向矩阵的墙壁,墙壁质量巨好,你疼的呜哇乱叫");
const char* const phantom =
    N_("你想起了在家里打游戏玩坑图时的情景,每次都被幻象方块坑到 你试图穿越方块,你成功了, "
       "你在地图的另一个地方出现......");
const char* const paint =
    N_("你自以为发现了一面假墙,你十分兴奋,一头撞了上去 你的头上鼓起了一个大包,你仔细一看, "
       "发现这面墙上只是涂了一层荧光涂料......");
const char* const teleport =
    N_("因为一直被坑,你非常气恼,打算开指令过关,没想到真成功了 你输入了/tp指令来到了门前 "
       "但新的规则却给了你1000点暴击......");
const char* const refused =
    N_("你试图开指令过关,没想到作者开了防作弊系统 看来这个办法是行不通了,你只能另寻他路...... "
       "作者:哈哈,没想到吧!");
const char* const hollow =
    N_("你发现了有几堵墙的颜色不正常! 你试着用手触摸它们,果然是空心的!你赶紧顺着他们钻了进去 "
       "你成功了,你来到了地图的另一个地方......");
const char* const kill =
    N_("你觉得作者太玩不起了,干脆输入了/kill,没想到这个指令生效了 "
       "你赶紧在门前面设置了重生点,你被瞬间传送到门前 但新的规则却给了你1000点暴击......");

const char* const spring =
    N_("你因为通过了规则1感到得意,你试图打破规则向右走,你认为规则很菜, "
       "却发现你的面前出现了一个弹簧,你被弹飞了起来,变成了一只自由的小鸟 过关失败");
const char* const spike =
    N_("你试图打破规则向左走,你认为规则很菜, 却忘记了在蹦蹦怪盒子v2.5.0里的惨痛经历 "
       "你被突然出现的尖刺扎成了刺猬 过关失败");
const char* const door_bounce =
    N_("作为一个勇士,你用尽全身力气朝门撞去,但门的弹性很好 你以牛顿不能理解的角度在矩阵中托马斯回旋 过关失败");
const char* const door_win =
    N_("作为一个细心的小盆友,你发现规则的颜色不对! 你用尽全身力气朝门撞去,果然, "
       "门以牛顿不能理解的角度在矩阵中托马斯回旋 你赶紧跑了出去 已解锁第三关:我的密码!");
const char* const hole_win = N_("你发现墙上有一个洞,你钻了过去,眼前豁然开朗 已解锁第三关:我的密码!");

const char* const home = N_("按任意键回到首页");

// A story told during play, on a cleared screen.
void tell(Console& h, const char* text) {
    cls(h);
    story(h, text);
}

// The endings, chosen from the two flags. The hole exit clears the rule-1
// flag first, which is what picks the hole story.
void ending(Console& h, bool rule1, bool command, bool hard) {
    if (rule1 && !command) return failure(h, spring, home);
    if (!rule1 && !command) return failure(h, spike, home);
    if (!hard && rule1) return failure(h, door_bounce, home);
    if (rule1) {
        // The hard door: its own success prompt and key, then the reward
        // and a second key.
        cls(h);
        story(h, door_win, N_("通关成功,按任意键回到首页"));
        first_pass(h, 2, 10);
        pause(h);
        return;
    }
    // The hole: no prompt, one key after the reward.
    success(h, 2, hole_win);
}

}  // namespace

void case2(Console& h) {
    cls(h);
    if (intro_shown(2)) story(h, intro);

    const bool easy = c[1] == 1, hard = c[1] == 3;
    Grid g(rows, cols, map2);
    if (hard) g.set(9, 11, 1);  // the look-alike beside the door is a real wall
    if (easy) {  // no hollow walls
        g.set(2, 1, 1);
        g.set(6, 1, 1);
    }
    const Bounds bounds = Bounds::inner(g);
    Pos p = start;
    bool rule1 = false, command = false;
    int k = 0, i = 0, l = 0;  // the keys of /kill typed in stage 2 on hard
    auto stage = [&] { return !rule1 ? 1 : command ? 3 : 2; };

    for (;;) {
        cls(h);
        switch (stage()) {
        case 1:
            hint(h, N_("任务1:不要向左走!"));
            break;
        case 2:
            hint(h, N_("任务2:不要向右走!(提示:和MC指令有关)"));
            break;
        default:
            hint(h, N_("任务3:不要进门!"), hard ? col::dark_red : col::light_magenta);
            break;
        }
        draw_grid(h, g, tiles2, p);
        colorclear(h);
        pause(h);

        // D, A and S break the rules here before they move; an ending
        // leaves the frame at once.
        if (h.held('D')) {
            if (stage() == 3 && !hard && p == hole) {
                rule1 = false;
                return ending(h, rule1, command, hard);
            }
            if (stage() == 2) return ending(h, rule1, command, hard);
            try_move(g, p, 0, 1, bounds);
        }
        if (h.held('A')) {
            if (stage() == 1) return ending(h, rule1, command, hard);
            if (stage() == 2)
                tell(h, bump);
            else
                try_move(g, p, 0, -1, bounds);
        }
        if (h.held('S')) {
            if (stage() == 2) {
                // Never down in stage 2; only a real wall below hurts.
                if (p.row + 1 > bounds.bottom || g.get(p.row + 1, p.col) == 1) tell(h, bump);
            } else {
                try_move(g, p, 1, 0, bounds);
            }
        }
        // The door is tested before W.
        if (p == door && stage() == 3) return ending(h, rule1, command, hard);
        if (h.held('W')) {
            if (p == start && easy) {
                rule1 = true;
                p.row = corridor.row;
                g.set(8, 1, 1);  // the way back up is closed
                tell(h, phantom);
            } else if (p == start) {
                tell(h, paint);
            } else {
                try_move(g, p, -1, 0, bounds);
            }
        }
        if (exit(h)) return;
        if (h.held('T') && stage() == 2) {
            cls(h);
            if (hard) {
                story(h, refused);
            } else {
                command = true;
                p.col = last_col;
                story(h, teleport);
            }
        }
        if (stage() == 2 && hard) {
            if (h.held('K')) ++k;
            if (h.held('I')) ++i;
            if (h.held('L')) ++l;
        }
        if (p == corridor && stage() == 1 && !easy) {
            tell(h, hollow);
            rule1 = true;
        }
        if (k == 1 && i == 1 && l == 2 && hard && stage() == 2) {
            cls(h);
            command = true;
            p.col = last_col;
            story(h, kill);
        }
    }
}

}  // namespace bgz
