#include "term/vt_writer.h"

#include <algorithm>

#include "lang/lang.h"
#include "text/encoding.h"

namespace bgz {

namespace {

constexpr const char* sync_begin = "\x1b[?2026h";
constexpr const char* sync_end = "\x1b[?2026l";
constexpr const char* erase_line = "\x1b[K";
constexpr const char* erase_below = "\x1b[J";
constexpr const char* cursor_home = "\x1b[H";
constexpr int hint_colour = 14;  // yellow

char32_t decode_utf8(std::string_view g) {
    auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(g[i])); };
    switch (g.size()) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    default:
        return 0xFFFD;
    }
}

bool is_wide(char32_t c) {
    // East Asian Wide and Fullwidth blocks, as terminals' wcwidth has them.
    static const char32_t ranges[][2] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
        {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// SGR foreground of a console attribute: the console's bit 0 is blue and
// bit 2 red, ANSI has them the other way round; intensity is 90..97.
int sgr_foreground(int attr) {
    int ansi = ((attr & 1) << 2) | (attr & 2) | ((attr & 4) >> 2);
    return ((attr & 8) ? 90 : 30) + ansi;
}

std::string csi(int n, char final) {
    return n == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(n) + final;
}

}  // namespace

int utf8_terminal_width(std::string_view glyph) {
    if (glyph.empty()) return 0;
    if (is_control(glyph)) return 0;
    if (static_cast<unsigned char>(glyph[0]) < 0x80) return 1;
    return is_wide(decode_utf8(glyph)) ? 2 : 1;
}

void VtWriter::Measure::add(int width) {
    col += width;
    max_col = std::max(max_col, col);
    ends_with_newline = false;
}

void VtWriter::Measure::newline() {
    ++newlines;
    col = 0;
    ends_with_newline = true;
}

void VtWriter::set_size(int cols, int rows) {
    if (cols == cols_ && rows == rows_) return;
    cols_ = cols;
    rows_ = rows;
    redraw_ = true;
    shown_valid_ = false;
}

void VtWriter::set_erase_colour(EraseColour erase) {
    if (erase == erase_) return;
    erase_ = erase;
    redraw_ = true;
    shown_valid_ = false;
}

void VtWriter::append(std::vector<Run>& runs, int colour, std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().colour == colour)
        runs.back().text += text;
    else
        runs.push_back(Run{colour, std::string(text)});
}

void VtWriter::Measure::add_text(std::string_view utf8) {
    for_each_glyph(utf8, [&](std::string_view g) {
        if (g == "\n")
            newline();
        else if (!is_control(g))
            add(gbk_width(g));
    });
}

void VtWriter::write(std::string_view utf8) {
    unseen_.wrote(utf8);
    append(pending_, colour_, utf8);
    measure_.add_text(utf8);
}

void VtWriter::set_colour(int attr) { colour_ = attr & 15; }

void VtWriter::clear() {
    unseen_.seen();
    pending_.clear();
    clear_pending_ = true;
    measure_ = Measure{};
}

void VtWriter::show_cursor(bool visible) { cursor_ = visible; }

void VtWriter::invalidate() {
    redraw_ = true;
    shown_valid_ = false;
    term_colour_ = -1;
    term_cursor_ = -1;
}

void VtWriter::emit_colour(int colour, std::string& out) {
    if (colour == term_colour_) return;
    out += term_colour_ < 0 ? "\x1b[0;" : "\x1b[";
    out += std::to_string(sgr_foreground(colour));
    out += term_colour_ < 0 ? ";40m" : "m";
    term_colour_ = colour;
}

void VtWriter::ensure_background(std::string& out) {
    if (term_colour_ < 0) emit_colour(colour_, out);
}

std::string VtWriter::encode_plain(std::string_view glyph) {
    if (encoding_ == TerminalEncoding::gbk) return utf8_to_gbk(glyph);
    // A UTF-8 terminal gets the glyph itself, padded to its GBK width where
    // it draws the glyph narrower than a GBK console does.
    std::string out;
    int width;
    if (glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) >= 0x80) {
        out = "?";  // a malformed byte
        width = 1;
    } else {
        out = std::string(glyph);
        width = utf8_terminal_width(glyph);
    }
    if (!gbk_widths_) out.append(static_cast<size_t>(std::max(0, gbk_width(glyph) - width)), ' ');
    return out;
}

const std::string& VtWriter::encode(std::string_view glyph) {
    if (glyph.size() > 4 || glyph.find('\0') != std::string_view::npos) return uncached_ = encode_plain(glyph);
    return encode_packed(pack_glyph(glyph), glyph);
}

