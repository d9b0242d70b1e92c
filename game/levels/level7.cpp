// Level 7, "第七关:千万别手欠2(boss!)": the boss of chapter 1. A dark maze,
// a monster that chases through walls, three rules that lie, a spike front
// once the boss wakes, and a winning shot that only works with the
// ammunition the yellow bullet "overflowed".
#include <cstdint>
#include <string>

#include "game/core/toolkit.h"
#include "game/levels/level.h"
#include "game/levels/level7_map.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

// clang-format off
const int map7[map7_rows * map7_cols] = {
    3, 9, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1,
    3, 0, 3, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1,
    3, 0, 3, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1,
    1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1,
    1, 4, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1,
    1, 0, 0, 0, 0, 5, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1,
    1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1,
    1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1,
    1, 0, 1, 0, 0, 0, 0, 0, 0, 5, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 1,
    1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1,
    1, 0, 1, 5, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 6, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1,
    1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1,
    1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

namespace {

using i64 = std::int64_t;

constexpr int lamp = 4, blue_bullet = 5, yellow_bullet = 6, lit = -1;

const Tiles tiles7{
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {3, "墙", col::light_blue},
    {lamp, "电", col::light_red},
    {blue_bullet, "弹", col::dark_blue},
    {yellow_bullet, "弹", col::dark_yellow},
    {9, "门", col::light_blue},
    {lit, "光", col::light_blue},
};

bool blocks7(int code) { return code == 1 || code == 3 || code == 9; }

// Rows 1-24, columns 1-29: the bottom row and right column are walls anyway.
constexpr Bounds bounds7{1, 24, 1, 29};

constexpr Pos start{1, 1}, caught_back{3, 1}, slapped_to{23, 23};
constexpr i64 yellow_ammo = -2147483646;  // the yellow bullet's "ejector"
constexpr i64 overflow_at = -2147483647;  // one shot below it
constexpr i64 infinite_ammo = INT64_MAX;  // shown as the overflowed count
constexpr i64 far_row = -2147483647, far_col = 2147483647;  // the monster's exile

// Boss states.
constexpr i64 asleep = 0, awake = 1, slapped = 2;

struct Spot {
    i64 row, col;
    bool at(i64 r, i64 c) const { return row == r && col == c; }
};

const char* const intro =
    N_("你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! 你拿起随身携带的装备 "
       "看来,今天肯定要打一场硬仗了...... 温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备");
const char* const rule2_story = N_("你试图违反规则2使用自己的[能量手枪],结果它炸膛了 你被炸回了重生点");
const char* const slap_story = N_("规则突然变了一个颜色,你被boss一巴掌轰飞了出去 boss趁机瞬移到了地图外面 过关失败");
const char* const spike_story = N_("你被boss召唤的尖刺扎到了 过关失败");
const char* const victory_story =
    N_("正当你为子弹变成负数而懊恼的时候,你发现因为数据越界,你的子弹数变成了无穷大 "
       "你用尽全力干掉了这个boss,身后的尖刺也追了上来 你赶紧跑进了门里,你掉入了一个大管道内 "
       "这又是哪里?应该怎样才能逃出去呢? 敬请期待:[第二章节:管道追踪]");

i64 distance(i64 a, i64 b) { return a > b ? a - b : b - a; }

// Any of the four fire chords.
bool firing(Console& h) { return GUN_A(h) || GUN_W(h) || GUN_D(h) || GUN_S(h); }

// A hit: the boss one or two cells away in the direction of a held chord.
bool shot_hits(Console& h, Pos p, Spot boss) {
    auto near = [](i64 d) { return d == 1 || d == 2; };
    if (p.row == boss.row && near(boss.col - p.col) && GUN_D(h)) return true;
    if (p.row == boss.row && near(p.col - boss.col) && GUN_A(h)) return true;
    if (p.col == boss.col && near(boss.row - p.row) && GUN_S(h)) return true;
    if (p.col == boss.col && near(p.row - boss.row) && GUN_W(h)) return true;
    return false;
}

// Two cells toward the player, rows first, through walls.
void chase(Spot& m, Pos p) {
    if (p.row < m.row)
        m.row -= 2;
    else if (p.row > m.row)
        m.row += 2;
    else if (p.col < m.col)
        m.col -= 2;
    else
        m.col += 2;
}

void missing_gun(Console& h) {
    logo(h);
    line(h, col::dark_grey, tr("温馨提示:"));
    line(h, col::light_red, tr("通过此关需要商品[能量弹枪],请先前往商店购买"));
    line(h, col::light_magenta, tr("作者的提醒:这关都叫做boss关了,你以为你赤手空拳可以打败boss吗?上一边去!"));
    colorclear(h);
    wait(h, 2);
}

}  // namespace

void case7(Console& h) {
    cls(h);
    if (shop[0] == 0) {
        missing_gun(h);
        return;
    }
    if (intro_shown(7)) story(h, intro, N_("按任意键开始挑战!"));

    Grid g(map7_rows, map7_cols, map7);
    Pos p = start;
    i64 seen_rows = 2, seen_cols = 2;  // the visible window's radius
    i64 ammo = 0;
    Spot boss{20, 24};
    Spot monster{7, 13};
    i64 boss_state = asleep;
    i64 front = -1;  // the highest column the spikes have swept

    for (;;) {
        cls(h);
        if (g.get(p) == yellow_bullet) ammo = yellow_ammo;

        line(h, col::light_magenta, trf("剩余弹药:%d", ammo));
        line(h, col::light_green, tr("规则1:不要捡黄色的子弹!"));
        if (ammo < 0)
            line(h, col::light_cyan, tr("原来,黄色子弹里装的是退弹器,把你的子弹退成了负数(提示:按Ctrl+Z可以重开)"));
        else
            line(h, col::light_green, tr("规则2:触发boss前,不要试图使用任何武器!"));
        if (boss_state == awake) line(h, col::light_green, tr("规则3:不要攻击boss!"));
        if (boss_state == slapped) line(h, col::light_red, tr("规则3:不要攻击boss!"));

        // No empty line before the grid and no colour reset after it.
        draw_rows(h, g, [&](int r, int k) {
            if (p == Pos{r, k})
                draw_player(h);
            else if (distance(r, p.row) > seen_rows || distance(k, p.col) > seen_cols)
                put(h, col::dark_grey, "??");
            else if (boss.at(r, k))
                put(h, col::dark_red, "怪");
            else if (g.get(r, k) == lit)
                put(h, col::light_blue, "光");
            else if (monster.at(r, k)) {
                colorclear(h);
                h.write("怪");
            } else if (k <= front) {
                g.set(r, k, lit);
                put(h, col::dark_grey, "刺");
            } else
                draw_tile(h, tiles7, g.get(r, k));
        });

        // Rule 2 reads the chord still held from the last key.
        if (boss_state == asleep && firing(h)) {
            wait(h, 2);
            cls(h);
            story(h, rule2_story);
            // The story promises the respawn point: back to the start cell.
            p = start;
            continue;
        }
        if (ammo == infinite_ammo) {
            wait(h, 2);
            success(h, 7, victory_story, 20);
            return;
        }
        if (boss_state == slapped) {
            wait(h, 2);
            failure(h, slap_story);
            return;
        }

        pause(h);
        if (exit(h)) return;
        move_dasw(h, g, p, bounds7, blocks7);

        if (g.get(p) == lamp) {
            g.set(p, 0);
            seen_rows = seen_cols = 3;
            continue;
        }
        if (g.get(p) == blue_bullet) {
            g.set(p, 0);
            ++ammo;
        }
        if (boss_state != asleep) ++front;
        chase(monster, p);

        // The wake zone is a cross through the whole map, not a square.
        if (distance(p.row, boss.row) <= 3 || distance(p.col, boss.col) <= 3) {
            boss_state = awake;
            seen_rows = seen_cols = 100;
            if (c[1] <= 2) monster = {far_row, far_col};
        }

        if (shot_hits(h, p, boss)) {
            --ammo;
            if (ammo == overflow_at) {
                ammo = infinite_ammo;
                for (int r = 0; r < g.rows(); ++r)
                    for (int k = 0; k < g.cols(); ++k) g.set(r, k, lit);
                continue;
            }
            boss = {1, 1};
            for (Pos wall : {Pos{22, 22}, Pos{22, 23}, Pos{22, 24}, Pos{23, 24}}) g.set(wall, 1);
            boss_state = slapped;
            p = slapped_to;
        }

        if (g.get(p) == lit) {
            failure(h, spike_story, N_("按任意键继续游戏"));
            return;
        }
        if (monster.at(p.row, p.col)) {
            if (front == -1) {
                p = caught_back;
                monster = {24, 13};
            }
            h.set_colour(col::dark_red);
            h.write(tr("\n你被怪物抓住了\n"));
            wait(h, 2);
        }
    }
}

}  // namespace bgz
