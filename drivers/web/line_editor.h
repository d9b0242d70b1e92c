// The line discipline a terminal's cooked mode gives, for a page that has
// none: typed text is echoed, Backspace takes back the last glyph (its GBK
// width: the page draws every glyph as wide as a GBK console does), Enter
// ends the line. Pure: fed the text the terminal reports, it returns the
// bytes to echo and keeps finished lines for the game's line input. Only
// whole UTF-8 glyphs are text: control characters (C0 and C1), escape
// sequences and malformed bytes type nothing.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace bgz {

// The bounds of a terminal's line discipline: a line holds at most this
// many bytes (what comes after is dropped until Enter), and the lines typed
// ahead of the game with the one being typed at most this many in all
// (what comes after is dropped, not even echoed), so that a paste of any
// size takes this much room.
constexpr size_t line_editor_max_line = 4095;
constexpr size_t line_editor_max_queued = 4096;

class LineEditor {
public:
    // Typed or pasted text (UTF-8, as the terminal sends it: "\r" for Enter,
    // "\x7f" or "\b" for Backspace, escape sequences for other keys).
    // Returns the echo to show.
    std::string feed(std::string_view typed);
    // Takes the oldest finished line (without its line break).
    bool take_line(std::string& line);
    // Text typed but not ended by Enter yet, and finished lines are dropped.
    void reset();

private:
    std::string current_;
    std::deque<std::string> lines_;
    size_t queued_ = 0;  // bytes of lines_, a line end counted for each
};

}  // namespace bgz
