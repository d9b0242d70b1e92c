// Drives the VT writer with arbitrary frames, as the input's bytes pick
// them (text with wide glyphs and control bytes, colours, clears, the
// cursor, window sizes, redraws, notice boxes, line input and its echo),
// and plays every byte it sends on a terminal's screen of cells. Whenever a
// frame that fits the window has been presented, the screen shows exactly
// that frame as the cell grid lays it out: whatever the frame before it
// was, the bytes sent for the new one turn it into the new one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/encoding.h"
#include "platform/vt_writer.h"

namespace {

using bgz::CellGrid;
using bgz::GridCell;

// The console attribute of an SGR foreground, as the writer maps them.
int attr_of_sgr(int sgr) {
    int base = sgr >= 90 ? sgr - 90 : sgr - 30;
    int attr = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
    return sgr >= 90 ? attr + 8 : attr;
}

// A VT terminal's screen: what the writer's bytes do to it, with the
// output processing that makes a line feed CR LF, and the wrap that waits
// in the last column until the next glyph.
class Terminal {
public:
    Terminal(int cols, int rows, bool gbk) : cols_(cols), rows_(rows), gbk_(gbk) {
        grid_.assign(static_cast<size_t>(rows), std::vector<GridCell>(static_cast<size_t>(cols)));
    }
    const CellGrid& grid() const { return grid_; }
    // A new window: the screen's content is lost with it, its colour stays.
    void resize(int cols) {
        Terminal t(cols, rows_, gbk_);
        t.colour_ = colour_;
        *this = t;
    }

    void play(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = escape(bytes, i);
            } else if (b == '\n') {
                line_feed();
                col_ = 0;
                ++i;
            } else if (b == '\r') {
                col_ = 0;
                wrap_ = false;
                ++i;
            } else if (b < 0x20 || b == 0x7F) {
                std::abort();  // the writer never sends another control byte
            } else {
                i = glyph(bytes, i);
            }
        }
    }

private:
    void line_feed() {
        wrap_ = false;
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        grid_.erase(grid_.begin());
        grid_.emplace_back(static_cast<size_t>(cols_));
    }
    GridCell& at(int r, int c) { return grid_[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
    void blank(int r, int c) {
        if (c < 0 || c >= cols_) return;
        // Half of a wide glyph gone takes the other half with it.
        if (at(r, c).width == 0 && c > 0) at(r, c - 1) = GridCell{};
        if (at(r, c).width == 2 && c + 1 < cols_) at(r, c + 1) = GridCell{};
        at(r, c) = GridCell{};
    }
    void erase_line(int r, int from) {
        for (int c = from; c < cols_; ++c) blank(r, c);
    }

    size_t glyph(std::string_view bytes, size_t i) {
        std::string g;
        int width;
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        size_t n = 1;
        if (gbk_ && b >= 0x81) {
            if (i + 1 >= bytes.size()) std::abort();  // half a glyph
            n = 2;
            g = from_gbk(bytes.substr(i, 2));
            width = 2;
        } else {
            if (!gbk_) n = static_cast<size_t>(bgz::utf8_sequence_length(b));
            if (i + n > bytes.size()) std::abort();
            g = std::string(bytes.substr(i, n));
            width = gbk_ ? 1 : bgz::utf8_terminal_width(g);
        }
        if (wrap_ || col_ + width > cols_) {
            col_ = 0;
            line_feed();
        }
        for (int k = 0; k < width; ++k) blank(row_, col_ + k);
        GridCell cell;
        cell.glyph = 0;
        for (size_t k = 0; k < g.size() && k < 4; ++k)
            cell.glyph |= static_cast<unsigned>(static_cast<unsigned char>(g[k])) << (8 * k);
        cell.colour = static_cast<unsigned char>(colour_);
        cell.width = static_cast<unsigned char>(width);
        at(row_, col_) = cell;
        if (width == 2) at(row_, col_ + 1) = GridCell{0, cell.colour, 0};
        col_ += width;
        if (col_ >= cols_) {
            col_ = cols_ - 1;
            wrap_ = true;
        }
        return i + n;
    }

    // A GBK glyph's UTF-8, converted once for the whole run: the few
    // glyphs the frames use come back over and over.
    static const std::string& from_gbk(std::string_view two) {
        static std::unordered_map<unsigned, std::string> known;
        unsigned key = static_cast<unsigned char>(two[0]) << 8 | static_cast<unsigned char>(two[1]);
        auto it = known.find(key);
        if (it == known.end()) it = known.emplace(key, bgz::gbk_to_utf8(two)).first;
        return it->second;
    }

    size_t escape(std::string_view bytes, size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') std::abort();  // the writer sends CSI only
        size_t j = i + 2;
        bool private_mode = j < bytes.size() && bytes[j] == '?';
        if (private_mode) ++j;
        // The writer sends a few numbers at most: more would be a fault.
        int params[8] = {-1};
        size_t count = 1;
        for (; j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';'); ++j) {
            if (bytes[j] == ';') {
                if (count == 8) std::abort();
                params[count++] = -1;
            } else {
                params[count - 1] = std::min(std::max(params[count - 1], 0) * 10 + (bytes[j] - '0'), 1 << 20);
            }
        }
        if (j >= bytes.size()) std::abort();
        char final = bytes[j];
        auto p = [&](size_t k) { return k < count && params[k] > 0 ? params[k] : 1; };
        if (private_mode) {
            if (final != 'h' && final != 'l') std::abort();
            return j + 1;  // synchronized output, the cursor's visibility
        }
        if (final != 'm') wrap_ = false;
        switch (final) {
        case 'H':
            row_ = std::min(p(0), rows_) - 1;
            col_ = std::min(p(1), cols_) - 1;
            break;
        case 'A': row_ = std::max(0, row_ - p(0)); break;
        case 'B': row_ = std::min(rows_ - 1, row_ + p(0)); break;
        case 'C': col_ = std::min(cols_ - 1, col_ + p(0)); break;
        case 'D': col_ = std::max(0, col_ - p(0)); break;
        case 'K': erase_line(row_, col_); break;
        case 'J':
            erase_line(row_, col_);
            for (int r = row_ + 1; r < rows_; ++r) erase_line(r, 0);
            break;
        case 'm':
            for (size_t k = 0; k < count; ++k) {
                int v = params[k];
                if (v <= 0) colour_ = 7;
                if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) colour_ = attr_of_sgr(v);
            }
            break;
        default: std::abort();
        }
        return j + 1;
    }

    int cols_, rows_;
    bool gbk_;
    CellGrid grid_;
    int row_ = 0, col_ = 0;
    bool wrap_ = false;
    int colour_ = 7;
};

