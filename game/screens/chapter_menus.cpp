/*
 * Draws the two chapter menus and starts the level picked there. A menu redraws itself, waits for
 * a key, then tests which keys are held; a matching level goes through the intro screen and runs,
 * and when it returns the menu returns too. The tables hold what the menus print and the function
 * to call, while cs holds the progress that colours the list and c the difficulty and display
 * settings.
 */
#include <string>

#include "game/core/toolkit.h"
#include "game/levels/levels.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

// The texts are stored untranslated and go through tr each time they are drawn.
struct LevelEntry {
    char key;
    int unlock;  // cs[1] needed to play it (chapter 1)
    const char* name;
    const char* current;
    const char* locked;
    const char* difficulty[3];  // easy, normal, hard
    void (*run)(Console&);
};

// The order is part of the data: the menu numbers the entries from 1 as it walks them, and each
// unlock is that number less one. The key is the level number plus 3, so level 1 is on '4', level
// 6 on '9' and level 7, at 10, on '0'.
const LevelEntry chapter1[] = {
    {'4',
     0,
     N_("第一关:初探矩阵"),
     N_("第一关:初探矩阵(冒险中)"),
     "",
     {N_("综合难度:1.0 坑人指数:0.5"), N_("综合难度:1.0 坑人指数:0.6"), N_("综合难度:1.0 坑人指数:0.6")},
     case1},
    {'5',
     1,
     N_("第二关:千万别手欠!"),
     N_("第二关:千万别手欠!(冒险中)"),
     N_("第二关:暂未解锁"),
     {N_("综合难度:1.1 坑人指数:0.6"), N_("综合难度:1.1 坑人指数:0.7"), N_("综合难度:1.1 坑人指数:0.8")},
     case2},
    {'6',
     2,
     N_("第三关:我的密码!"),
     N_("第三关:我的密码!(冒险中)"),
     N_("第三关:暂未解锁"),
     {N_("综合难度:1.0 坑人指数:0.9"), N_("综合难度:1.0 坑人指数:1.0"), N_("综合难度:1.1 坑人指数:1.0")},
     case3},
    {'7',
     3,
     N_("第四关:两面夹击"),
     N_("第四关:两面夹击(冒险中)"),
     N_("第四关:暂未解锁"),
     {N_("综合难度:1.0 坑人指数:0.9"), N_("综合难度:1.1 坑人指数:1.0"), N_("综合难度:1.2 坑人指数:1.0")},
     case4},
    {'8',
     4,
     N_("第五关:天黑请闭眼"),
     N_("第五关:天黑请闭眼(冒险中)"),
     N_("第五关:暂未解锁"),
     {N_("综合难度:1.1 坑人指数:0.9"), N_("综合难度:1.1 坑人指数:0.9"), N_("综合难度:1.2 坑人指数:1.0")},
     case5},
    {'9',
     5,
     N_("第六关:防不胜防!"),
     N_("第六关:防不胜防!(冒险中)"),
     N_("第六关:暂未解锁"),
     {N_("综合难度:1.1 坑人指数:1.1"), N_("综合难度:1.2 坑人指数:1.2"), N_("综合难度:1.2 坑人指数:1.2")},
     case6},
    {'0',
     6,
     N_("第七关:千万别手欠2(boss!)"),
     N_("第七关:千万别手欠2(boss挑战中!)"),
     N_("第七关:暂未解锁"),
     {N_("综合难度:????? 坑人指数:?????"), N_("综合难度:????? 坑人指数:?????"), N_("综合难度:????? 坑人指数:?????")},
     case7},
};

const LevelEntry level8 = {
    '4',
    0,
    N_("第八关:计算小能手"),
    N_("第八关:计算小能手(冒险中)"),
    "",
    {N_("综合难度:1.3 坑人指数:1.4"), N_("综合难度:1.5 坑人指数:1.4"), N_("综合难度:1.5 坑人指数:1.4")},
    case8};

void menu_head(Console& h) {
    line(h, col::dark_grey, tr("开始冒险吧!"));
    colorclear(h);
}

// The rule completes the sentence about the level number: "+3" sends level 2 to key 5, "-4" sends
// level 8 to key 4.
void menu_foot(Console& h, const char* rule) {
    line(h, col::light_magenta, tr("温馨提示:关卡内按Ctrl+Z可退出关卡,播放剧情时按Ctrl+Z优先跳过剧情!"));
    line(h, col::light_blue,
         trf("如果想游玩关卡,请按下关卡编号%s"
             "对应的数字按键\n小贴士:单击按键B即可返回首页!",
             rule));
    h.write("\n");
    colorclear(h);
}

// The level intro screen: name, difficulty, countdown; then the level.
void start_level(Console& h, const LevelEntry& level, bool boss) {
    cls(h);
    logo(h);
    line(h, col::plain_white, tr(level.name));
    put(h, col::dark_grey, tr("当前难度:"));
    static const char* const modes[] = {N_("简单模式"), N_("普通模式"), N_("困难模式")};
    static const int mode_colours[] = {col::light_green, col::yellow, col::light_red};
    // Maps difficulty 1..3 to index 0..2; any other value falls back to 1, normal, so the
    // three-entry arrays are never read out of range.
    int d = (c[1] >= 1 && c[1] <= 3) ? c[1] - 1 : 1;
    line(h, mode_colours[d], tr(modes[d]));
    line(h, col::light_magenta, tr(level.difficulty[d]));
    line(h, col::dark_cyan,
         boss ? tr("游戏将在3秒后开始\n提示:如果你的Windows版本在win10以下,全屏游戏体验更佳!")
              : tr("游戏将在3秒后开始"));
    wait(h, 3);
    level.run(h);
}

}  // namespace

void ch_case1(Console& h) {
    for (;;) {
        cls(h);
        menu_head(h);
        // With p = 3, levels 1 to 3 are green, level 4 is red as the current one, and 5 to 7 are
        // grey.
        int p = cs[1];
        int number = 1;
        for (const LevelEntry& level : chapter1) {
            if (p >= number)
                line(h, col::light_green, tr(level.name));
            else if (p == number - 1)
                line(h, col::light_red, tr(level.current));
            else
                line(h, col::dark_grey, tr(c[3] ? level.name : level.locked));
            ++number;
        }
        line(h, col::dark_grey, c[3] ? tr("挑战关卡I:拼手速大战!(敬请期待)") : tr("挑战关卡I:暂未制作,敬请期待!"));
        h.write("\n");
        menu_foot(h, "+3");
        pause(h);
        for (const LevelEntry& level : chapter1) {
            // The key of a locked level is ignored and the menu is drawn again: with cs[1] = 2,
            // '7' needs 3 and does nothing.
            if (h.held(level.key) && cs[1] >= level.unlock) {
                start_level(h, level, level.run == case7);
                return;
            }
        }
        if (h.held('B')) return;
    }
}

void ch_case2(Console& h) {
    for (;;) {
        cls(h);
        menu_head(h);
        if (cs[2] > 0)
            line(h, col::light_green, tr(level8.name));
        else
            line(h, col::light_red, tr(level8.current));
        h.write("\n");
        menu_foot(h, "-4");
        pause(h);
        if (h.held(level8.key)) {
            start_level(h, level8, false);
            return;
        }
        if (h.held('B')) return;
    }
}

}  // namespace bgz