const std::string& VtWriter::encode_packed(unsigned key, std::string_view glyph) {
    auto it = glyph_cache_.find(key);
    if (it != glyph_cache_.end()) return it->second;
    if (glyph_cache_.size() > 4096) glyph_cache_.clear();
    return glyph_cache_.emplace(key, encode_plain(glyph)).first->second;
}

void VtWriter::render_glyph(std::string_view glyph, int colour, std::string& out) {
    if (glyph == "\n") {
        if (newline_held_) {
            out += '\n';
            parked_ = false;
        }
        // A row as wide as the window leaves the cursor on its last cell,
        // which an erase would blank.
        if (dirty_ && !(cols_ > 0 && col_ >= cols_)) {
            ensure_background(out);
            out += erase_line;
        }
        newline_held_ = true;
        col_ = 0;
        return;
    }
    if (is_control(glyph)) return;  // never let a control byte move the cursor
    if (newline_held_) {
        out += '\n';
        newline_held_ = false;
    }
    if (glyph != " ")
        emit_colour(colour, out);
    else
        ensure_background(out);  // a blank shows no colour, only the black
    if (static_cast<unsigned char>(glyph[0]) < 0x80)
        out += glyph[0];
    else
        out += encode(glyph);
    col_ += gbk_width(glyph);
    parked_ = cols_ > 0 && col_ >= cols_;
}

void VtWriter::render(const std::vector<Run>& runs, std::string& out) {
    for (const Run& r : runs) for_each_glyph(r.text, [&](std::string_view g) { render_glyph(g, r.colour, out); });
}

bool VtWriter::fits() const {
    return (cols_ <= 0 || measure_.max_col <= cols_) && (rows_ <= 0 || measure_.rows() <= rows_);
}

std::string VtWriter::too_small_hint(int cols, int rows) {
    return trf("窗口太小了,请把窗口调大到至少%d列×%d行", cols, rows);
}

void VtWriter::lay_out(const std::vector<Run>& runs, Grid& grid, Pos& pos) {
    for (const Run& r : runs) bgz::lay_out(r.text, r.colour, grid, pos);
}

void VtWriter::move_cursor(int row, int col, std::string& out) {
    if (cur_row_ == row && cur_col_ == col) return;
    std::string best = row == 0 && col == 0 ? std::string(cursor_home)
                       : col == 0           ? csi(row + 1, 'H')
                                            : "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    if (cur_row_ >= 0) {
        std::string rel;
        if (row == cur_row_ + 1 && col == 0) {
            rel = "\n";  // the terminal's output processing makes it CR LF
        } else {
            if (col == 0) rel = "\r";
            if (row > cur_row_) rel += csi(row - cur_row_, 'B');
            if (row < cur_row_) rel += csi(cur_row_ - row, 'A');
            if (col != 0 && col > cur_col_) rel += csi(col - cur_col_, 'C');
            if (col != 0 && col < cur_col_) rel += csi(cur_col_ - col, 'D');
        }
        if (rel.size() < best.size()) best = rel;
    }
    out += best;
    cur_row_ = row;
    cur_col_ = col;
}

std::string VtWriter::diff(const Grid& old_grid, const Grid& new_grid) {
    GridChanges changes = grid_changes(old_grid, new_grid);
    std::string out;
    for (const CellRun& run : changes.runs) {
        move_cursor(run.row, run.col, out);
        if (run.erase && !writes_blanks()) {
            ensure_background(out);
            out += erase_line;
            continue;
        }
        // An old tail left blank is written over with blanks.
        static const std::vector<GridCell> none;
        bool in_grid = !run.erase && run.row < static_cast<int>(new_grid.size());
        write_cells(in_grid ? new_grid[static_cast<size_t>(run.row)] : none, run.col, run.end, out);
        cur_col_ = run.end;
        // A glyph in the last column leaves the cursor there, waiting
        // to wrap: relative moves would start from the wrong place.
        if (cols_ > 0 && run.end >= cols_) cur_row_ = -1;
    }
    if (changes.erase_rows_from >= 0 && !writes_blanks()) {
        move_cursor(changes.erase_rows_from, 0, out);
        ensure_background(out);
        out += erase_below;
    } else if (changes.erase_rows_from >= 0) {
        for (size_t r = static_cast<size_t>(changes.erase_rows_from); r < old_grid.size(); ++r) {
            int end = static_cast<int>(old_grid[r].size());
            while (end > 0 && old_grid[r][static_cast<size_t>(end - 1)].blank()) --end;
            if (end == 0) continue;
            move_cursor(static_cast<int>(r), 0, out);
            ensure_background(out);
            out.append(static_cast<size_t>(end), ' ');
            cur_col_ = end;
            if (end >= cols_) cur_row_ = -1;
        }
    }
    return out;
}