// A frame as the grid lays it out, and where it ends.
struct Laid {
    CellGrid grid;
    bgz::CellPos end;
};
Laid laid_out(const std::vector<bgz::TextRun>& frame) {
    Laid l;
    for (const bgz::TextRun& r : frame) bgz::lay_out(r.text, r.colour, l.grid, l.end);
    return l;
}

// The screen shows the frame: every cell as the grid lays the frame out,
// a glyph a UTF-8 terminal draws narrower padded with a blank.
bool shows(const CellGrid& screen, const CellGrid& want, bool gbk) {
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
bool fits(const Laid& l, int cols, int rows) {
    int used = std::max(1, l.end.col > 0 ? l.end.row + 1 : l.end.row);
    int widest = 0;
    for (const auto& line : l.grid) widest = std::max(widest, static_cast<int>(line.size()));
    return widest <= cols && used <= rows;
}

const char* const pieces[] = {"a", "b", " ", "\n", "墙", "我", "·", "\t", "xyz", "\n\n", "你好"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    bool gbk = data[0] & 1;
    int cols = 8 + data[1] % 40, rows = 3 + data[2] % 12;
    bgz::VtWriter w(gbk ? bgz::TerminalEncoding::gbk : bgz::TerminalEncoding::utf8);
    w.set_size(cols, rows);
    Terminal term(cols, rows, gbk);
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
        case 6: w.show_cursor(b & 16); break;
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
        case 8: term.play(w.notice_box("该功能暂未实现", "提示")); break;
        default: {
            // Line input: the terminal echoes the typed line in the colour
            // in force, and its line break.
            std::string line = b & 16 ? "12" : "#我";
            // Typing on the row below the window's last scrolls the
            // terminal, which no screen of the game is tall enough to meet.
            std::vector<bgz::TextRun> echoed = frame;
            echoed.push_back({colour, line + "\n"});
            if (!fits(laid_out(echoed), cols, rows - 1)) break;
            term.play(w.present_for_input());
            term.play((gbk ? bgz::utf8_to_gbk(line) : line) + "\n");
            w.note_echo(line);
            add(line + "\n");
            check = true;
            break;
        }
        }
        if (!check) continue;
        Laid want = laid_out(frame);
        if (fits(want, cols, rows) && !shows(term.grid(), want.grid, gbk)) std::abort();
    }
    return 0;
}
