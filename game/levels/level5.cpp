// Level 5, "天黑请闭眼": a dark maze seen through a small window, a
// flashlight that widens it, a key, and a sleeping monster that, once woken,
// jumps two cells a frame straight at the player through the walls. The
// energy gun from the shop blows it up for an achievement and coins.
#include <algorithm>
#include <string>

#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int rows = 10;
constexpr int cols = 30;

// clang-format off
constexpr int map5[rows * cols] = {
    1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
    1,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,1,0,1,1,1,1,0,1,0,1,2,1,
    1,0,1,1,1,1,1,0,1,1,1,0,0,1,1,0,0,1,0,0,0,0,0,0,0,1,0,1,1,1,
    1,0,1,0,0,0,0,0,0,1,0,0,1,0,1,0,0,1,1,0,1,1,1,1,0,1,0,0,0,1,
    1,0,0,0,0,1,1,0,0,0,0,1,0,0,1,0,0,1,0,0,1,1,1,1,0,1,0,1,0,1,
    1,0,1,0,1,1,1,0,1,1,0,1,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,1,1,
    1,0,0,0,0,1,1,0,0,1,0,1,0,1,1,0,0,0,0,0,1,0,1,1,0,0,0,0,1,1,
    1,6,1,1,0,1,1,1,1,0,0,1,1,1,1,1,1,0,1,0,1,0,1,1,0,1,0,0,0,1,
    1,3,0,0,0,1,1,0,0,0,5,1,0,0,1,0,0,0,0,0,1,1,1,1,0,0,0,1,1,1,
    1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
};
// clang-format on

enum Code { floor_ = 0, wall = 1, door = 2, flashlight = 3, key = 4, monster = 5, light = 7 };

const Tiles tiles5 = {
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {2, "门", col::light_blue},
    {3, "电", col::light_red},
    {4, "钥", col::dark_yellow},
    {5, "怪", col::plain_white},
    {6, "墙", col::light_green},  // false wall: looks like a wall, walkable
    {7, "光", col::light_cyan},
};

enum Chase { asleep = 0, chasing = 1, caught = 2 };
enum Gun { unfired = 0, showing = 1, fired = 2 };

// One monster jump: two cells towards the player, the row gap first,
// clearing the cell it passes over. A jump that would leave the grid (to
// the right from column 28, when the player stepped onto it there) goes two
// cells the other way, so the monster stays inside and, as everywhere else,
// does not land on the player who stepped onto it.
void monster_step(Grid& g, Pos& m, Pos p) {
    g.set(m, floor_);
    int dr = 0, dc = 0;
    if (p.row < m.row)
        dr = -1;
    else if (p.row > m.row)
        dr = 1;
    else if (p.col < m.col)
        dc = -1;
    else
        dc = 1;
    if (!g.inside(m.row + 2 * dr, m.col + 2 * dc)) {
        dr = -dr;
        dc = -dc;
    }
    g.set(m.row + dr, m.col + dc, floor_);
    m = {m.row + 2 * dr, m.col + 2 * dc};
    g.set(m, monster);
}

// The gun fires at a monster one or two cells away in the chord's direction.
bool gun_fires(Console& h, Pos p, Pos m) {
    int dr = m.row - p.row, dc = m.col - p.col;
    if (dr == 0 && (dc == 1 || dc == 2) && GUN_D(h)) return true;
    if (dr == 0 && (dc == -1 || dc == -2) && GUN_A(h)) return true;
    if (dc == 0 && (dr == 1 || dr == 2) && GUN_S(h)) return true;
    if (dc == 0 && (dr == -1 || dr == -2) && GUN_W(h)) return true;
    return false;
}

void explosion(Console& h) {
    cls(h);
    std::string row;
    for (int i = 0; i < cols; ++i) row += "炸";
    h.set_colour(col::light_cyan);
    for (int i = 0; i < rows; ++i) h.write(row + "\n");
    wait(h, 1);
    cls(h);
    print(tr("你用能量弹枪发射的能量光束炸毁了整个矩阵,怪物也随之被打飞 "
             "恭喜该名二周目玩家获得成就:['钞'能力的力量!] 已对玩家发送金币奖励"),
          h);
    get_coin(h, 10);
    ac[2] = 1;
    pause(h);
}

}  // namespace

