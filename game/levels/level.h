// The pieces every level is built from: the working grid, tile tables,
// drawing, the D/A/S/W moves, intro gating, stories and the endings with
// the first-pass bookkeeping. A level takes what it needs and writes its
// own departures in its own loop.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/core/toolkit.h"
#include "io/console.h"

namespace bgz {

struct Pos {
    int row;
    int col;
    bool operator==(const Pos& o) const { return row == o.row && col == o.col; }
    bool operator!=(const Pos& o) const { return !(*this == o); }
};

// How a tile code is drawn: a full-width glyph in a colour, or, for a null
// glyph, two spaces without a colour change.
struct Tile {
    int code;
    const char* glyph;
    int colour;
};

class Tiles {
public:
    Tiles(std::initializer_list<Tile> tiles) : tiles_(tiles) {}
    // The tile of a code, or nullptr for a code the table lacks.
    const Tile* find(int code) const;

private:
    std::vector<Tile> tiles_;
};

// The working grid: a row-major copy of a level's map template. Reads and
// writes outside it are refused, never undefined.
class Grid {
public:
    Grid(int rows, int cols);  // all 0
    Grid(int rows, int cols, const int* tmpl);  // a copy of the template
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool inside(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
    bool inside(Pos p) const { return inside(p.row, p.col); }
    // The code of a cell; `outside` for a cell beyond the edge.
    int get(int r, int c, int outside = 1) const;
    int get(Pos p, int outside = 1) const { return get(p.row, p.col, outside); }
    // Sets a cell; a cell beyond the edge is left alone.
    void set(int r, int c, int code);
    void set(Pos p, int code) { set(p.row, p.col, code); }

private:
    int rows_, cols_;
    std::vector<int> cells_;
};

// ---- intro gating and stories

// The texts these take (stories, tails, hints, home lines) are looked up
// in the catalogue here: a level marks its texts with N_() and passes them.

// This level is the player's next one in chapter 1 (cs[1] == n - 1).
bool next_level(int n);
// The intro story of chapter-1 level n is told: next level, stories shown.
bool intro_shown(int n);

// Types a story, then, when tail is given, a line break, the tail and a
// line break; then waits for a key. The form of in-level stories and of
// the failure endings.
void story(Console& h, const std::string& text, const char* tail = N_("按任意键继续游戏"));

// ---- drawing

// The hint line: colour, text and two line breaks (an empty line under it).
// A text already filled in (trf) passes the lookup unchanged.
void hint(Console& h, std::string_view text, int colour = col::light_magenta);
void draw_tile(Console& h, const Tiles& tiles, int code);
// The player: plain white "我".
void draw_player(Console& h);
// Every row of the grid, a line break after each; cell(r, c) draws one cell.
void draw_rows(Console& h, const Grid& g, const std::function<void(int, int)>& cell);
// The plain drawing: the player over its cell, the tile table elsewhere.
void draw_grid(Console& h, const Grid& g, const Tiles& tiles, Pos player);

// ---- moves

struct Bounds {
    int top, bottom, left, right;  // inclusive
    // The default: the outer ring of the grid is never entered.
    static Bounds inner(const Grid& g) { return {1, g.rows() - 2, 1, g.cols() - 2}; }
    bool contains(Pos p) const { return p.row >= top && p.row <= bottom && p.col >= left && p.col <= right; }
};

using Blocks = std::function<bool(int code)>;
inline bool wall_blocks(int code) { return code == 1; }

// One step by (dr, dc) when the target lies in bounds and does not block.
bool try_move(const Grid& g, Pos& p, int dr, int dc, const Bounds& b, const Blocks& blocks = wall_blocks);
// The D, A, S, W tests in this order, each from where the last one left.
void move_dasw(Console& h, const Grid& g, Pos& p, const Bounds& b, const Blocks& blocks = wall_blocks);

// ---- endings

// The first pass of chapter-1 level n: progress n, the coins, and the save
// code written with chapter-2 position '0'. Nothing on a later pass.
void first_pass(Console& h, int n, int coins);
// Where a home line keeps the colour in force: after the coin line of a
// first pass that is still its dark yellow.
constexpr int keep_colour = 0;
// cls, the success story, the first pass, an optional home line in
// home_colour, a key.
void success(Console& h, int n, const std::string& text, int coins = 10, const char* home_line = nullptr,
             int home_colour = keep_colour);
// cls, the failure story, a line break, the home line, a line break, a key.
void failure(Console& h, const std::string& text, const char* home_line = N_("按任意键返回首页"));

}  // namespace bgz
