/*
 * Collects a frame as coloured runs of text and draws it with few console calls. add_text builds
 * the runs, clear marks the frame as replacing the one shown, and present draws it. A replacing
 * frame is compared with the grid of the last one and only the changes are sent, as long as that
 * grid is known to match the screen, the size is the same and this takes fewer calls; otherwise
 * draw_whole writes it all. The cursor read back after writing tells whether the grid can still be
 * relied on.
 */
#include "term/console_painter.h"

#include <algorithm>

namespace bgz {

namespace {

// The calls draw_whole makes for a frame that replaces the one shown.
long whole_calls(const std::vector<TextRun>& frame, int attr) {
    // Must follow draw_whole's sequence, with an erase counted as two calls, as in draw_changes.
    // In the current colour, "ab\n\ncd" costs 4 + 5 + 4 + 1 = 14.
    long calls = 1 + 3;  // the cursor home; the read-back and erase below at the end
    for (const TextRun& run : frame) {
        if (run.colour != attr) ++calls;
        attr = run.colour;
        size_t start = 0;
        for (size_t nl; (nl = run.text.find('\n', start)) != std::string::npos; start = nl + 1)
            calls += (nl > start ? 1 : 0) + 3 + 1;  // the text, read-back and erase, the line break
        if (start < run.text.size()) ++calls;
    }
    return calls;
}

// Calls f with each wide glyph of the grid.
template <class F>
void for_each_wide(const CellGrid& grid, F f) {
    for (const auto& row : grid)
        for (const GridCell& cell : row)
            if (cell.width == 2) f(cell.glyph);
}

}  // namespace

void add_text(std::vector<TextRun>& frame, int colour, std::string_view utf8) {
    // Blank text joins the run before it whatever its colour, since blanks show none; this saves
    // colour changes and runs.
    bool blank = utf8.find_first_not_of(" \n") == std::string_view::npos;
    if (frame.empty() || (frame.back().colour != colour && !blank)) frame.push_back({colour, ""});
    frame.back().text += utf8;
}

// The grid no longer describes the screen, so the next replacing frame is drawn whole and blanks
// what is left of these rows below it.
void ConsolePainter::start(int dirty_rows) {
    dirty_rows_ = dirty_rows;
    shown_valid_ = false;
}

// Something other than the painter has written to the screen: the rows down to the cursor count as
// dirty, and the grid is not compared against until a whole redraw makes it valid again.
void ConsolePainter::note_echo() {
    dirty_rows_ = std::max(dirty_rows_, calls_.info().cursor.row + 1);
    shown_valid_ = false;
}

// Text collected so far would be replaced unseen, so it is dropped; the screen itself stays as it
// is until present.
void ConsolePainter::clear() {
    frame_.clear();
    clear_pending_ = true;
}

void ConsolePainter::present(int colour) {
    if (pending()) draw(frame_, clear_pending_);
    frame_.clear();
    clear_pending_ = false;
    use_colour(colour);
}

void ConsolePainter::use_colour(int attr) {
    // attr_ changes only when the call succeeds, so a failed change is tried again at the next
    // use.
    if (attr != attr_ && calls_.set_attr(attr)) attr_ = attr;
}

void ConsolePainter::draw(const std::vector<TextRun>& frame, bool clear) {
    if (!clear && frame.empty()) return;
    if (clear && diffing_ && shown_valid_) {
        ConsoleCalls::Info info = calls_.info();
        if (info.cols == cols_ && info.rows == rows_) {
            CellGrid& grid = scratch_;  // its rows keep their storage from frame to frame
            for (auto& row : grid) row.clear();
            CellPos end;
            for (const TextRun& run : frame) lay_out(run.text, run.colour, grid, end);
            if (draw_changes(frame, grid, end)) return;
        }
    }
    draw_whole(frame, clear);
}

void ConsolePainter::plan_changes(const CellGrid& grid, CellPos end, std::vector<Step>& steps) const {
    steps.clear();
    GridChanges changes = grid_changes(shown_, grid);
    int attr = attr_;
    // No real position: the first run is always preceded by a move.
    CellPos cursor{-1, -1};
    for (const CellRun& run : changes.runs) {
        if (run.erase) {
            steps.push_back({Step::erase, CellPos{run.row, run.col}, 0, run.end - run.col, {}});
            continue;
        }
        if (!(cursor == CellPos{run.row, run.col})) steps.push_back({Step::move, CellPos{run.row, run.col}, 0, 0, {}});
        const auto& line = grid[static_cast<size_t>(run.row)];
        std::string text;
        bool unseen = false;
        for (int x = run.col; x < run.end; ++x) {
            GridCell cell = x < static_cast<int>(line.size()) ? line[static_cast<size_t>(x)] : GridCell{};
            // The right half needs no text of its own: writing the wide glyph fills both cells.
            if (cell.width == 0) continue;
            unseen = unseen || (cell.width == 2 && wide_seen_.count(cell.glyph) == 0);
            if (!cell.blank() && cell.colour != attr) {
                // A write goes out in a single colour, so the text gathered so far is queued
                // before the change. Blanks never force one.
                if (!text.empty()) steps.push_back({Step::write, {}, 0, 0, std::move(text)});
                text.clear();
                steps.push_back({Step::colour, {}, cell.colour, 0, {}});
                attr = cell.colour;
            }
            text += cell.text();
        }
        if (!text.empty()) steps.push_back({Step::write, {}, 0, 0, std::move(text)});
        // At the buffer's last column the console wraps the cursor.
        cursor = run.end < cols_ ? CellPos{run.row, run.end} : CellPos{-1, -1};
        // A wide glyph never seen on this console: the cursor shows whether
        // it took two cells.
        if (unseen) steps.push_back({Step::check, run.end < cols_ ? cursor : CellPos{run.row + 1, 0}, 0, 0, {}});
    }
    if (changes.erase_rows_from >= 0) {
        int from = changes.erase_rows_from;
        long cells = static_cast<long>(static_cast<int>(shown_.size()) - from) * cols_;
        if (cells > 0) steps.push_back({Step::erase, CellPos{from, 0}, 0, cells, {}});
    }
    // Leaves the cursor where the frame's text ends, since appended text is written from there.
    // For an unchanged frame this move is the only step.
    if (!(cursor == end)) steps.push_back({Step::move, end, 0, 0, {}});
}

bool ConsolePainter::draw_changes(const std::vector<TextRun>& frame, const CellGrid& grid, CellPos end) {
    plan_changes(grid, end, steps_);
    long calls = 1;  // the size read before
    for (const Step& s : steps_) calls += s.kind == Step::erase ? 2 : 1;
    // Decided before any step is sent, so that on false the caller can still draw the whole frame
    // from an untouched screen.
    if (calls >= whole_calls(frame, attr_)) return false;
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Step::move:
            calls_.move_cursor(s.pos);
            break;
        case Step::colour:
            use_colour(s.attr);
            break;
        case Step::write:
            calls_.write(s.text);
            break;
        case Step::erase:
            calls_.erase(s.pos, s.cells);
            break;
        case Step::check:
            if (!(calls_.info().cursor == s.pos)) {
                // Laid out otherwise: the runs may have landed anywhere.
                draw_whole(frame, true);
                return true;
            }
            break;
        }
    }
    // The old grid becomes the scratch one, to be reused. The parameter grid refers to scratch_,
    // so from here on the new frame must be read through shown_.
    shown_.swap(scratch_);
    for_each_wide(shown_, [&](unsigned glyph) { wide_seen_.insert(glyph); });
    end_ = end;
    dirty_rows_ = std::max(end.row + 1, static_cast<int>(shown_.size()));
    return true;
}

