/*
 * Lays text out into rows of cells and finds the cells to send to turn one such frame into
 * another. Text enters through lay_out, which stores it glyph by glyph with put_glyph;
 * grid_changes then compares two finished grids. Nothing is kept between calls: the caller owns
 * the grids and the position.
 */
#include "term/cell_grid.h"

#include <algorithm>

namespace bgz {

// The first byte takes the lowest eight bits: C3 A9 becomes 0xA9C3. GridCell::text reads them back
// in that order and stops at zero, so the right half of a wide glyph, stored as 0, gives an empty
// string.
unsigned pack_glyph(std::string_view g) {
    unsigned v = 0;
    for (size_t i = 0; i < g.size() && i < 4; ++i)
        v |= static_cast<unsigned>(static_cast<unsigned char>(g[i])) << (8 * i);
    return v;
}

std::string GridCell::text() const {
    std::string g;
    for (unsigned v = glyph; v != 0; v >>= 8) g += static_cast<char>(v & 0xFF);
    return g;
}

void put_glyph(CellGrid& grid, CellPos pos, std::string_view glyph, int colour, int width) {
    if (static_cast<int>(grid.size()) <= pos.row) grid.resize(static_cast<size_t>(pos.row) + 1);
    auto& line = grid[static_cast<size_t>(pos.row)];
    if (static_cast<int>(line.size()) < pos.col + width) line.resize(static_cast<size_t>(pos.col + width));
    auto c = static_cast<unsigned char>(colour);
    line[static_cast<size_t>(pos.col)] = GridCell{pack_glyph(glyph), c, static_cast<unsigned char>(width)};
    for (int i = 1; i < width; ++i) line[static_cast<size_t>(pos.col + i)] = GridCell{0, c, 0};
}

void lay_out(std::string_view utf8, int colour, CellGrid& grid, CellPos& pos) {
    for_each_glyph(utf8, [&](std::string_view g) {
        // Tested before is_control, which would drop the line break as a C0 byte. The grid grows
        // only when a glyph is put, so pos may end below its last row.
        if (g == "\n") {
            ++pos.row;
            pos.col = 0;
            return;
        }
        if (is_control(g)) return;
        int w = gbk_width(g);
        put_glyph(grid, pos, g, colour, w);
        pos.col += w;
    });
}

GridChanges grid_changes(const CellGrid& old_grid, const CellGrid& new_grid) {
    // Stands in for cells outside a grid, so a missing cell equals a blank one.
    static const GridCell none;
    auto at = [&](const CellGrid& g, int r, int c) -> const GridCell& {
        if (r >= static_cast<int>(g.size()) || c >= static_cast<int>(g[static_cast<size_t>(r)].size())) return none;
        return g[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };
    // Blanks of any colour look the same.
    auto same = [&](int r, int c) {
        const GridCell &a = at(old_grid, r, c), &b = at(new_grid, r, c);
        return (a.blank() && b.blank()) || (a.glyph == b.glyph && a.width == b.width && a.colour == b.colour);
    };
    auto length = [&](const CellGrid& g, int r) {
        if (r >= static_cast<int>(g.size())) return 0;
        const auto& line = g[static_cast<size_t>(r)];
        int n = static_cast<int>(line.size());
        while (n > 0 && line[static_cast<size_t>(n - 1)].blank()) --n;
        return n;
    };
    auto height = [&](const CellGrid& g) {
        int n = static_cast<int>(g.size());
        while (n > 0 && length(g, n - 1) == 0) --n;
        return n;
    };

    GridChanges out;
    int new_rows = height(new_grid), old_rows = height(old_grid);
    for (int r = 0; r < new_rows; ++r) {
        int new_len = length(new_grid, r), old_len = length(old_grid, r);
        int len = std::max(new_len, old_len);
        int c = 0;
        while (c < new_len) {
            if (same(r, c)) {
                ++c;
                continue;
            }
            int a = c, b = c + 1;
            for (;;) {
                while (b < new_len && !same(r, b)) ++b;
                // Looks for the next change: with changes at columns 5 and 9 the gap is 3 and one
                // run 5..10 covers both; at 5 and 10 it is 4 and the run ends at 6.
                int next = b;
                while (next < new_len && same(r, next)) ++next;
                if (next >= new_len || next - b > merge_gap) break;
                b = next;
            }
            while (a > 0 && (at(new_grid, r, a).width == 0 || at(old_grid, r, a).width == 0)) --a;
            while (b < len && (at(new_grid, r, b).width == 0 || at(old_grid, r, b).width == 0)) ++b;
            out.runs.push_back(CellRun{r, a, b, false});
            c = b;
        }
        // Widening can carry c past new_len, over the right half of an old wide glyph; the tail to
        // erase starts after it.
        int from = std::max(new_len, c);
        if (old_len > from) out.runs.push_back(CellRun{r, from, old_len, true});
    }
    if (old_rows > new_rows) out.erase_rows_from = new_rows;
    return out;
}

}  // namespace bgz
