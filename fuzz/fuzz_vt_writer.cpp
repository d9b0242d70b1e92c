// Drives the VT writer with arbitrary frames, as the input's bytes pick
// them (text with wide glyphs and control bytes, colours, clears, the
// cursor, window sizes, redraws, notice boxes, line input and its echo),
// and plays every byte it sends on a terminal's screen of cells, one that
// erases in the background in force or one that erases in its own.
// Whenever a frame that fits the window has been presented, the screen
// shows exactly that frame as the cell grid lays it out, every cell on
// black: whatever the frame before it was, the bytes sent for the new one
// turn it into the new one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/cell_grid.h"
#include "term/vt_writer.h"
#include "testing/vt_terminal.h"
#include "text/encoding.h"

namespace {

using bgz::CellGrid;
using bgz::GridCell;

// The screen shows the frame: every cell as the grid lays the frame out,
// a glyph a UTF-8 terminal draws narrower padded with a blank.
bool shows(const CellGrid& screen, const std::vector<bgz::TextRun>& frame, bool gbk) {
    CellGrid want;
    bgz::CellPos pos;
    for (const bgz::TextRun& r : frame) bgz::lay_out(r.text, r.colour, want, pos);
    for (size_t r = 0; r < screen.size(); ++r) {
        for (size_t c = 0; c < screen[r].size(); ++c) {
            GridCell w = r < want.size() && c < want[r].size() ? want[r][c] : GridCell{};
            const GridCell& s = screen[r][c];
            if (!gbk && w.width == 0 && c > 0 && bgz::utf8_terminal_width(want[r][c - 1].text()) == 1) w = GridCell{};
            if (!gbk && w.width == 2 && bgz::utf8_terminal_width(w.text()) == 1) w.width = 1;
            bool same = (w.blank() && s.blank()) ||
                        (w.glyph == s.glyph && w.width == s.width && (w.width == 0 || w.colour == s.colour));
            if (!same) return false;
        }
    }
    return true;
}

// Whether the frame fits the window, as the writer measures it.
bool fits(const std::vector<bgz::TextRun>& frame, int cols, int rows) {
    CellGrid grid;
    bgz::CellPos pos;
    for (const bgz::TextRun& r : frame) bgz::lay_out(r.text, r.colour, grid, pos);
    int used = std::max(1, pos.col > 0 ? pos.row + 1 : pos.row);
    int widest = 0;
    for (const auto& line : grid) widest = std::max(widest, static_cast<int>(line.size()));
    return widest <= cols && used <= rows;
}

const char* const pieces[] = {"a", "b", " ", "\n", "墙", "我", "·", "\t", "xyz", "\n\n", "你好"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    bool gbk = data[0] & 1;
    int cols = 8 + data[1] % 40, rows = 3 + data[2] % 12;
    bool bce = !(data[0] & 2);
    bgz::VtWriter w(gbk ? bgz::TerminalEncoding::gbk : bgz::TerminalEncoding::utf8);
    w.set_erase_colour(bce ? bgz::EraseColour::background : bgz::EraseColour::terminal);
    w.set_size(cols, rows);
    bgz::VtTerminal term(cols, rows, gbk, bce);
    std::vector<bgz::TextRun> frame;  // written since the last clear
    int colour = 7;
    auto add = [&](std::string_view text) {
        if (!frame.empty() && frame.back().colour == colour)
            frame.back().text += text;
        else
            frame.push_back({colour, std::string(text)});
    };
    for (size_t i = 3; i < size; ++i) {
        unsigned b = data[i];
        bool check = false;
        switch (b % 10) {
        case 0:
        case 1:
        case 2:
            w.write(pieces[b / 10 % (sizeof pieces / sizeof pieces[0])]);
            add(pieces[b / 10 % (sizeof pieces / sizeof pieces[0])]);
            break;
        case 3:
            colour = 1 + static_cast<int>(b / 10 % 15);
            w.set_colour(colour);
            break;
        case 4:
            w.clear();
            frame.clear();
            break;
        case 5:
            term.play(w.present());
            check = true;
            break;
        case 6:
            w.show_cursor(b & 16);
            break;
        case 7:
            if (b & 16) {
                w.invalidate();
            } else {
                int wider = 8 + static_cast<int>(b / 32) * 6;
                if (wider == cols) break;
                cols = wider;
                w.set_size(cols, rows);
                term.resize(cols);
            }
            break;
        case 8:
            term.play(w.notice_box("该功能暂未实现", "提示"));
            break;
        default: {
            // Line input: the terminal echoes the typed line in the colour
            // in force, and its line break.
            std::string line = b & 16 ? "12" : "#我";
            // Typing on the row below the window's last scrolls the
            // terminal, which no screen of the game is tall enough to meet.
            std::vector<bgz::TextRun> echoed = frame;
            echoed.push_back({colour, line + "\n"});
            if (!fits(echoed, cols, rows - 1)) break;
            term.play(w.present_for_input());
            term.play((gbk ? bgz::utf8_to_gbk(line) : line) + "\n");
            w.note_echo(line);
            add(line + "\n");
            check = true;
            break;
        }
        }
        if (check && fits(frame, cols, rows) && !(shows(term.grid(), frame, gbk) && term.all_black())) std::abort();
    }
    return 0;
}
