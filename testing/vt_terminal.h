// A VT terminal's screen of cells for the tests and the fuzzers: it plays
// the bytes the VT writer sends (CSI sequences only; any other escape or
// control byte is a fault, and aborts) as a terminal shows them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "term/cell_grid.h"
#include "term/vt_writer.h"
#include "text/encoding.h"

namespace bgz {

// The console attribute of an SGR foreground, as the writer maps them.
inline int attr_of_sgr(int sgr) {
    int base = sgr >= 90 ? sgr - 90 : sgr - 30;
    int attr = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
    return sgr >= 90 ? attr + 8 : attr;
}

// A VT terminal's screen: what the writer's bytes do to it, with the
// output processing that makes a line feed CR LF, and the wrap that waits
// in the last column until the next glyph. Each cell has a background
// besides: the terminal's own (own_background) until a glyph or a blank is
// written in one that SGR chose, or erased in it where the terminal erases
// in the background in force; otherwise an erase leaves its own.
class VtTerminal {
public:
    static constexpr int own_background = -1;

    VtTerminal(int cols, int rows, bool gbk, bool erases_in_background = true) {
        start(cols, rows, gbk, erases_in_background);
    }
    // A new terminal in place of this one, its rows keeping their storage
    // (a fuzzer starts one for every input).
    void start(int cols, int rows, bool gbk, bool erases_in_background = true) {
        cols_ = cols;
        rows_ = rows;
        gbk_ = gbk;
        bce_ = erases_in_background;
        background_ = own_background;
        colour_ = 7;
        blank_screen();
    }
    const CellGrid& grid() const { return grid_; }
    // Each cell's background: an SGR background 40..47, or own_background.
    const std::vector<std::vector<int>>& backgrounds() const { return back_; }
    bool all_black() const {
        return std::all_of(back_.begin(), back_.end(), [](const std::vector<int>& row) {
            return std::all_of(row.begin(), row.end(), [](int b) { return b == 40; });
        });
    }
    // A new window: the screen's content is lost with it, its colours stay.
    void resize(int cols) {
        cols_ = cols;
        blank_screen();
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
    // Every cell blank in the terminal's own background, the cursor home.
    void blank_screen() {
        grid_.resize(static_cast<size_t>(rows_));
        back_.resize(static_cast<size_t>(rows_));
        for (auto& row : grid_) row.assign(static_cast<size_t>(cols_), GridCell{});
        for (auto& row : back_) row.assign(static_cast<size_t>(cols_), own_background);
        row_ = col_ = 0;
        wrap_ = false;
    }
    void line_feed() {
        wrap_ = false;
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        // The top row leaves, and comes back blank at the bottom.
        std::rotate(grid_.begin(), grid_.begin() + 1, grid_.end());
        std::fill(grid_.back().begin(), grid_.back().end(), GridCell{});
        std::rotate(back_.begin(), back_.begin() + 1, back_.end());
        std::fill(back_.back().begin(), back_.back().end(), bce_ ? background_ : own_background);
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
        for (int c = from; c < cols_; ++c) {
            blank(r, c);
            back_[static_cast<size_t>(r)][static_cast<size_t>(c)] = bce_ ? background_ : own_background;
        }
    }

    // A GBK glyph's cell, converted once.
    unsigned gbk_glyph(std::string_view two_bytes) {
        auto it = gbk_glyphs_.find(pack_glyph(two_bytes));
        if (it == gbk_glyphs_.end())
            it = gbk_glyphs_.emplace(pack_glyph(two_bytes), pack_glyph(gbk_to_utf8(two_bytes))).first;
        return it->second;
    }

    size_t glyph(std::string_view bytes, size_t i) {
        unsigned packed = 0;
        int width = 1;
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        size_t n = 1;
        if (b < 0x80) {
            packed = b;  // ASCII, one column in either encoding
        } else if (gbk_ && b >= 0x81) {
            if (i + 1 >= bytes.size()) std::abort();  // half a glyph
            n = 2;
            packed = gbk_glyph(bytes.substr(i, 2));
            width = 2;
        } else {
            if (!gbk_) n = static_cast<size_t>(utf8_sequence_length(b));
            if (i + n > bytes.size()) std::abort();
            std::string_view g = bytes.substr(i, n);
            packed = pack_glyph(g);
            width = gbk_ ? 1 : utf8_terminal_width(g);
        }
        if (wrap_ || col_ + width > cols_) {
            col_ = 0;
            line_feed();
        }
        for (int k = 0; k < width; ++k) {
            blank(row_, col_ + k);
            if (col_ + k < cols_) back_[static_cast<size_t>(row_)][static_cast<size_t>(col_ + k)] = background_;
        }
        GridCell cell;
        cell.glyph = packed;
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

    size_t escape(std::string_view bytes, size_t i) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') std::abort();  // the writer sends CSI only
        size_t j = i + 2;
        bool private_mode = j < bytes.size() && bytes[j] == '?';
        if (private_mode) ++j;
        const size_t params_from = j;
        while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
        if (j >= bytes.size()) std::abort();
        char final = bytes[j];
        // Each parameter in turn, -1 where it is left out; read from the
        // bytes where it is needed, as a sequence has a few at most.
        auto each_param = [&](auto&& f) {
            int v = -1;
            for (size_t k = params_from; k < j; ++k) {
                if (bytes[k] == ';') {
                    f(v);
                    v = -1;
                } else {
                    v = std::max(v, 0) * 10 + (bytes[k] - '0');
                }
            }
            f(v);
        };
        auto p = [&](size_t k) {
            int value = 1;
            size_t at = 0;
            each_param([&](int v) {
                if (at++ == k && v > 0) value = v;
            });
            return value;
        };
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
        case 'A':
            row_ = std::max(0, row_ - p(0));
            break;
        case 'B':
            row_ = std::min(rows_ - 1, row_ + p(0));
            break;
        case 'C':
            col_ = std::min(cols_ - 1, col_ + p(0));
            break;
        case 'D':
            col_ = std::max(0, col_ - p(0));
            break;
        case 'K':
            erase_line(row_, col_);
            break;
        case 'J':
            erase_line(row_, col_);
            for (int r = row_ + 1; r < rows_; ++r) erase_line(r, 0);
            break;
        case 'm':
            each_param([&](int v) {
                if (v <= 0) {
                    colour_ = 7;
                    background_ = own_background;
                }
                if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) colour_ = attr_of_sgr(v);
                if (v >= 40 && v <= 47) background_ = v;
            });
            break;
        default:
            std::abort();
        }
        return j + 1;
    }

    int cols_ = 0, rows_ = 0;
    bool gbk_ = false;
    bool bce_ = true;
    CellGrid grid_;
    std::vector<std::vector<int>> back_;
    int background_ = own_background;
    int row_ = 0, col_ = 0;
    bool wrap_ = false;
    int colour_ = 7;
    std::unordered_map<unsigned, unsigned> gbk_glyphs_;  // two GBK bytes to their UTF-8 glyph
};

}  // namespace bgz
