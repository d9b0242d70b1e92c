// Turns the console's output operations into the byte stream of a VT
// terminal. Pure: it returns the bytes and never writes them itself.
//
// A frame is everything written since the last clear(). present() brings the
// terminal up to date in one string, a new frame inside synchronized output
// so that it never flickers. The frame shown is kept as a grid of cells, and
// a new frame sends only the runs of cells that differ from it: the cursor
// to the run, the colour where it changes, the glyphs. It is drawn whole
// (cursor home, each row ended by erase-to-end-of-line, the frame by
// erase-below) when that costs fewer bytes, as it does for another screen,
// and whenever the terminal's content is not known: the first frame, after
// a resize, an invalidate() or a notice box. Text appended to a frame
// already shown (a typewriter story) is sent alone.
// Layout follows the GBK console: every glyph but ASCII fills two columns.
// A frame larger than the terminal is replaced by a short hint until the
// window is big enough again.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "term/cell_grid.h"
#include "term/frame_hold.h"

namespace bgz {

enum class TerminalEncoding { gbk, utf8 };

// How wide a UTF-8 terminal draws a glyph: by Unicode's East Asian width, as
// most terminals do (the writer pads what they draw narrower than a GBK
// console), or at the glyph's GBK width already (the page's terminal, told
// the game's width rule).
enum class GlyphWidths { unicode, gbk };

// What a terminal's erase leaves in the cells: the background colour in
// force (back_color_erase, as xterm and the page's terminal have it), or
// the terminal's own background (screen, tmux). The game's background is
// black in every cell either way: where an erase would leave the
// terminal's colour, blanks are written instead.
enum class EraseColour { background, terminal };

// Columns a glyph (one UTF-8 sequence) fills on a UTF-8 terminal: 2 for East
// Asian wide and full-width characters, 1 for the rest (ambiguous-width
// characters such as "·" included), 0 for an empty string.
int utf8_terminal_width(std::string_view glyph);

// The smallest window that holds every screen of the game.
constexpr int min_window_cols = 65;
constexpr int min_window_rows = 31;

class VtWriter {
public:
    explicit VtWriter(TerminalEncoding encoding, GlyphWidths widths = GlyphWidths::unicode)
        : encoding_(encoding), gbk_widths_(encoding == TerminalEncoding::gbk || widths == GlyphWidths::gbk) {}

    TerminalEncoding encoding() const { return encoding_; }
    // The terminal's size in columns and rows; 0 when it is not known (then
    // every frame counts as fitting). A new size redraws the whole frame.
    void set_size(int cols, int rows);
    // The whole window is black from the first frame on: erased in black,
    // or, on a terminal that erases in its own colour and whose size is
    // known, every cell written. A new rule redraws the whole frame.
    void set_erase_colour(EraseColour erase);

    void write(std::string_view utf8);
    void set_colour(int attr);  // console attribute 1..15
    void clear();
    void show_cursor(bool visible);
    bool cursor_visible() const { return cursor_; }

    // The bytes that show everything since the last call; empty when
    // nothing changed.
    std::string present();
    // present() for line input: the cursor also moves to where the typed
    // text goes and the colour in force is sent, so the echo shows in it.
    std::string present_for_input();
    // Something visible was written since the last present() (a clear
    // would drop a frame never shown).
    bool has_unpresented() const { return unseen_.unseen(); }
    // The terminal echoed this typed line (UTF-8) and its line break.
    void note_echo(std::string_view utf8_line);
    // The terminal's content is unknown (after a suspension, a resize or an
    // overlay): the next present() draws the whole frame again.
    void invalidate();

    // The frame as plain text in the terminal's encoding, with no escape
    // sequences, ending with a line break (for the normal screen once the
    // game has left the alternate one).
    std::string plain_text() const;
    // A modal box with a caption bar, the text and an "[确定]" button,
    // drawn over the screen with absolute cursor positions. Afterwards the
    // frame must be drawn again (invalidate(), present()).
    std::string notice_box(std::string_view text, std::string_view caption);

