// Every screen outside the levels.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/console.h"

namespace bgz {

// Login: the save code, the network question and the update check.
void read(Console& h);
// Start-up and the main menu loop, which never returns.
void game(Console& h);
void menu(Console& h);
// Chapter menus, with the level intro screen.
void ch_case1(Console& h);
void ch_case2(Console& h);
// The console settings screen. The console stands for both the output
// handle and the window that owns qd's notice.
void ctrl(Console& h);
// Achievements.
void atimet(Console& h);
// The shop.
void shop_list(Console& h);
// Notices: the text of notice file 1, or 2 for any other n, line by line.
std::string notice_in(Console& h, int n);
void notice(Console& h);

}  // namespace bgz
