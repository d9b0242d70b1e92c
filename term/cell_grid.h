// A frame as the screen shows it: rows of cells, laid out as the GBK
// console lays text out (every glyph but ASCII two columns), and the runs of
// cells that differ between two such frames. Pure: the VT writer turns the
// runs into bytes, the Windows console into console calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/encoding.h"

namespace bgz {

// A control character, which never reaches the screen as a glyph: C0, DEL
// and C1 (U+0080 to U+009F, which a terminal obeys: U+009B is CSI, U+009D
// OSC).
inline bool is_control(std::string_view glyph) {
    unsigned char b = static_cast<unsigned char>(glyph[0]);
    if (b < 0x20 || b == 0x7F) return true;
    return b == 0xC2 && glyph.size() == 2 && static_cast<unsigned char>(glyph[1]) < 0xA0;
}

// One screen cell: a glyph's UTF-8 bytes packed into a number (' ' for a
// blank), its colour, and its width; width 0 is the right half of a wide
// glyph.
struct GridCell {
    unsigned glyph = ' ';
    unsigned char colour = 0;
    unsigned char width = 1;
    // A blank shows no colour: the background is always black.
    bool blank() const { return glyph == ' ' && width == 1; }
    // The glyph's UTF-8 bytes.
    std::string text() const;
};

// A glyph's first four bytes as a cell's number; UTF-8 never holds a zero
// byte.
unsigned pack_glyph(std::string_view glyph);

using CellGrid = std::vector<std::vector<GridCell>>;

// Where the next glyph of a frame goes.
struct CellPos {
    int row = 0, col = 0;
    bool operator==(const CellPos& o) const { return row == o.row && col == o.col; }
};

// Text in one console colour (attribute 1..15), as the game wrote it.
struct TextRun {
    int colour;
    std::string text;
};

// Puts one glyph of this width (1, or 2 for a wide one, whose right half
// is a cell of width 0) at pos, the grid growing to hold it.
void put_glyph(CellGrid& grid, CellPos pos, std::string_view glyph, int colour, int width);

// Lays text in one colour out from pos on, as the screen shows it; a line
// break goes to the start of the next row, other control bytes are dropped.
void lay_out(std::string_view utf8, int colour, CellGrid& grid, CellPos& pos);

// A run of cells to send again: columns col..end of a row, whole glyphs
// only (half of a wide glyph overwritten blanks the other half); or, with
// erase, the row's old tail from col on, which the new frame leaves blank.
struct CellRun {
    int row, col, end;
    bool erase;
    bool operator==(const CellRun& o) const { return row == o.row && col == o.col && end == o.end && erase == o.erase; }
};

struct GridChanges {
    std::vector<CellRun> runs;  // row by row, left to right
    int erase_rows_from = -1;  // old rows from this one on to blank; -1 none
};

// Unchanged cells between two changed ones join the run when there are at
// most this many: sending them again is cheaper than moving over them.
constexpr int merge_gap = 3;

// What turns the screen showing old_grid into new_grid.
GridChanges grid_changes(const CellGrid& old_grid, const CellGrid& new_grid);

}  // namespace bgz
