// The console of the system the game runs on: the terminal on POSIX, the
// console window on Windows. Each backend defines this factory.
#pragma once

#include <memory>

#include "platform/console.h"

namespace bgz {

struct Settings;

// Sets the terminal up for the game (all or nothing) and returns it. On
// failure it prints why to standard error and returns nullptr. The terminal
// is given back as it was when the console is destroyed, on quit(), and on
// every signal that ends the program.
std::unique_ptr<Console> make_system_console(const Settings& settings);

}  // namespace bgz
