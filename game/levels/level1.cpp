// Level 1, "第一关:初探矩阵": the door wants a key, the key runs away twice,
// and catching it is the wrong answer.
#include <string>

#include "game/core/toolkit.h"
#include "game/levels/level.h"
#include "game/levels/levels.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int rows = 10, cols = 10;

// clang-format off
const int map1[rows * cols] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 1, 0, 1,
    1, 0, 1, 1, 1, 1, 1, 1, 0, 1,
    1, 0, 0, 0, 0, 0, 0, 1, 0, 1,
    1, 1, 1, 1, 1, 1, 0, 0, 0, 1,
    1, 0, 0, 0, 0, 0, 1, 1, 0, 1,
    1, 1, 1, 1, 1, 0, 0, 0, 0, 1,
    1, 2, 0, 0, 0, 0, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

constexpr int key = 3;  // not in the template: the triggers place it

const Tiles tiles1{
    {0, nullptr, 0},
    {1, "墙", col::light_green},
    {2, "门", col::light_blue},
    {key, "钥", col::yellow},
};

constexpr Pos start{1, 1}, door{8, 1}, back{7, 5};
constexpr Pos key_first{1, 8}, key_second{6, 1}, key_last{1, 2};

const char* const intro =
    N_("你重重摔落在地上,你环顾四周,发现自己身处在一个黑暗且潮湿的通道中 "
       "你不禁联想到这几天电视播报的人口失踪案件,警方目前没有找到任何线索 "
       "你根本记不清你是怎么来到这里的,不管如何,你打算先从这里出去 "
       "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密...... ");

const char* const win_easy =
    N_("你虽然没有带来钥匙,但门看在你很努力的份上,就勉为其难地帮你指引了出口的方向 "
       "你赶紧走出门,却发现自己来到了一个新的迷宫中 "
       "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 恭喜解锁第二关:千万别手欠!");
const char* const win_kick =
    N_("你生气极了,觉得自己被门戏弄了,你一脚向门踹去 "
       "哐当一声,可怜的门被你踹飞了出去,在天空中划出了一道完美的曲线...... "
       "你赶紧走出去,却发现自己来到了一个新的迷宫中 "
       "原来这是一个巨大的矩阵,你必须通过好几个迷宫才能逃出生天 恭喜解锁第二关:千万别手欠!");
const char* const lose_loose_key = N_("你没有带来钥匙,门十分生气, 你还想辩解几句,但门根本不听,把你秒杀了 通关失败");
const char* const lose_caught_key =
    N_("你带着制服了的钥匙来到门前,门却生气地把你秒杀了 "
       "原来这把钥匙是门失散多年的哥哥,他以为是你绑架了他 通关失败");

const char* hint_for(bool at_door, bool key_ran, bool key_chased) {
    if (!at_door) return N_("尝试着使用W,A,S,D控制角色进入大门吧!");
    if (key_ran && key_chased) return N_("钥匙:还想抓住我?没门!!!!!");
    if (key_ran) return N_("钥匙:我先溜了,再见~~~");
    if (key_chased) return N_("你把钥匙成功制服了,快去开门吧!\n钥匙:嘤嘤嘤,为我花生~");
    return N_("你没有钥匙打不开门,钥匙就在地图的某个角落,加油!");
}

}  // namespace

void case1(Console& h) {
    cls(h);
    // The intro ends with a space: an empty line before the prompt.
    if (intro_shown(1)) {
        print(tr(intro), h);
        h.write(tr("按任意键继续游戏\n"));
        pause(h);
    }
    cls(h);

    Grid g(rows, cols, map1);
    const Bounds bounds = Bounds::inner(g);
    Pos p = start;
    bool at_door = false, key_ran = false, key_chased = false;
    int marker = 0;  // 2 after the throw back to (7,5); -1 once row 6 or column 6 is entered
    const bool thrown_back = c[1] == 2 || c[1] == 3;

    for (;;) {
        cls(h);
        hint(h, hint_for(at_door, key_ran, key_chased));
        draw_grid(h, g, tiles1, p);
        colorclear(h);
        pause(h);
        move_dasw(h, g, p, bounds);
        if (exit(h)) return;

        // The door, first time: the key appears; normal and hard throw the
        // player back to (7,5).
        if (!at_door && !key_ran && !key_chased && p == door) {
            at_door = true;
            if (thrown_back) {
                marker = 2;
                p = back;
            }
            g.set(key_first, key);
        }
        if (marker == 2 && (p.row == 6 || p.col == 6)) marker = -1;
        // Straight back from (7,5) to the door: the kick.
        if (at_door && !key_ran && !key_chased && p == door && thrown_back && marker == 2) {
            success(h, 1, win_kick);
            return;
        }
        if (at_door && !key_ran && !key_chased && p == key_first) {
            key_ran = true;
            g.set(key_first, 0);
            g.set(key_second, key);
        }
        if (at_door && key_ran && !key_chased && p == key_second) {
            key_chased = true;
            g.set(key_second, 0);
            g.set(key_last, key);
        }
        if (at_door && key_ran && key_chased && p == key_last) {
            key_ran = false;
            g.set(key_last, 0);
        }
        if (at_door && key_ran && key_chased && p == door) {
            if (c[1] == 1)
                success(h, 1, win_easy);
            else
                failure(h, lose_loose_key);
            return;
        }
        if (at_door && !key_ran && key_chased && p == door) {
            failure(h, lose_caught_key);
            return;
        }
    }
}

}  // namespace bgz
