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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "term/cell_grid.h"
#include "term/vt_writer.h"
#include "testing/vt_terminal.h"
#include "text/encoding.h"

namespace {

using bgz::CellGrid;
using bgz::GridCell;

// The frame written since the last clear, laid out as it grows (text is
// only ever added at its end): the grid the screen must show, where the
// next glyph goes, and its widest row.
class Frame {
public:
    void clear() {
        for (auto& row : grid_) row.clear();  // the rows keep their storage
        end_ = {};
        widest_ = 0;
    }
    void add(std::string_view text, int colour) {
        size_t from = static_cast<size_t>(end_.row);
        bgz::lay_out(text, colour, grid_, end_);
        for (size_t r = from; r <= static_cast<size_t>(end_.row) && r < grid_.size(); ++r)
            widest_ = std::max(widest_, static_cast<int>(grid_[r].size()));
    }
    // Where the frame stands, to go back to after text that ends on the
    // row it started on or with one line break past it.
    struct Mark {
        bgz::CellPos end;
        int widest;
        size_t row_size;
    };
    Mark mark() const {
        size_t row = static_cast<size_t>(end_.row);
        return {end_, widest_, row < grid_.size() ? grid_[row].size() : 0};
    }
    void undo(const Mark& m) {
        size_t row = static_cast<size_t>(m.end.row);
        if (row < grid_.size()) grid_[row].resize(m.row_size);
        end_ = m.end;
        widest_ = m.widest;
    }
    // Whether the frame fits the window, as the writer measures it.
    bool fits(int cols, int rows) const {
        int used = std::max(1, end_.col > 0 ? end_.row + 1 : end_.row);
        return widest_ <= cols && used <= rows;
    }
    const CellGrid& grid() const { return grid_; }

private:
    CellGrid grid_;
    bgz::CellPos end_;
    int widest_ = 0;
};

// Whether a UTF-8 terminal draws the cell's glyph one column wide; a few
// glyphs come again and again, each measured once.
bool narrow(const GridCell& cell) {
    static std::unordered_map<unsigned, bool> known;
    auto it = known.find(cell.glyph);
    if (it == known.end()) it = known.emplace(cell.glyph, bgz::utf8_terminal_width(cell.text()) == 1).first;
    return it->second;
}

// The screen shows the frame: every cell as the grid lays the frame out,
// a glyph a UTF-8 terminal draws narrower padded with a blank.
bool shows(const CellGrid& screen, const CellGrid& want, bool gbk) {
    static const std::vector<GridCell> none;
    for (size_t r = 0; r < screen.size(); ++r) {
        const std::vector<GridCell>& wants = r < want.size() ? want[r] : none;
        const std::vector<GridCell>& shown = screen[r];
        size_t laid_out = std::min(wants.size(), shown.size());
        for (size_t c = 0; c < laid_out; ++c) {
            GridCell w = wants[c];
            const GridCell& s = shown[c];
            if (!gbk && w.width == 0 && c > 0 && narrow(wants[c - 1])) w = GridCell{};
            if (!gbk && w.width == 2 && narrow(w)) w.width = 1;
            bool same = (w.blank() && s.blank()) ||
                        (w.glyph == s.glyph && w.width == s.width && (w.width == 0 || w.colour == s.colour));
            if (!same) return false;
        }
        // Past the frame's end of the row, the screen is blank.
        if (!std::all_of(shown.begin() + static_cast<std::ptrdiff_t>(laid_out), shown.end(),
                         [](const GridCell& s) { return s.blank(); }))
            return false;
    }
    return true;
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
    // A terminal for each window height, and one frame, for all inputs:
    // started afresh, their rows keep their storage, so that no input
    // allocates or frees rows another one used (libFuzzer takes more
    // allocations than frees in a run for a leak, and runs it again).
    static std::vector<bgz::VtTerminal> terminals;
    while (static_cast<int>(terminals.size()) <= rows)
        terminals.emplace_back(48, static_cast<int>(terminals.size()), gbk);
    bgz::VtTerminal& term = terminals[static_cast<size_t>(rows)];
    term.start(cols, rows, gbk, bce);
    static Frame frame;  // written since the last clear
    frame.clear();
    // The lines typed at line input, and what a GBK terminal echoes.
    static const std::string_view typed[] = {"#我", "12"};
    static const std::string typed_gbk[] = {bgz::utf8_to_gbk(typed[0]), bgz::utf8_to_gbk(typed[1])};
    int colour = 7;
    for (size_t i = 3; i < size; ++i) {
        unsigned b = data[i];
        bool check = false;
        switch (b % 10) {
        case 8:
            // A notice box half as often as the other steps (the game shows
            // one at most once a key); otherwise more text.
            if (b & 16) {
                term.play(w.notice_box("该功能暂未实现", "提示"));
                break;
            }
            [[fallthrough]];
        case 0:
        case 1:
        case 2:
            w.write(pieces[b / 10 % (sizeof pieces / sizeof pieces[0])]);
            frame.add(pieces[b / 10 % (sizeof pieces / sizeof pieces[0])], colour);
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
        default: {
            // Line input: the terminal echoes the typed line in the colour
            // in force, and its line break.
            size_t k = b & 16 ? 1 : 0;
            // Typing on the row below the window's last scrolls the
            // terminal, which no screen of the game is tall enough to meet.
            Frame::Mark before = frame.mark();
            frame.add(typed[k], colour);
            frame.add("\n", colour);
            if (!frame.fits(cols, rows - 1)) {
                frame.undo(before);
                break;
            }
            term.play(w.present_for_input());
            term.play(gbk ? std::string_view(typed_gbk[k]) : typed[k]);
            term.play("\n");
            w.note_echo(typed[k]);
            check = true;
            break;
        }
        }
        if (check && frame.fits(cols, rows) && !(shows(term.grid(), frame.grid(), gbk) && term.all_black()))
            std::abort();
    }
    return 0;
}
