// Level 4, "两面夹击": the upper and lower walls close in as rows of
// spikes, one row from each side after every key press. Each difficulty
// has its own way out, hinted at by the television: the equation that
// stops the walls (easy), the philosopher to remove (normal), the one
// column where the spikes can be passed (hard).
#include <string>

#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int size = 15;

const int map4[size * size] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
};

constexpr int door = 2, tv = 3, philosopher = 9;
constexpr int pass_col = 11;  // the column where the hard spikes let the player through

const Tiles tiles4{{0, nullptr, 0},
                   {1, "墙", col::light_magenta},
                   {door, "门", col::light_blue},
                   {tv, "电", col::light_green},
                   {philosopher, "机", col::dark_green}};

const char* const intro_easy =
    N_("你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
       "作为数学天才的你一下子就计算出你还有走6步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!");
const char* const intro_other =
    N_("你发现自己居然回到了自己的房间里 你还没高兴0.145秒钟,你两边的墙壁就突然向你压了过来 "
       "作为数学天才的你一下子就计算出你还有走5步的时间逃离这里 请动动你聪明的脑袋,尽快离开这里吧!");
const char* const door_story = N_("你赶紧抓住机会向大门跑去,你进入了一片黑暗中......");
const char* const kill_story =
    N_("你开始和发表离谱言论的机哥争论,但他坚持不听 你气愤地输入了/kill指令 "
       "趁着机哥倒下,尖刺都在为他悲伤,你趁机溜了出去, 进入了一片黑暗中......");
const char* const wall_story = N_("你发现了一面可以穿过去的刺墙,你用尽全身力气向它撞去 你进入了一片黑暗中......");

}  // namespace

void case4(Console& h) {
    cls(h);
    if (intro_shown(4)) story(h, c[1] == 1 ? intro_easy : intro_other);

    Grid g(size, size, map4);
    int up = 0, down = size - 1;  // rows 0..up and down..14 are spikes
    if (c[1] == 2) {
        up = 1;
        down = size - 2;
    }
    Pos p{7, 9};
    int equation = 0;  // easy: 1, 1, 3 stops the walls
    bool tv_found = false, tv_watched = false;
    int angry = 0;  // 1 after key 2, 2 once the philosopher was met
    bool kill = false, spike_pass = false, dead = false;

    for (;;) {
        cls(h);
        // One line of hint (not two), in light green.
        if (angry == 1) {
            put(h, col::light_green, tr("听了机哥的离谱发言,你十分生气,1+1=2才对!你掏出手机打算投诉"));
        } else if (angry == 2) {
            put(h, col::light_green, tr("你掏出手机,却发现电视里的机哥凭空出现了!"));
        } else if (equation >= 3 && p.row != up && p.row != down) {
            put(h, col::light_green, tr("慢慢靠近的墙壁似乎停下了......"));
        } else if (!tv_found) {
            // an empty line
        } else if (tv_watched) {
            put(h, col::light_green,
                tr("电视里正在播放一段知名哲学家机哥的名言:一加一等于三\n(提示:得数是一条关键线索)"));
            // The award follows the quote on its line, with a line break of
            // its own: an empty line then parts it from the spikes.
            if (ac[0] == 0) h.write(tr("恭喜解锁成就:[数学天才!]\n"));
            ac[0] = 1;
        } else {
            put(h, col::light_green, tr("你发现了一台电视,按E键和电视交互"));
        }
        h.write("\n");

        // Spikes cover whole rows, the player included.
        auto spikes = [&](int r) { return r <= up || r >= down; };
        draw_rows(h, g, [&](int r, int col) {
            if (spikes(r))
                put(h, col::dark_grey, "刺");
            else if (p == Pos{r, col})
                draw_player(h);
            else
                draw_tile(h, tiles4, g.get(r, col));
        });

        // The spikes are tested before the wait: the ending follows the
        // frame that shows them over the player.
        if (spikes(p.row)) {
            if (c[1] == 3 && p.col == pass_col)
                spike_pass = true;
            else
                dead = true;
        }
        if (dead || (spike_pass && p.col == pass_col && spikes(p.row))) break;

        colorclear(h);
        pause(h);

        // A, D, W, S; walls do not block here, the spikes bound the rows.
        if (h.held('A') && p.col > 1) --p.col;
        if (h.held('D') && p.col <= 12) ++p.col;
        if (h.held('W')) --p.row;
        if (h.held('S')) ++p.row;
        if (exit(h)) return;

        if (h.held('1') && equation <= 1 && c[1] == 1) ++equation;
        if (h.held('3') && equation == 2 && c[1] == 1) ++equation;
        if (h.held('2') && tv_watched && c[1] == 2) {
            angry = 1;
            g.set(7, 10, philosopher);
        }
        if (g.get(p) == philosopher) angry = 2;
        if (h.held('K') && g.get(p) == philosopher) {
            kill = true;
            break;
        }
        if (g.get(p) == tv) tv_found = true;
        if (h.held('E') && tv_found) tv_watched = true;
        if (g.get(p) == door) break;
        if (equation <= 2) {
            ++up;
            --down;
        }
    }

    cls(h);
    if (dead) {
        line(h, col::yellow, tr("你被尖刺扎成了刺猬,通关失败\n按任意键返回首页"));
        colorclear(h);
        pause(h);
        return;
    }
    const char* text = !kill && c[1] == 1 ? door_story : c[1] == 2 ? kill_story : wall_story;
    success(h, 4, text, 10, N_("按任意键返回首页"));
}

}  // namespace bgz
