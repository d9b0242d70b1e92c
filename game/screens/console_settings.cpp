// The console (控制台): difficulty and save code on page 1, story and
// level-name display on page 2. The settings take effect at once and are
// never saved.
#include <string>

#include "game/core/toolkit.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

// Gives an empty string for the difficulties not in force, so the caller can append the result to
// every line.
const char* chosen(int value) { return c[1] == value ? tr("(已选择)") : ""; }

void draw_page1(Console& h) {
    line(h, col::dark_grey, tr("控制台(第1页)"));
    put(h, col::light_green, std::string(tr("1.简单模式")) + chosen(1));
    put(h, col::yellow, std::string(tr("\n2.普通模式")) + chosen(2));
    put(h, col::light_red, std::string(tr("\n3.困难模式")) + chosen(3));
    line(h, col::dark_magenta, tr("\n4.噩梦模式(未开发)"));
    line(h, col::dark_grey, tr("按下对应数字调整难度\n"));
    line(h, col::light_magenta, tr("温馨提示:如果想重新输入存档码,请按下字符T\n"));
    line(h, col::light_blue, tr("D->下一页\n单击B返回首页"));
}

// Zero is the default for both switches; any other value shows as the second state.
void draw_page2(Console& h) {
    line(h, col::dark_grey, tr("控制台(第2页)"));
    line(h, col::light_green, tr("游戏剧情设置:剧情显示调节(0/1)"));
    line(h, col::light_red, c[2] == 0 ? tr("目前状态:显示剧情") : tr("目前状态:不显示剧情"));
    line(h, col::light_green, tr("游戏设置:关卡名显示调节(y/n)"));
    line(h, col::light_red, c[3] == 0 ? tr("目前状态:只显示已通过的关卡") : tr("目前状态:显示所有关卡"));
    h.write("\n");
    line(h, col::light_blue, tr("A<-上一页\n单击B返回首页"));
}

}  // namespace

// The page is redrawn after each key, so a changed setting shows at once. The same digit means
// different things on the two pages: '1' is easy mode on page 1 and hides the story on page 2.
void ctrl(Console& h) {
    int page = 1;
    for (;;) {
        cls(h);
        if (page == 1)
            draw_page1(h);
        else
            draw_page2(h);
        colorclear(h);
        pause(h);
        // The first key found held decides.
        if (page == 1) {
            if (h.held('1'))
                c[1] = 1;
            else if (h.held('2'))
                c[1] = 2;
            else if (h.held('3'))
                c[1] = 3;
            else if (h.held('D'))
                page = 2;
            else if (h.held('B'))
                return;
            else if (h.held('T')) {
                // Runs the whole login again, which replaces coins, achievements, purchases and
                // progress, then leaves the settings.
                read(h);
                return;
            } else
                qd(h);  // the nightmare mode and every other key
        } else {
            // Unlike page 1, an unknown key here gives no notice and only redraws the page.
            // Setting c[3] reveals the names of locked levels in the chapter 1 menu but does not
            // unlock them.
            if (h.held('0'))
                c[2] = 0;
            else if (h.held('1'))
                c[2] = 1;
            else if (h.held('Y'))
                c[3] = 1;
            else if (h.held('N'))
                c[3] = 0;
            else if (h.held('A'))
                page = 1;
            else if (h.held('B'))
                return;
        }
    }
}

}  // namespace bgz