    // The hint shown in place of a frame that does not fit.
    static std::string too_small_hint(int cols, int rows);

private:
    using Run = TextRun;
    using Grid = CellGrid;
    using Pos = CellPos;
    struct Measure {
        int col = 0, max_col = 0, newlines = 0;
        bool ends_with_newline = false;
        void add(int width);
        void newline();
        void add_text(std::string_view utf8);
        int rows() const { return newlines + 1 - (ends_with_newline ? 1 : 0); }
    };

    static void append(std::vector<Run>& runs, int colour, std::string_view text);
    void render(const std::vector<Run>& runs, std::string& out);
    void render_glyph(std::string_view glyph, int colour, std::string& out);
    void emit_colour(int colour, std::string& out);
    // Before a blank or an erase: black is the background in force.
    void ensure_background(std::string& out);
    // Blanks are written, not erased: every cell of the window is drawn.
    bool writes_blanks() const { return erase_ == EraseColour::terminal && cols_ > 0 && rows_ > 0; }
    // Columns from..to of a row of cells (blank past its end).
    void write_cells(const std::vector<GridCell>& line, int from, int to, std::string& out);
    // The grid drawn whole, every cell of the window written; the cursor is
    // left on the last cell.
    std::string whole_window(const Grid& grid);
    const std::string& encode(std::string_view glyph);
    // The same for a glyph of at most four bytes, packed as a cell holds it.
    const std::string& encode_packed(unsigned packed, std::string_view glyph);
    std::string encode_plain(std::string_view glyph);
    bool fits() const;
    std::string present_impl(bool for_input);
    // Lays the runs out from pos on, as the terminal shows them.
    static void lay_out(const std::vector<Run>& runs, Grid& grid, Pos& pos);
    // The bytes that turn the terminal's old grid into the new one; the
    // cursor is left where the last run ended.
    std::string diff(const Grid& old_grid, const Grid& new_grid);
    void move_cursor(int row, int col, std::string& out);
    // Brings the cursor back to the frame's end after a diff; with
    // more_text, past a line break held back.
    void cursor_to_end(std::string& out, bool more_text);

    TerminalEncoding encoding_;
    bool gbk_widths_;  // the terminal draws every glyph at its GBK width
    int cols_ = 0, rows_ = 0;
    EraseColour erase_ = EraseColour::background;

    std::vector<Run> frame_;  // shown on the terminal since the last clear
    std::vector<Run> pending_;  // written since the last present
    bool clear_pending_ = false;
    bool redraw_ = false;  // the terminal must get the whole frame
    bool hint_shown_ = false;
    Measure measure_;  // of the frame as the next present shows it

    int colour_ = 7;  // the colour in force for new text
    int term_colour_ = -1;  // the colour the terminal has; -1 unknown
    bool cursor_ = true;
    int term_cursor_ = 1;  // 1 shown, 0 hidden, -1 unknown
    // Drawing position: the column, whether the rows under the cursor still
    // hold the old frame, and a line break held back so that a frame as
    // tall as the window never scrolls it.
    int col_ = 0;
    bool dirty_ = false;
    bool newline_held_ = false;
    bool parked_ = false;  // the cursor waits on the last column, its wrap not taken

    // The frame as the terminal shows it, valid once it has been drawn whole
    // since the terminal's content was last unknown.
    Grid shown_;
    Grid scratch_;  // the next frame's grid while it is built
    bool shown_valid_ = false;
    Pos end_;  // the frame's end in shown_
    // The cursor as the last diff left it (-1: unknown); false when it is
    // not at the frame's end.
    int cur_row_ = -1, cur_col_ = -1;
    bool cursor_at_end_ = true;

    // A glyph's bytes for the terminal, by its packed bytes (a glyph is at
    // most four, never a zero).
    std::unordered_map<unsigned, std::string> glyph_cache_;
    std::string uncached_;  // a longer glyph's, or one holding a zero
    UnseenDrawing unseen_;
};

}  // namespace bgz
