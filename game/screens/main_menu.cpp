/*
 * Runs the game from login to the main menu and hands control to the other screens. The menu draws
 * itself from the shared progress, waits for a key and calls the screen that belongs to it; when
 * that screen returns, the loop draws again, so new progress and settings show up.
 */
#include <string>

#include "game/core/dice.h"
#include "game/core/toolkit.h"
#include "game/core/version.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

void draw_menu(Console& h) {
    cls(h);
    logo(h);
    line(h, col::dark_grey, tr("请选择想要游玩的章节:"));
    // Chapter 1 has seven levels, so cs[1] = 7 means finished; 6 still counts as under way and
    // shows chapter 2 as locked at 6/7.
    if (cs[1] > 6)
        line(h, col::light_green, tr("第一章节:矩阵探秘(已通关)"));
    else
        line(h, col::light_red, tr("第一章节:矩阵探秘(冒险中)"));
    if (cs[1] <= 6)
        line(h, col::dark_grey, trf("第二章节:暂未解锁(%d/7)", cs[1]));
    else if (cs[2] <= 0)
        line(h, col::light_red, tr("第二章节:管道追踪(冒险中)"));
    else
        line(h, col::light_green, tr("第二章节:管道追踪(已通关)"));
    line(h, col::dark_grey, trf("第三章节:暂未解锁(%d/16)", cs[1] + cs[2]));
    colorclear(h);
    line(h, col::plain_white, tr("成就列表:按下数字9查看"));
    line(h, col::dark_yellow, tr("按字母S进入嘟啾的良心商店!"));
    h.write("\n");
    line(h, col::light_blue, tr("想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!"));
    line(h, col::yellow, tr("冷知识:按下Ctrl+E即可进入控制台!"));
    line(h, col::light_magenta, tr("按数字0对游戏进度进行存档\n温馨提示:存档码输错了怎么办?进入控制台进行调整!"));
    h.write("\n");
    put(h, col::yellow, std::string(tr("当前版本:")) + game_version + " ");
    if (news == 1) line(h, col::light_red, tr("最新版本:v1.1.1(请前往官网更新)"));
    h.write("\n");
    colorclear(h);
}

}  // namespace

void menu(Console& h) {
    for (;;) {
        // Seeds the random numbers again on each pass, from the clock in seconds.
        srand(static_cast<unsigned>(h.clock_s()));
        draw_menu(h);
        pause(h);
        // Saving is the one choice handled in place rather than by another screen. The code is
        // built from the state at this moment, and is shown whether or not the file could be
        // written.
        if (h.held('0')) {
            std::string code = out(coin, cs[1], cs[2], ac, shop);
            // A file that holds the new code is a save, even where the
            // disk could not promise to keep it.
            if (output(h, code) != SaveResult::failed) {
                line(h, col::dark_red, tr("./file/userdata.txt修改已生效:") + code);
                colorclear(h);
                wait(h, 1);
            } else {
                // Nothing was written: the code stays on screen until a key,
                // so that the player can write it down.
                line(h, col::light_red, tr("./file/userdata.txt存档失败,请记下你的存档码:") + code);
                line(h, col::plain_white, tr("按任意键继续"));
                colorclear(h);
                pause(h);
            }
        }
        // The tests from here on are separate ifs, not an else chain, so more than one screen can
        // open in a single pass.
        if (h.held('9')) {
            cls(h);
            atimet(h);
        }
        if (Ctrl_E(h)) {
            cls(h);
            ctrl(h);
        }
        if (exit(h)) {
            cls(h);
            notice(h);
        }
        if (h.held('1')) {
            cls(h);
            ch_case1(h);
        }
        if (h.held('2')) {
            cls(h);
            ch_case2(h);
        }
        if (h.held('G')) h.open_url(h.site() + "/bgz/down.html");
        if (h.held('S')) {
            cls(h);
            shop_list(h);
        }
    }
}

// The login must come before the menu, since it fills in the progress and the news flag that the
// menu draws. It also turns the cursor on, which is why the cursor is hidden only afterwards.
void game(Console& h) {
    cs[0] = cs[1] = cs[2] = 0;
    read(h);
    h.show_cursor(false);
    menu(h);
}

}  // namespace bgz