void VtWriter::write_cells(const std::vector<GridCell>& line, int from, int to, std::string& out) {
    for (int x = from; x < to; ++x) {
        GridCell cell = x < static_cast<int>(line.size()) ? line[static_cast<size_t>(x)] : GridCell{};
        if (cell.width == 0) continue;
        // A wide glyph cut by the window's edge would wrap: a blank instead.
        if (cell.blank() || x + cell.width > to) {
            ensure_background(out);
            out += ' ';
            continue;
        }
        emit_colour(cell.colour, out);
        if (cell.glyph < 0x80)
            out += static_cast<char>(cell.glyph);
        else
            out += encode_packed(cell.glyph, cell.text());
    }
}

std::string VtWriter::whole_window(const Grid& grid) {
    std::string out = cursor_home;
    static const std::vector<GridCell> none;
    for (int r = 0; r < rows_; ++r) {
        // The row before is full: its cursor waits on the last column,
        // and a line break takes it to the next row's start.
        if (r > 0) out += '\n';
        write_cells(static_cast<size_t>(r) < grid.size() ? grid[static_cast<size_t>(r)] : none, 0, cols_, out);
    }
    return out;
}

void VtWriter::cursor_to_end(std::string& out, bool more_text) {
    if (cursor_at_end_) return;
    cursor_at_end_ = true;
    if (!newline_held_) {
        move_cursor(end_.row, end_.col, out);
    } else if (more_text && (rows_ <= 0 || end_.row < rows_)) {
        // Text follows: the line break held back is taken here, and the
        // cursor goes to the start of the next row at once.
        move_cursor(end_.row, 0, out);
        newline_held_ = false;
    } else {
        // At the end of the last row, as a whole frame leaves it.
        size_t row = static_cast<size_t>(end_.row - 1);
        move_cursor(end_.row - 1, row < shown_.size() ? static_cast<int>(shown_[row].size()) : 0, out);
    }
}

std::string VtWriter::present_impl(bool for_input) {
    unseen_.seen();
    std::string out;
    bool new_frame = clear_pending_ || redraw_;
    if (clear_pending_) frame_.clear();
    clear_pending_ = false;
    redraw_ = false;
    std::vector<Run> fresh;
    fresh.swap(pending_);

    if (!fits()) {
        for (const Run& r : fresh) append(frame_, r.colour, r.text);
        if (new_frame || !hint_shown_) {
            std::string hint =
                too_small_hint(std::max(min_window_cols, measure_.max_col), std::max(min_window_rows, measure_.rows()));
            if (writes_blanks()) {
                Grid grid;
                Pos pos;
                bgz::lay_out(hint, hint_colour, grid, pos);
                out += whole_window(grid);
            } else {
                out += cursor_home;
                emit_colour(hint_colour, out);
                for_each_glyph(hint, [&](std::string_view g) { out += encode(g); });
                out += erase_below;
            }
            hint_shown_ = true;
            shown_valid_ = false;
            cur_row_ = -1;
            cursor_at_end_ = true;
            new_frame = true;
            col_ = 0;
            newline_held_ = false;
            dirty_ = false;
        }
    } else {
        if (hint_shown_) new_frame = true;
        hint_shown_ = false;
        if (new_frame) {
            // The frame drawn whole, and the difference from the frame
            // shown: the shorter one is sent.
            int colour_before = term_colour_;
            std::string whole = cursor_home;
            col_ = 0;
            newline_held_ = false;
            parked_ = false;
            dirty_ = true;
            render(frame_, whole);
            render(fresh, whole);
            if (dirty_) {
                // A last glyph in the window's last column leaves the
                // cursor on it, which an erase there would blank: then the
                // screen is erased first and the frame drawn over it.
                if (parked_) {
                    // Before the frame's first colour: black is set first.
                    std::string erase = colour_before < 0 ? std::string("\x1b[0;40m") + erase_below : erase_below;
                    whole.insert(std::string_view(cursor_home).size(), erase);
                } else {
                    ensure_background(whole);
                    whole += erase_below;
                }
            }
            dirty_ = false;
            for (const Run& r : fresh) append(frame_, r.colour, r.text);
            Grid& grid = scratch_;  // its rows keep their storage from frame to frame
            for (auto& row : grid) row.clear();
            Pos end;
            lay_out(frame_, grid, end);
            if (writes_blanks()) {
                term_colour_ = colour_before;
                whole = whole_window(grid);
            }
            bool diffed = false;
            if (shown_valid_) {
                int colour_whole = term_colour_;
                term_colour_ = colour_before;
                // Each frame's first move is absolute, so that a cursor
                // moved behind the writer's back is set right every frame.
                cur_row_ = -1;
                std::string changes = diff(shown_, grid);
                diffed = changes.size() < whole.size();
                if (diffed)
                    out += changes;
                else
                    term_colour_ = colour_whole;
            }
            if (!diffed) {
                out += whole;
                cur_row_ = -1;
            }
            shown_.swap(grid);
            end_ = end;
            shown_valid_ = true;
            // A whole window leaves the cursor on its last cell.
            cursor_at_end_ = !diffed && !writes_blanks();
            // A visible cursor is where the frame ends, as after a whole one.
            if (cursor_) cursor_to_end(out, false);
        } else if (!fresh.empty()) {
            cursor_to_end(out, true);
            render(fresh, out);
            for (const Run& r : fresh) append(frame_, r.colour, r.text);
            lay_out(fresh, shown_, end_);
            cur_row_ = -1;
        }
        if (for_input) {
            cursor_to_end(out, true);
            if (newline_held_) out += '\n';
            newline_held_ = false;
            col_ = 0;
            cur_row_ = -1;
            emit_colour(colour_, out);
        }
    }

    int want = cursor_ ? 1 : 0;
    if (term_cursor_ != want) {
        out += cursor_ ? "\x1b[?25h" : "\x1b[?25l";
        term_cursor_ = want;
    }
    if (new_frame && !out.empty()) out = sync_begin + out + sync_end;
    return out;
}

