/*
 * Turns a KeyboardEvent.code into a PageKey in three steps: letters and digits by pattern, named
 * keys by table, then modifiers that have no key code. An unknown name falls through with vk 0 and
 * modifier false.
 */
#include "drivers/web/key_codes.h"

#include "io/console.h"
#include "term/key_decoder.h"

namespace bgz {

PageKey page_key(std::string_view code) {
    PageKey k;
    auto ends_with_char = [&](std::string_view prefix, char lo, char hi) {
        return code.size() == prefix.size() + 1 && code.substr(0, prefix.size()) == prefix && code.back() >= lo &&
               code.back() <= hi;
    };
    if (ends_with_char("Key", 'A', 'Z') || ends_with_char("Digit", '0', '9') || ends_with_char("Numpad", '0', '9')) {
        // The last character is the key code itself: "KeyA" gives 'A' (65), "Digit7" and "Numpad7"
        // both give '7' (55). The length check keeps "NumpadEnter" out.
        k.vk = code.back();
        return k;
    }
    struct Named {
        std::string_view code;
        int vk;
        // Each key counting as Ctrl needs its own number, which WebDriver::key shifts into a bit:
        // ControlLeft and ShiftLeft held give 2 | 8 = 10, and releasing Shift leaves 2, so Ctrl
        // stays down.
        int ctrl_source;
    };
    static const Named named[] = {
        {"ControlLeft", vk_control, 1}, {"ControlRight", vk_control, 2},
        {"ShiftLeft", vk_control, 3},   {"ShiftRight", vk_control, 4},
        {"Enter", vk_return, 0},        {"NumpadEnter", vk_return, 0},
        {"Space", vk_space, 0},         {"Escape", vk_escape, 0},
        {"Backspace", vk_back, 0},      {"Tab", vk_tab, 0},
        {"Equal", vk_oem_plus, 0},      {"NumpadAdd", vk_add, 0},
        {"Minus", vk_oem_minus, 0},     {"NumpadSubtract", vk_subtract, 0},
    };
    for (const Named& n : named) {
        if (code != n.code) continue;
        k.vk = n.vk;
        k.ctrl_source = n.ctrl_source;
        k.modifier = n.ctrl_source != 0;
        return k;
    }
    static const std::string_view modifiers[] = {"AltLeft", "AltRight", "MetaLeft", "MetaRight",  "OSLeft",
                                                 "OSRight", "CapsLock", "NumLock",  "ScrollLock", "Fn"};
    for (std::string_view m : modifiers)
        if (code == m) k.modifier = true;
    return k;
}

}  // namespace bgz
