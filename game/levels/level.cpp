/*
 * Levels build their frames, steps and endings from these helpers, which keep the map in a Grid
 * and read progress from the player state. Both endings clear the screen, tell a story and wait
 * for a key. Only success goes through first_pass, which moves cs[1] on and so makes next_level
 * false for that level afterwards.
 */
#include "game/levels/level.h"

#include "game/state/player.h"

namespace bgz {

const Tile* Tiles::find(int code) const {
    // The first entry wins if a code is listed twice.
    for (const Tile& t : tiles_)
        if (t.code == code) return &t;
    return nullptr;
}

Grid::Grid(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0) {}

// tmpl must hold rows * cols codes; later set calls change only the copy.
Grid::Grid(int rows, int cols, const int* tmpl)
    : rows_(rows), cols_(cols), cells_(tmpl, tmpl + static_cast<size_t>(rows) * static_cast<size_t>(cols)) {}

int Grid::get(int r, int column, int outside) const {
    if (!inside(r, column)) return outside;
    // With 12 columns, (9, 10) is index 9 * 12 + 10 = 118.
    return cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(column)];
}

void Grid::set(int r, int column, int code) {
    if (!inside(r, column)) return;
    cells_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(column)] = code;
}

bool next_level(int n) { return cs[1] == n - 1; }
bool intro_shown(int n) { return next_level(n) && c[2] == 0; }

void story(Console& h, const std::string& text, const char* tail) {
    print(tr(text), h);
    if (tail) {
        h.write("\n");
        h.write(tr(tail));
        h.write("\n");
    }
    pause(h);
}

void hint(Console& h, std::string_view text, int colour) {
    put(h, colour, tr(std::string(text)));
    h.write("\n\n");
}

void draw_tile(Console& h, const Tiles& tiles, int code) {
    const Tile* t = tiles.find(code);
    if (!t || !t->glyph) {
        // Two spaces fill the width of one full-width glyph, so the columns stay aligned.
        h.write("  ");
        return;
    }
    put(h, t->colour, t->glyph);
}

void draw_player(Console& h) {
    colorclear(h);
    h.write("我");
}

void draw_rows(Console& h, const Grid& g, const std::function<void(int, int)>& cell) {
    for (int r = 0; r < g.rows(); ++r) {
        for (int column = 0; column < g.cols(); ++column) cell(r, column);
        h.write("\n");
    }
}

void draw_grid(Console& h, const Grid& g, const Tiles& tiles, Pos player) {
    draw_rows(h, g, [&](int r, int column) {
        if (player == Pos{r, column})
            draw_player(h);
        else
            draw_tile(h, tiles, g.get(r, column));
    });
}

bool try_move(const Grid& g, Pos& p, int dr, int dc, const Bounds& b, const Blocks& blocks) {
    Pos to{p.row + dr, p.col + dc};
    // A refused step leaves p untouched; blocks is asked only about cells that passed both range
    // tests.
    if (!b.contains(to) || !g.inside(to) || blocks(g.get(to))) return false;
    p = to;
    return true;
}

void move_dasw(Console& h, const Grid& g, Pos& p, const Bounds& b, const Blocks& blocks) {
    // With D and S held, (1, 1) goes to (1, 2) and then (2, 2), if both are open; (2, 1) is not
    // tested.
    if (h.held('D')) try_move(g, p, 0, 1, b, blocks);
    if (h.held('A')) try_move(g, p, 0, -1, b, blocks);
    if (h.held('S')) try_move(g, p, 1, 0, b, blocks);
    if (h.held('W')) try_move(g, p, -1, 0, b, blocks);
}

void first_pass(Console& h, int n, int coins) {
    if (!next_level(n)) return;
    // From here the guard above fails for n, so a repeated call pays nothing.
    cs[1] = n;
    get_coin(h, coins);
    output(h, out(coin, n, 0, ac, shop));
}

void success(Console& h, int n, const std::string& text, int coins, const char* home_line, int home_colour) {
    cls(h);
    print(tr(text), h);
    first_pass(h, n, coins);
    if (home_line) {
        if (home_colour != keep_colour) h.set_colour(home_colour);
        h.write("\n");
        h.write(tr(home_line));
        h.write("\n");
    }
    pause(h);
}

void failure(Console& h, const std::string& text, const char* home_line) {
    cls(h);
    story(h, text, home_line);
}

}  // namespace bgz
