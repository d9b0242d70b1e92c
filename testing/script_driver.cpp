/*
 * Plays terminal and keyboard from a script: writes are laid out on a grid of cells, and polls and
 * line reads are answered from what the test fed in. The engine's present() names the moment,
 * which records a snapshot and settles how the following poll() treats held keys and on which
 * clock its time counts. No real time passes; a wait or a read with nothing left to answer it
 * throws ScriptEnd. The Screen queries read the grid back by cell, by row or by text.
 */
#include "testing/script_driver.h"

#include "drivers/file_replace.h"
#include "drivers/resources.h"
#include "term/held_keys.h"

namespace bgz {

// ---- Screen -----------------------------------------------------------------

Cell Screen::cell(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0) return Cell{};
    const auto& line = grid_[static_cast<size_t>(row)];
    // The column is checked against this row's own length, so a cell past the end reads as an
    // empty Cell.
    if (col >= static_cast<int>(line.size())) return Cell{};
    const GridCell& c = line[static_cast<size_t>(col)];
    // The second column of a wide glyph has width 0: it gives no text but keeps its colour.
    return Cell{c.width == 0 ? std::string() : c.text(), c.colour};
}

std::string Screen::text(int row) const {
    if (row < 0 || row >= rows()) return "";
    std::string out;
    for (const GridCell& c : grid_[static_cast<size_t>(row)])
        if (c.width != 0) out += c.text();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Blank rows at the bottom are dropped, those in between kept: rows "A", "", "B", "" give
// "A\n\nB", with no final line break.
std::string Screen::text() const {
    std::string out;
    int last = rows() - 1;
    while (last >= 0 && text(last).empty()) --last;
    for (int r = 0; r <= last; ++r) {
        out += text(r);
        if (r < last) out += '\n';
    }
    return out;
}

int Screen::find_row(const std::string& needle) const {
    for (int r = 0; r < rows(); ++r)
        if (text(r).find(needle) != std::string::npos) return r;
    return -1;
}

int Screen::find_col(int row, const std::string& needle) const {
    if (row < 0 || row >= rows()) return -1;
    const auto& line = grid_[static_cast<size_t>(row)];
    // Goes by cells because the result is a column, not a byte offset: in "确A" the "A" is at
    // column 2, though its byte offset is 3. Second halves of wide glyphs are no starting point.
    for (size_t start = 0; start < line.size(); ++start) {
        if (line[start].width == 0) continue;
        std::string joined;
        for (size_t i = start; i < line.size() && joined.size() < needle.size(); ++i)
            if (line[i].width != 0) joined += line[i].text();
        if (joined.compare(0, needle.size(), needle) == 0) return static_cast<int>(start);
    }
    return -1;
}

// ---- key frames -------------------------------------------------------------

std::set<int> parse_key_frame(const std::string& frame) {
    std::set<int> keys;
    for (char ch : frame) {
        if (ch == '^') {
            keys.insert(vk_control);
            continue;
        }
        // Letters are folded to capitals, whose character codes serve as key codes, so "^z" and
        // "^Z" both give Ctrl and 90.
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        keys.insert(static_cast<unsigned char>(ch));
    }
    return keys;
}

void ScriptDriver::key(const std::string& frame, int times) {
    Answer a(Answer::key);
    a.held = parse_key_frame(frame);
    for (int i = 0; i < times; ++i) feed_.push(a);
}

void ScriptDriver::hold_pattern(std::function<std::string(long long)> pattern) { pattern_ = std::move(pattern); }

// Splits the text into one answer per line: "12\n7" queues "12" and "7", and "\n" queues one empty
// line. A last piece without a break counts as a whole line, so a line cannot be fed in two calls.
void ScriptDriver::input(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        Answer a(Answer::line);
        a.text = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        feed_.push(std::move(a));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

// ---- screen -----------------------------------------------------------------

void ScriptDriver::write(std::string_view utf8) {
    transcript_.append(utf8.data(), utf8.size());
    lay_out(utf8, colour_, grid_, pos_);
}

void ScriptDriver::clear() {
    // A frame already recorded as "hold" is not recorded again, nor is an empty grid. Clearing
    // also ends the hold, so later polls count on the game's clock again.
    if (!holding_ && !grid_.empty()) snapshot("clear");
    holding_ = false;
    grid_.clear();
    pos_ = CellPos{};
}

void ScriptDriver::present(Moment why, int ms) {
    // Kept for poll(), which must tell a timed wait from a sleep.
    moment_ = why;
    switch (why) {
    case Moment::wait:
        snapshot("wait");
        // A wait for a key takes at least a tap: a press the game never
        // looked at is over when the next frame's keys come.
        own_ms_ += HeldKeys::tap_hold_ms;
        break;
    case Moment::sleep:
    case Moment::timed_wait:
        // Short sleeps leave no snapshot, but their length is still listed in sleeps_.
        if (ms >= 100) snapshot("sleep");
        sleeps_.push_back(ms);
        break;
    case Moment::hold:
        snapshot("hold");
        holding_ = true;
        break;
    case Moment::read:
        snapshot("read");
        break;
    case Moment::notice:
        snapshot("notice");
        break;
    case Moment::after_read:
    case Moment::outside:
    case Moment::end:
        break;
    }
}

// ---- input ------------------------------------------------------------------

std::set<int> ScriptDriver::pattern_keys() const {
    if (!pattern_) return {};
    return parse_key_frame(pattern_(game_ms_ - last_wait_end_));
}

// Turns the difference between down_ and the new set into events, releases first. With A and B
// down, a call for B and C releases A, repeats B if asked to, and presses C.
void ScriptDriver::press_to(const std::set<int>& keys, bool repeat, std::vector<InputEvent>& events) {
    auto event = [](int vk, KeyAction action) {
        InputEvent e;
        e.type = InputEvent::Type::key;
        e.escape_code = true;  // presses and releases both come, as from a keyboard
        e.vk = vk;
        e.modifier = vk == vk_control;
        e.action = action;
        return e;
    };
    for (int vk : down_)
        if (!keys.count(vk)) events.push_back(event(vk, KeyAction::release));
    for (int vk : keys) {
        if (!down_.count(vk))
            events.push_back(event(vk, KeyAction::press));
        else if (repeat)
            events.push_back(event(vk, KeyAction::repeat));
    }
    down_ = keys;
}

bool ScriptDriver::poll(int timeout_ms, std::vector<InputEvent>& events) {
    if (timeout_ms < 0) {
        // A wait for a key: the last frame's keys go up, the next frame's
        // come down. Out of frames, everything stays as it is: a test may
        // feed more and go on.
        const Answer* a = feed_.take(Answer::key);
        if (!a) throw ScriptEnd{"keys"};
        // Everything goes up first, so a key that stands in two frames running arrives as a new
        // press each time.
        press_to({}, false, events);
        ++wait_count_;
        // Set before pattern_keys() is called, so the pattern is asked about 0 ms here.
        last_wait_end_ = game_ms_;
        frame_ = a->held;
        std::set<int> keys = frame_;
        for (int vk : pattern_keys()) keys.insert(vk);
        press_to(keys, false, events);
        // Only the frame's own keys count: a key from the hold pattern does not spare the extra
        // press below.
        bool any_key = false;
        for (int vk : frame_) any_key = any_key || vk != vk_control;
        if (!any_key) {
            // Nothing but modifiers, or nothing at all: a key the game has
            // no code for ends the wait.
            InputEvent e;
            e.type = InputEvent::Type::key;
            e.escape_code = true;
            events.push_back(e);
            e.action = KeyAction::release;
            events.push_back(e);
        }
        return true;
    }
    // Time passes; a frame hold's on the driver's own clock. The keys
    // still down repeat, but for a wait with a time limit, where nobody
    // presses anything.
    if (holding_)
        own_ms_ += timeout_ms;
    else
        game_ms_ += timeout_ms;
    std::set<int> keys = frame_;
    for (int vk : pattern_keys()) keys.insert(vk);
    size_t before = events.size();
    press_to(keys, timeout_ms > 0 && moment_ != Moment::timed_wait, events);
    // The caller's vector may already hold events, so only those added by this call count.
    return events.size() > before;
}

bool ScriptDriver::read_line(std::string& line) {
    const Answer* a = feed_.take(Answer::line);
    // Thrown before anything is echoed, so the screen stays as it was.
    if (!a) throw ScriptEnd{"input"};
    line = a->text;
    // The terminal echoes the line as it is typed.
    lay_out(line + "\n", colour_, grid_, pos_);
    return true;
}

// ---- world ------------------------------------------------------------------

bool ScriptDriver::notice_box(std::string_view text, std::string_view caption) {
    notices_.push_back({std::string(text), std::string(caption)});
    return true;
}

std::optional<std::string> ScriptDriver::fetch(const std::string& url) {
    // Noted before the answer is known, so failed downloads are listed too.
    fetched_.push_back(url);
    if (on_fetch) {
        if (const char* body = on_fetch(url)) return std::string(body);
    }
    return std::nullopt;
}

SaveResult ScriptDriver::save_file(const std::string& name, std::string_view bytes) {
    return replace_file(name, bytes);
}

std::optional<ResourceText> ScriptDriver::read_resource(const std::string& name) { return read_resource_file(name); }

std::vector<std::string> ScriptDriver::resource_folders() { return resource_folder_names(); }

}  // namespace bgz
