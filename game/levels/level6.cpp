// Level 6, "防不胜防!": a maze of spikes that spring up during play, false
// walls, a hidden step to the top door, and on normal and hard a monster
// that lays spikes as it chases the player. Dying puts the player back on
// the start; the elevator at the bottom right ends the level with a ride.
#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int size = 15;

// clang-format off
constexpr int map6[size * size] = {
    1,1,1,1,1,1,2,1,1,1,1,1,1,1,1,
    1,0,0,0,0,0,0,0,0,0,1,0,0,0,1,
    1,4,1,1,1,0,1,1,1,0,1,1,1,0,1,
    1,0,1,0,1,1,1,0,1,0,0,0,0,0,1,
    1,0,0,0,0,0,0,0,0,0,1,0,0,0,1,
    1,1,0,1,0,0,1,1,0,1,0,0,1,1,1,
    1,0,0,0,0,1,0,0,0,0,1,0,0,0,1,
    1,0,1,0,1,0,0,0,1,1,0,1,1,0,1,
    1,0,0,9,0,9,0,9,9,0,0,0,0,0,1,
    1,1,1,1,1,1,1,1,1,1,1,3,2,3,1,
    0,0,0,0,0,0,0,0,0,0,0,3,0,3,0,
    0,0,0,0,0,0,0,0,0,0,0,3,0,3,0,
    0,0,0,0,0,0,0,0,0,0,0,3,3,3,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
};
// clang-format on

enum Code { floor_ = 0, wall = 1, door = 2, lift = 3, spike = 6 };

const Tiles tiles6 = {
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {2, "门", col::light_blue},
    {3, "墙", col::light_blue},  // elevator wall: blocks only a step down
    {4, "墙", col::dark_green},  // false wall at (2, 1)
    {9, "墙", col::light_green},  // false walls of row 8, drawn like real ones
};

const Pos start{1, 1};

// The elevator ride's drawings: no monster, and only codes 0 to 4 shown.
void draw_ride(Console& h, const Grid& g, Pos p) {
    draw_rows(h, g, [&](int r, int column) {
        int code = g.get(r, column);
        if (p == Pos{r, column})
            draw_player(h);
        else if (code >= 0 && code <= 4)
            draw_tile(h, tiles6, code);
        else
            h.write("  ");
    });
}

void set_row(Grid& g, int r, int c0, std::initializer_list<int> codes) {
    for (int code : codes) g.set(r, c0++, code);
}

void elevator(Console& h, Grid& g, Pos p) {
    cls(h);
    p.row += 2;
    set_row(g, 9, 11, {wall, wall, wall});  // the door closes behind the player
    set_row(g, 10, 11, {lift, door, lift});  // the cabin roof
    g.set(12, 12, floor_);
    set_row(g, 13, 11, {lift, lift, lift});  // the cabin floor
    draw_ride(h, g, p);
    wait(h, 1);

    cls(h);
    p.row += 1;
    set_row(g, 10, 11, {floor_, floor_, floor_});
    set_row(g, 11, 11, {lift, door, lift});
    g.set(12, 12, floor_);
    g.set(13, 12, floor_);
    draw_ride(h, g, p);
    wait(h, 1);

    cls(h);
    p.row += 1;
    set_row(g, 11, 11, {floor_, floor_, floor_});
    g.set(12, 12, door);
    draw_ride(h, g, p);
    wait(h, 1);

    first_pass(h, 6, 10);
    pause(h);
}

}  // namespace

void case6(Console& h) {
    cls(h);
    if (intro_shown(6))
        story(h, N_("你从黑暗里冲了出来,来到了另一个矩阵里 你发现矩阵对面有一个电梯,你想赶紧跑过去 "
                    "不知为什么,你有一种不好的预感..."));
    Pos p = start;
    Grid g(size, size, map6);
    Pos m{6, 9};
    const bool monster_on = c[1] > 1;  // normal and hard

    // D and A test only the column, S stops at row 9 and on elevator walls,
    // W stops at row 1 except for the hidden step.
    const Bounds sideways{0, size - 1, 1, size - 1};
    const Bounds down{0, 9, 0, size - 1};
    const Bounds up{1, size - 1, 0, size - 1};
    const Blocks down_blocks = [](int code) { return code == wall || code == lift; };

    for (;;) {
        cls(h);
        draw_rows(h, g, [&](int r, int column) {
            if (monster_on && m == Pos{r, column})
                put(h, col::light_red, "怪");
            else if (g.get(r, column) == spike)
                put(h, col::dark_grey, "刺");
            else if (p == Pos{r, column})
                draw_player(h);
            else
                draw_tile(h, tiles6, g.get(r, column));
        });

        if (g.get(p) == spike) {
            line(h, col::light_magenta, tr("\n你被突然出现的尖刺扎成了刺猬"));
            p = start;
            pause(h);
            // Back on a spiked start the player would die at every key for
            // ever; Ctrl+Z leaves the level from here too.
            if (g.get(start) == spike && exit(h)) return;
            continue;
        }

        pause(h);
        if (exit(h)) return;

        if (h.held('D')) try_move(g, p, 0, 1, sideways);
        if (h.held('A')) try_move(g, p, 0, -1, sideways);
        if (h.held('S')) try_move(g, p, 1, 0, down, down_blocks);
        if (h.held('W') && !try_move(g, p, -1, 0, up) && monster_on && p == Pos{1, 5})
            p = {0, 5};  // the hidden step into the top wall

        if (c[1] == 1 && p == Pos{6, 13}) {
            g.set(7, 13, wall);
            set_row(g, 8, 7, {floor_, floor_});
        }
        if (p.row == 7 && p.col >= 5 && p.col <= 7) {
            p.row = 6;
            g.set(6, 5, floor_);
            set_row(g, 7, 5, {wall, wall, wall});
        }

        if (monster_on) {
            m.row += p.row >= m.row ? 2 : -2;
            m.col += p.col >= m.col ? 2 : -2;
            // Spikes past the grid's edge are not laid.
            if (c[1] == 2) {
                g.set(m, spike);
            } else {
                g.set(m.row + 1, m.col, spike);
                g.set(m.row, m.col + 1, spike);
                g.set(m.row - 1, m.col, spike);
                g.set(m.row, m.col - 1, spike);
            }
        } else {
            m = {0, 0};
        }

        if (p == Pos{1, 6}) g.set(p, spike);
        if (g.get(p) == door) {
            if (p.row != 0) break;
            p = {6, 11};  // the top door leads into the right half
        }
    }
    elevator(h, g, p);
}

}  // namespace bgz
