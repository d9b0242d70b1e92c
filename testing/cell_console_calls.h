// A stand-in for the Windows console's drawing calls: a buffer of cells that
// acts on them as a GBK console does (every glyph but ASCII two columns, a
// glyph past the last column wraps to the next row), or as Wine's does (one
// cell each), and counts them; and the Windows console's way of presenting
// on it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "term/console_painter.h"
#include "text/encoding.h"

namespace bgz {

class CellConsoleCalls : public ConsoleCalls {
public:
    CellConsoleCalls(int cols, int rows, bool one_cell_each = false) : one_cell_each_(one_cell_each) {
        resize(cols, rows);
    }

    // A new buffer size; the content is lost.
    void resize(int cols, int rows) {
        cols_ = cols;
        rows_ = rows;
        cells_.assign(static_cast<size_t>(rows), std::vector<GridCell>(static_cast<size_t>(cols), blank));
        cursor_ = CellPos{};
    }

    Info info() override {
        ++calls;
        return Info{cols_, rows_, cursor_};
    }
    void move_cursor(CellPos pos) override {
        ++calls;
        cursor_ = pos;
    }
    bool set_attr(int attr) override {
        ++calls;
        attr_ = attr;
        return true;
    }
    void write(std::string_view utf8) override {
        ++calls;
        for_each_glyph(utf8, [&](std::string_view g) {
            if (g == "\n") {
                next_row();
                return;
            }
            int w = one_cell_each_ ? 1 : gbk_width(g);
            if (cursor_.col + w > cols_) next_row();
            if (cursor_.row >= rows_) return;
            put_glyph(cells_, cursor_, g, attr_, w);
            cursor_.col += w;
            if (cursor_.col >= cols_) next_row();
        });
    }
    void erase(CellPos pos, long count) override {
        calls += 2;
        for (long i = pos.row * static_cast<long>(cols_) + pos.col; count > 0 && i < static_cast<long>(rows_) * cols_;
             ++i, --count)
            cells_[static_cast<size_t>(i / cols_)][static_cast<size_t>(i % cols_)] = blank;
    }

    // The rows as text, each glyph once, with each cell's colour where it
    // shows (not on blanks), so two screens compare as a player sees them.
    std::string screen() const {
        std::string out;
        for (int r = 0; r < rows_; ++r) {
            for (const GridCell& x : cells_[static_cast<size_t>(r)]) {
                if (x.glyph == ' ' && x.width == 1) {
                    out += ' ';
                } else if (x.width != 0) {
                    out += x.text();
                    out += static_cast<char>('a' + x.colour);
                }
            }
            out += '\n';
        }
        return out;
    }
    CellPos cursor() const { return cursor_; }

    long long calls = 0;

private:
    // An erased cell: a blank in plain white.
    static constexpr GridCell blank{' ', 7, 1};
    void next_row() {
        cursor_.col = 0;
        if (cursor_.row + 1 < rows_) ++cursor_.row;  // at the bottom the console would scroll
    }

    bool one_cell_each_;
    int cols_ = 0, rows_ = 0;
    CellGrid cells_;  // the buffer, rows of cols_ cells
    CellPos cursor_;
    int attr_ = 7;
};

// Another console's calls, counted as CellConsoleCalls counts them.
template <class Inner>
class Counted : public ConsoleCalls {
public:
    template <class... Args>
    explicit Counted(Args&&... args) : inner_(std::forward<Args>(args)...) {}
    Info info() override {
        ++calls;
        return inner_.info();
    }
    void move_cursor(CellPos pos) override {
        ++calls;
        inner_.move_cursor(pos);
    }
    bool set_attr(int attr) override {
        ++calls;
        return inner_.set_attr(attr);
    }
    void write(std::string_view utf8) override {
        ++calls;
        inner_.write(utf8);
    }
    void erase(CellPos pos, long cells) override {
        calls += 2;
        inner_.erase(pos, cells);
    }
    long long calls = 0;

private:
    Inner inner_;
};

// A console of the calls' kind presenting as the Windows console does:
// output gathered by a painter and drawn at present().
template <class Calls>
struct Painted {
    template <class... Args>
    explicit Painted(bool diffing, Args&&... args) : calls(std::forward<Args>(args)...) {
        painter.set_diffing(diffing);
    }
    void write(std::string_view t) { painter.write(colour, t); }
    void set_colour(int a) { colour = a; }
    void clear() { painter.clear(); }
    // The calls it took.
    long long present() {
        long long before = calls.calls;
        painter.present(colour);
        return calls.calls - before;
    }
    void show(const std::string& text, int attr = 7) {
        clear();
        set_colour(attr);
        write(text);
    }

    Calls calls;
    ConsolePainter painter{calls};
    int colour = 7;
};

struct PaintedCells : Painted<CellConsoleCalls> {
    explicit PaintedCells(bool diffing, int cols = 80, int rows = 30, bool one_cell_each = false)
        : Painted(diffing, cols, rows, one_cell_each) {
        painter.start(rows);
    }
};

}  // namespace bgz
