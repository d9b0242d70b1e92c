// The achievements page: earned ones in light green with their conditions,
// the others greyed with placeholders.
#include "game/core/toolkit.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

struct Achievement {
    const char* title;
    const char* earned;
    const char* unearned;
};

const Achievement achievements[3] = {
    {N_("成就1:[数学天才!]"), N_("获得难度:简单\n获得条件:在第四关内使用电视收听机哥的发言\n描述:谁教你这么计算的???"),
     N_("获得难度:简单\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!")},
    {N_("成就2:[极限拉扯I]"),
     N_("获得难度:中等\n获得条件:在第五关触发机制怪并在追逐中成功抵达终点\n描述:都说怪物很厉害,原来不过如此!"),
     N_("获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去冒险模式探险吧!")},
    {N_("成就3:['钞'能力的力量!]"),
     N_("获得难度:中等\n获得条件:通关1-6在商店购买到[能量弹枪]后,回头打败1-5的怪物\n描述:怪物:难道这就是钞能力的火力吗..."),
     N_("获得难度:中等\n获得条件:-\n描述:-\n该成就暂未解锁,快去自行探索吧!")},
};

}  // namespace

void atimet(Console& h) {
    line(h, col::light_blue, tr("成就列表(3)"));
    for (int i = 0; i < 3; ++i) {
        // Only exactly 1 counts as earned.
        bool earned = ac[i] == 1;
        line(h, earned ? col::light_green : col::dark_grey, tr(achievements[i].title));
        colorclear(h);
        line(h, col::plain_white, tr(earned ? achievements[i].earned : achievements[i].unearned));
    }
    h.write(tr("\n按任意键返回首页\n"));
    pause(h);
}

}  // namespace bgz
