// Level 3, "我的密码!": a password door on a 12 x 12 maze. The digits are
// clues spread over the level: the note at the start, the flower, and the
// song of the candy (easy) or the number of pushes that opens the hidden
// wall (normal, hard).
#include <cstdlib>
#include <optional>
#include <string>

#include "game/core/dice.h"
#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int rows = 12, cols = 12;

const int map3[rows * cols] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 1,  //
    1, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1,  //
    1, 3, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1,  //
    1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1,  //
    1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1,  //
    1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 1,  //
    1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1,  //
    1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1,  //
    1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,  //
    1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
};

constexpr int good_candy = 3, bad_candy = 4, flower = 5, door = 2, stone = 6;

// Where the stone (easy) or the monster (normal, hard) appears.
constexpr Pos stone_cell{10, 1};
// Standing here starts the push counter; its presses open the wall beside it.
constexpr Pos push_cell{1, 3};
constexpr Pos hidden_wall{1, 4};

const char* const intro =
    N_("密码游戏,都玩过吧? 特别是那种靠推理获取信息的游戏? 你钻过那个洞后,眼前豁然开朗,眼前有一扇巨大的密码门 "
       "上面显示:请输入3位密码 继续探索这里,试着找找关于密码的线索吧!");
const char* const candy_story =
    N_("你发现了一颗糖果,你觉得应该挺好吃的, 你把糖果放进嘴里,甜滋滋的,你高兴极了, 唱着《七里香》继续前进");
const char* const poison_story =
    N_("你发现了一颗糖果,你高兴极了, 觉得多吃这些糖果能让你变成超人 你一口吞下了糖果,不久就腹痛难忍,口吐白沫 "
       "你在闭上眼睛的最后一刻喊道:nm的这糖果有毒!!!");
const char* const door_story =
    N_("你来到门前,发现这个门的颜色有点不对! 你刚想离开,门自动打开了,里面漆黑一片 出于好奇,你往里面看去, "
       "你在门内发现了一具s体 你刚想跑,一股巨大的吸力把你吸了进去");
const char* const stone_story =
    N_("你来到突然出现的石头前,原来它才是真正的大门! 你用手触碰上面的符文,一个显示屏凭空出现 请输入密码");
const char* const monster_story =
    N_("你来到突然出现的怪物前,怪物一口把你吞了,你来到了一个密室里! 密室里有一块石头,你用手触碰上面的符文, "
       "一个显示屏凭空出现:请输入密码!");
const char* const wrong_story =
    N_("你输完密码,却只听见一阵刺耳的警报声: 密码错误!密码错误! 地上突然裂开一个口子,你尖叫着掉了下去");
const char* const success_story =
    N_("你输完密码,石头上突然出现一条裂痕,你掉了下去 再次睁开眼时,你发现自己身处一个温馨的房间 "
       "难道......你已经回到家了吗?");
const char* const failure_line = N_("过关失败,按任意键返回主页");

// Hard: "一人站杆顶" (hundreds digit 1), then the pushes, then the flowers.
// Easy and normal: the digits 1, 3 and 7 in any order.
bool accepted(std::optional<long long> entry, int flowers, int pushes) {
    if (!entry) return false;  // not a number: a wrong password
    long long n = *entry;
    if (c[1] == 3) return n >= 100 && n <= 199 && n % 10 == flowers && n / 10 % 10 == pushes;
    for (long long ok : {173, 137, 713, 731, 317, 371})
        if (n == ok) return true;
    return false;
}

// The stone or monster: one entry, no retry, then the ending.
void password_scene(Console& h, int flowers, int pushes) {
    cls(h);
    print(tr(c[1] == 1 ? stone_story : monster_story), h);
    h.show_cursor(true);
    std::optional<long long> entry = h.read_int();
    h.show_cursor(false);
    // The last lines of every ending are plain white, after the coin line too.
    if (accepted(entry, flowers, pushes))
        success(h, 3, success_story, 10, N_("按任意键返回首页"), col::plain_white);
    else
        failure(h, wrong_story, failure_line);
}

}  // namespace

void case3(Console& h) {
    cls(h);
    if (intro_shown(3)) story(h, intro, nullptr);  // no prompt line before the wait

    Grid g(rows, cols, map3);
    if (c[1] > 1) {
        g.set(3, 1, bad_candy);
        g.set(2, 3, 1);  // walls the start area in until the pushes open (1, 4)
    }
    const Tiles tiles{{0, nullptr, 0},
                      {1, "墙", col::light_green},
                      {door, "门", col::dark_blue},
                      {good_candy, "糖", col::light_red},
                      {bad_candy, "糖", col::dark_red},
                      {flower, "花", col::yellow},
                      {stone, c[1] == 1 ? "石" : "怪", col::light_blue}};
    const Bounds bounds = Bounds::inner(g);
    Pos p{1, 1};
    bool flower_seen = false;
    int push = -1;  // -1: not counting
    const int flowers = rand() % 9 + 1;
    int target = rand() % 9 + 1;
    if (c[1] <= 2) target = 7;

    for (;;) {
        cls(h);
        if (!flower_seen)
            hint(h, N_("你在起点处发现一张纸条:你只有1次机会输入密码"));
        else if (c[1] <= 2)
            hint(h, N_("你在地上发现了三朵小花,十分漂亮"));
        else
            hint(h, trn("你在地上发现了%d朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶",
                        "你在地上发现了%d朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶", flowers));
        draw_grid(h, g, tiles, p);
        colorclear(h);
        pause(h);

        // D counts a push on every press within the bounds, wherever the
        // player stands and whether the step succeeds or not.
        if (h.held('D') && p.col + 1 <= bounds.right) {
            if (push != -1 && ++push == target) {
                g.set(hidden_wall, 0);
                push = -1;
                g.set(stone_cell, stone);
            }
            try_move(g, p, 0, 1, bounds);
        }
        if (h.held('A')) try_move(g, p, 0, -1, bounds);
        if (h.held('S')) try_move(g, p, 1, 0, bounds);
        if (h.held('W')) try_move(g, p, -1, 0, bounds);
        if (exit(h)) return;

        int code = g.get(p);
        if (code == good_candy) {
            cls(h);
            story(h, candy_story);
            g.set(3, 1, 0);
            g.set(8, 4, bad_candy);
            g.set(stone_cell, stone);
            code = 0;  // the tests go on with the emptied cell
        }
        if (code == bad_candy) {
            failure(h, poison_story, failure_line);
            return;
        }
        if (p == push_cell && push == -1 && c[1] > 1) push = 0;
        if (code == flower) {
            flower_seen = true;
        } else if (code == door) {
            failure(h, door_story, failure_line);
            return;
        } else if (code == stone) {
            password_scene(h, flowers, target);
            return;
        } else {
            h.write("\n");
        }
    }
}

}  // namespace bgz