void ConsolePainter::draw_whole(const std::vector<TextRun>& frame, bool clear) {
    // Appended text extends the frame shown; a new frame is laid out afresh.
    CellGrid& grid = clear ? scratch_ : shown_;
    if (clear)
        for (auto& row : grid) row.clear();
    CellPos pos = clear ? CellPos{} : end_;
    // Appending to a grid that is not valid cannot make it so; only a replacing frame starts
    // afresh.
    bool valid = clear || shown_valid_;
    if (clear) calls_.move_cursor(CellPos{});
    for (const TextRun& run : frame) {
        use_colour(run.colour);
        std::string_view text = run.text;
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1) {
            std::string_view line = text.substr(start, nl - start);
            if (!line.empty()) calls_.write(line);
            lay_out(line, run.colour, grid, pos);
            // The old frame's longer row.
            ConsoleCalls::Info info = calls_.info();
            // The console put the text elsewhere than lay_out did, for instance by wrapping a long
            // line or giving a glyph another width. The drawing goes on, but the next replacing
            // frame will not be compared with this grid.
            if (!(info.cursor == pos)) valid = false;
            if (info.cursor.col < info.cols) calls_.erase(info.cursor, info.cols - info.cursor.col);
            calls_.write("\n");
            lay_out("\n", run.colour, grid, pos);
        }
        std::string_view rest = text.substr(start);
        if (!rest.empty()) calls_.write(rest);
        lay_out(rest, run.colour, grid, pos);
    }
    ConsoleCalls::Info info = calls_.info();
    if (!(info.cursor == pos)) valid = false;
    int row = info.cursor.row;
    // With 20 dirty rows of 80 columns and the cursor at row 4, column 10, (20 - 4) * 80 - 10 =
    // 1270 cells are blanked. When the new frame ends below the dirty rows the count is negative
    // and nothing is erased.
    if (clear) {
        // The old frame's rows below the new one.
        long cells = static_cast<long>(std::min(dirty_rows_, info.rows) - row) * info.cols - info.cursor.col;
        if (cells > 0) calls_.erase(info.cursor, cells);
        dirty_rows_ = row + 1;
        shown_.swap(scratch_);
    } else {
        dirty_rows_ = std::max(dirty_rows_, row + 1);
    }
    cols_ = info.cols;
    rows_ = info.rows;
    end_ = pos;
    shown_valid_ = valid;
    // The cursor agreed at each check, so these glyphs are taken to fill two cells and
    // plan_changes need not check them again.
    if (valid) for_each_wide(shown_, [&](unsigned glyph) { wide_seen_.insert(glyph); });
}

}  // namespace bgz
