// 嘟啾的良心商店: the energy gun for 60 coins; the shield is listed but
// never sold.
#include <string>

#include "game/core/toolkit.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

constexpr int price = 60;
const char* const too_poor = N_("金币不足,购买失败!");

// A white label followed by its value in a colour, then plain white again.
void labelled(Console& h, const char* label, int colour, const char* value) {
    h.write(label);
    line(h, colour, value);
    colorclear(h);
}

void header(Console& h, bool owned, const char* name) {
    line(h, owned ? col::light_cyan : col::dark_grey, name);
    colorclear(h);
}

void draw_shop(Console& h) {
    cls(h);
    logo(h);
    line(h, col::light_blue, tr("嘟啾的良心商店-童叟无欺"));
    colorclear(h);
    h.write(tr("温馨提示:嘟啾的商店绝对"));
    put(h, col::light_magenta, tr("非常非常良心且便宜"));
    colorclear(h);
    h.write(tr(",不骗人\nps:你购买的商品只有在标注的适用关卡中才能使用!\n"));
    put(h, col::dark_yellow, trf("剩余金币:%d", coin) + "\n\n");

    header(h, shop[0], tr("商品1:[能量弹枪]"));
    labelled(h, tr("能力值:"), col::dark_red, "C");
    labelled(h,
             tr("描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
                "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
                "射程:"),
             col::dark_red, tr("很近(2格)"));
    labelled(h, tr("价格:"), col::light_green, tr("60金币"));
    h.write(tr("适用关卡:暂时仅可用于1-5,1-7\n\n"));

    header(h, shop[1], tr("商品2:[能量护盾]"));
    labelled(h, tr("能力值:"), col::dark_yellow, "B");
    h.write(tr("描述:新手必备的防御器具,让你进可攻,退可守!\n"));
    labelled(h, tr("价格:"), col::light_green, tr("60金币"));
    h.write(tr("适用关卡:暂无\n\n"));
}

}  // namespace

void shop_list(Console& h) {
    for (;;) {
        draw_shop(h);
        pause(h);
        if (h.held('1')) {
            // The coin test comes first: a player who owns the gun but is
            // poor hears that he is poor.
            if (coin >= price && shop[0] == 0) {
                line(h, col::light_green, tr("你成功买下了商品[能量弹枪]!"));
                coin -= price;
                shop[0] = 1;
            } else if (coin >= price) {
                line(h, col::dark_red, tr("你已经购买过这件商品了"));
            } else {
                line(h, col::dark_red, tr(too_poor));
            }
        } else if (h.held('2')) {
            line(h, col::dark_red, tr(too_poor));
        } else {
            return;
        }
        h.sleep_ms(1000);
    }
}

}  // namespace bgz
