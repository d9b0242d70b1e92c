// The console toolkit every screen and level draws on: colours, clearing,
// waiting for a key, sleeping, the Ctrl chords, the title logo, the
// not-implemented notice and the typewriter story printer.
#pragma once

#include <string>
#include <string_view>

#include "io/console.h"
#include "lang/lang.h"

namespace bgz {

// Console text attributes by name.
namespace col {
constexpr int dark_blue = 1;
constexpr int dark_green = 2;
constexpr int dark_cyan = 3;
constexpr int dark_red = 4;
constexpr int dark_magenta = 5;
constexpr int dark_yellow = 6;
constexpr int plain_white = colour_plain_white;  // the console's own
constexpr int dark_grey = 8;
constexpr int light_blue = 9;
constexpr int light_green = 10;
constexpr int light_cyan = 11;
constexpr int light_red = 12;
constexpr int light_magenta = 13;
constexpr int yellow = 14;
}  // namespace col

void colorclear(Console& h);
// Waits for one key press and swallows it; shows nothing.
void pause(Console& h);
// Sleeps seconds * 1000 ms, truncated to whole milliseconds.
void wait(Console& h, double seconds);
void cls(Console& h);
// The modal "not available yet" notice.
void qd(Console& h);
// The coloured title line; ends with a line break and plain white.
void logo(Console& h);

// Ctrl chords: true while Ctrl and the letter are both held.
bool Ctrl_E(Console& h);
bool exit(Console& h);  // Ctrl+Z: leave a level, skip a story, open notices
bool GUN_W(Console& h);
bool GUN_A(Console& h);
bool GUN_S(Console& h);
bool GUN_D(Console& h);

// Types a story in light magenta, 30 ms a GBK byte: a space is a line
// break, '*' a two-second pause, Ctrl+Z skips the rest.
void print(std::string text, Console& h);

// Sets a colour and writes text; line() adds a line break.
void put(Console& h, int colour, std::string_view text);
void line(Console& h, int colour, std::string_view text);

}  // namespace bgz
