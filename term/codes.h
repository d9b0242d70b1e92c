// The vocabulary the game and the terminal pieces share: key codes and
// console colours.
#pragma once

namespace bgz {

// Key codes: letters by their upper-case ASCII code, digits by their ASCII
// code, either Ctrl key as vk_control; the rest are the Windows
// virtual-key codes of their keys.
constexpr int vk_back = 0x08;
constexpr int vk_tab = 0x09;
constexpr int vk_return = 0x0D;
constexpr int vk_control = 0x11;
constexpr int vk_escape = 0x1B;
constexpr int vk_space = 0x20;
// + and - (a replay's speed): the keys that carry them, on the main
// keyboard (with = and _) and on the keypad.
constexpr int vk_oem_plus = 0xBB;
constexpr int vk_oem_minus = 0xBD;
constexpr int vk_add = 0x6B;
constexpr int vk_subtract = 0x6D;

// Console text attributes 1..15: bit 0 blue, bit 1 green, bit 2 red,
// bit 3 intensity (the Windows foreground flags).
constexpr int colour_plain_white = 7;

}  // namespace bgz