void case5(Console& h) {
    cls(h);
    if (intro_shown(5))
        story(h, N_("你来到了一个黑暗的空间,你根本看不清前面有什么东西, 回去的路也被阻断了,"
                    "你只能在黑暗中继续探索 你只能看到以自己为中心一定范围内的路况 "
                    "你只能尽可能快地离开了..."));
    cls(h);
    Grid g(rows, cols, map5);
    Pos p{1, 1};
    Pos m{8, 10};
    int radius = 1;
    bool has_light = false, has_key = false;
    int chase = asleep, gun = unfired;
    if (c[1] == 3) {
        g.set(8, 1, floor_);  // no flashlight on hard
        g.set(5, 10, key);  // the key lies in the monster's column
    }
    // The player may walk onto row 9 and column 29 where they are not walls.
    const Bounds bounds{1, rows - 1, 1, cols - 1};

    for (;;) {
        cls(h);
        if (chase == chasing) {
            radius = 5;
            line(h, col::light_magenta, tr("你发现了一只怪物,怪物也发现了你..."));
        } else if (has_light && !has_key) {
            radius = 3;
            line(h, col::light_magenta, tr("你拾取了道具:手电筒x1,你可以看到更大范围内的物品了..."));
        } else if (has_key) {
            line(h, col::dark_yellow, tr("你拾取了道具:钥匙x1\n快去寻找通关的大门吧!"));
        }
        if (shop[0] == 1)
            line(h, col::light_cyan, tr("看来你也不是第一次玩了,既然你已经买下了枪械,就快去和怪物决一死战吧!"));

        const int top = std::max(p.row - radius, 0), bottom = std::min(p.row + radius, rows - 1);
        const int left = std::max(p.col - radius, 0), right = std::min(p.col + radius, cols - 1);

        if (gun == fired) {
            // The blast ring around the monster; cells past the edge are dropped.
            gun = showing;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (dr || dc) g.set(m.row + dr, m.col + dc, light);
        }

        draw_rows(h, g, [&](int r, int column) {
            if (p == Pos{r, column})
                draw_player(h);
            else if (r < top || r > bottom || column < left || column > right)
                put(h, col::dark_grey, "??");
            else
                draw_tile(h, tiles5, g.get(r, column));
        });
        colorclear(h);
        pause(h);
        move_dasw(h, g, p, bounds);

        if (gun == showing) {
            wait(h, 1);
            break;
        }
        if (shop[0] == 1 && gun_fires(h, p, m)) gun = fired;
        if (exit(h)) return;

        if (g.get(p) == flashlight) {
            g.set(p, floor_);
            has_light = true;
            g.set(1, 10, key);
        }
        if (g.get(p) == key) {
            g.set(p, floor_);
            has_key = true;
            if (c[1] != 3) g.set(2, 28, floor_);  // the wall below the door opens
        }
        if (c[1] == 2 && p == Pos{8, 3}) g.set(8, 2, wall);  // a wall closes behind

        if (chase == chasing && gun == unfired) {
            monster_step(g, m, p);
            if (g.get(p) == monster) {
                chase = caught;
                break;
            }
        }
        if (p.row >= 5 && p.col == 10) chase = chasing;
        if (g.get(p) == door) break;
    }

    if (gun == showing) {
        explosion(h);
    } else if (chase == caught) {
        failure(h, N_("你被怪物抓住了 过关失败"), N_("按下任意键返回首页"));
    } else {
        // Reaching the door with the monster on your heels earns "极限拉扯I".
        if (chase == chasing) ac[1] = 1;
        success(h, 5,
                N_("在你的不懈努力下,终于找到了这个矩阵的出口 你赶紧推开大门,"
                   "耀眼的阳光瞬间穿透了整个矩阵 你赶紧大步迈了出去..."));
    }
}

}  // namespace bgz
