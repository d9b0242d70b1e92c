// The game's key codes for the page's keys, named by KeyboardEvent.code:
// the physical key, whatever the keyboard layout or input method makes of
// it. Pure.
#pragma once

#include <string_view>

namespace bgz {

struct PageKey {
    int vk = 0;  // 0: a key the game has no code for
    bool modifier = false;  // Shift, Ctrl, Alt, Meta and the lock keys
    int ctrl_source = 0;  // 1..4: one of the keys that count as Ctrl
};

// Either Shift key stands in for Ctrl: the browser keeps Ctrl+W (it closes
// the tab), Ctrl+T and Ctrl+N for itself.
PageKey page_key(std::string_view code);

}  // namespace bgz