std::string VtWriter::present() { return present_impl(false); }

std::string VtWriter::present_for_input() { return present_impl(true); }

void VtWriter::note_echo(std::string_view utf8_line) {
    std::string line(utf8_line);
    line += '\n';
    append(frame_, colour_, line);
    measure_.add_text(line);
    col_ = 0;
    newline_held_ = false;
    // The terminal echoed it where the cursor was: at the frame's end.
    lay_out({Run{colour_, line}}, shown_, end_);
    cur_row_ = -1;
}

std::string VtWriter::plain_text() const {
    std::string out;
    auto add = [&](const std::vector<Run>& runs) {
        for (const Run& r : runs)
            for_each_glyph(r.text, [&](std::string_view g) {
                if (g == "\n")
                    out += '\n';
                else if (!is_control(g))
                    out += const_cast<VtWriter*>(this)->encode(g);
            });
    };
    if (!clear_pending_) add(frame_);
    add(pending_);
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

std::string VtWriter::notice_box(std::string_view text, std::string_view caption) {
    // Each text of the box: its width and its bytes for the terminal.
    struct Piece {
        int width = 0;
        std::string bytes;
    };
    auto piece = [&](std::string_view s) {
        Piece p;
        for_each_glyph(s, [&](std::string_view g) {
            if (is_control(g)) return;
            p.width += gbk_width(g);
            p.bytes += encode(g);
        });
        return p;
    };
    const Piece body = piece(text), title = piece(caption), button = piece(tr("[确定]"));
    int w = std::max({body.width, title.width, button.width}) + 4;
    int cols = cols_ > 0 ? cols_ : 80, rows = rows_ > 0 ? rows_ : 24;
    const int height = 6;
    int left = std::max(1, (cols - w) / 2 + 1);
    int top = std::max(1, (rows - height) / 2 + 1);

    constexpr std::string_view title_sgr = "\x1b[0;97;44m", body_sgr = "\x1b[0;30;47m";
    std::string out = sync_begin;
    auto row = [&](int i, std::string_view sgr) {
        out += "\x1b[";
        out += std::to_string(top + i);
        out += ';';
        out += std::to_string(left);
        out += 'H';
        out += sgr;
    };
    auto pad = [&](int n) { out.append(static_cast<size_t>(std::max(0, n)), ' '); };
    auto blank_row = [&](int i) {
        row(i, body_sgr);
        pad(w);
    };
    row(0, title_sgr);
    out += ' ';
    out += title.bytes;
    pad(w - 1 - title.width);
    blank_row(1);
    row(2, body_sgr);
    pad(2);
    out += body.bytes;
    pad(w - 2 - body.width);
    blank_row(3);
    int bl = (w - button.width) / 2;
    row(4, body_sgr);
    pad(bl);
    out += title_sgr;
    out += button.bytes;
    out += body_sgr;
    pad(w - bl - button.width);
    blank_row(5);
    out += "\x1b[0;40m";
    out += sync_end;
    term_colour_ = -1;
    redraw_ = true;
    shown_valid_ = false;
    cur_row_ = -1;
    return out;
}

}  // namespace bgz
