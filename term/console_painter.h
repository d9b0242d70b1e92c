// Draws the game's frames on a console of cells (the Windows console)
// through its few drawing calls, and keeps the frame shown as a cell grid.
//
// A frame that replaces the one shown is drawn as the runs of cells that
// differ, each where it belongs: the cursor to the run, the colour where it
// changes, the glyphs. It is drawn whole when that takes fewer calls, and
// whenever the console's content is not known: the first frame, after a
// resize of the buffer, typed input or another program's output. Drawing
// whole writes the frame from the top left over the old one and then
// erases each row's old tail and the old rows below, so nothing flickers;
// the cursor it reads back at each row's end tells whether the console laid
// the frame out as the grid does: only then are later frames diffed against
// it. A wide glyph the console has not yet been seen to give two cells is
// checked the same way when a run brings it, and the frame drawn whole at
// once where the console lays it out otherwise. Wine's console keeps a wide
// glyph in one cell, and a frame taller than the buffer scrolls: there such
// frames are drawn whole. Text
// appended to a frame already shown (a typewriter story) is written where
// the frame ends.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "term/cell_grid.h"

namespace bgz {

// The console's drawing calls, one each, but erase (two: the glyphs and
// the colours).
class ConsoleCalls {
public:
    struct Info {
        int cols = 0, rows = 0;  // the buffer's size
        CellPos cursor;
    };
    virtual ~ConsoleCalls() = default;
    virtual Info info() = 0;
    virtual void move_cursor(CellPos pos) = 0;
    virtual bool set_attr(int attr) = 0;
    // Writes at the cursor and moves it on; a line break goes to the start
    // of the next row.
    virtual void write(std::string_view utf8) = 0;
    // Blanks cells from pos on, row after row, in plain white.
    virtual void erase(CellPos pos, long cells) = 0;
};

// Adds text to a frame's runs. Blanks and line ends look alike in every
// colour (the background is always black), so they join the run before
// them: fewer calls.
void add_text(std::vector<TextRun>& frame, int colour, std::string_view utf8);

class ConsolePainter {
public:
    explicit ConsolePainter(ConsoleCalls& calls) : calls_(calls) {}

    // Nothing of the screen is known; this many rows from the top may hold
    // old text.
    void start(int dirty_rows);
    // Whether frames may be drawn as their changes (on by default).
    void set_diffing(bool on) { diffing_ = on; }
    // The console's content is no longer known: the next frame is drawn
    // whole.
    void invalidate() { shown_valid_ = false; }
    // The cursor moved on through text typed at a prompt.
    void note_echo();

    // Output for the next present().
    void write(int colour, std::string_view utf8) { add_text(frame_, colour, utf8); }
    // The next frame replaces the one shown: what was written is dropped.
    void clear();
    // Something is to be drawn.
    bool pending() const { return clear_pending_ || !frame_.empty(); }
    // Draws what was written, then makes colour the console's colour in
    // force (a prompt's echo is typed in it).
    void present(int colour);

private:
    // Draws the frame's runs; with clear they replace the frame shown,
    // otherwise they follow it.
    void draw(const std::vector<TextRun>& frame, bool clear);
    void use_colour(int attr);
    // One drawing call of a frame's changes.
    struct Step {
        enum Kind { move, colour, write, erase, check } kind;
        CellPos pos;
        int attr = 0;
        long cells = 0;
        std::string text;
    };
    void draw_whole(const std::vector<TextRun>& frame, bool clear);
    // False when the changes would take more calls than drawing whole.
    bool draw_changes(const std::vector<TextRun>& frame, const CellGrid& grid, CellPos end);
    void plan_changes(const CellGrid& grid, CellPos end, std::vector<Step>& steps) const;

    ConsoleCalls& calls_;
    bool diffing_ = true;
    std::vector<TextRun> frame_;  // written since the last present
    bool clear_pending_ = false;
    int attr_ = -1;  // the console's colour in force; -1 unknown
    int dirty_rows_ = 0;  // rows from the top that may hold old text
    int cols_ = 0, rows_ = 0;  // the buffer's size when the frame was drawn

    // The frame as the console shows it, valid once it has been drawn whole
    // and read back as the grid lays it out.
    CellGrid shown_;
    CellGrid scratch_;  // the next frame's grid while it is built
    bool shown_valid_ = false;
    CellPos end_;  // where the frame ends: the cursor's place
    // Wide glyphs seen in a frame the console laid out as the grid does.
    std::unordered_set<unsigned> wide_seen_;
    std::vector<Step> steps_;
};

}  // namespace bgz
