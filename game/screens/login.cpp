#include <string>

#include "game/core/toolkit.h"
#include "game/core/version.h"
#include "game/screens/screens.h"
#include "game/state/player.h"

namespace bgz {

namespace {

// The update file's first line, without its line ending.
std::string first_line(const std::string& text) {
    std::string first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return first;
}

}  // namespace

void read(Console& h) {
    h.show_cursor(true);
    cls(h);
    logo(h);
    line(h, col::plain_white, std::string(tr("当前版本:")) + game_version);
    line(h, col::dark_grey, tr("离线登录"));
    line(h, col::light_green, tr("请输入读档码(./file/userdata.txt)"));
    line(h, col::light_blue, tr("初始存档码:") + new_game_code());
    colorclear(h);

    decode(h.read_token(), h);

    line(h, col::light_green, tr("是否允许游戏访问您的网络?(0否/1是)"));
    colorclear(h);
    // An answer that is not a number forbids the network, like any other.
    ly = static_cast<int>(h.read_int().value_or(0));

    cls(h);
    line(h, col::light_green, tr("资源加载中,请稍候..."));
    std::string update;
    if (ly == 1) {
        // The file is kept for the player, as it came; only a download
        // that succeeded replaces it.
        if (auto body = h.fetch(h.site() + "/bgz/data.txt")) {
            h.save_file("data.txt", *body);
            update = first_line(*body);
        }
    }
    if (update == "3") news = 1;
    cls(h);
}

}  // namespace bgz
