// The console in a web page: the game's output goes to the page's terminal
// (xterm.js) through VtWriter, keys come from the page's keydown and keyup
// events, the outside world (storage, fetch, new tabs, the notice modal)
// is the page's. The page script (web/src/main.js) provides Module.bgzPage.
#pragma once

#include <memory>

#include "platform/console.h"

namespace bgz {

// fetch_timeout_s bounds the update check as it does in a terminal.
std::unique_ptr<Console> make_web_console(int fetch_timeout_s);

}  // namespace bgz
