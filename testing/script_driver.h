// The tests' system: a driver under the production engine that plays keys
// and lines from a script, keeps the screen in the production cell grid,
// and runs on a virtual clock.
//
// Keys are frames, one per wait for a key: each frame is the set of keys
// held when that wait ends. They are pressed as the wait begins and stay
// down, repeating while time passes, until the next wait lets them go, as
// a hand on a keyboard would between a press and the poll. For the
// real-time level a hold pattern adds keys by the time since the last wait.
// A frame with no key but modifiers ends its wait with a key the game has
// no code for.
//
// Time: a sleep advances the virtual clock. The time a frame hold waits and
// the tap that a wait for a key takes (so that a press the game never
// looked at is let go when the next frame's keys come) pass on a clock of
// the driver's own, besides it, which the tests do not see: they see the
// game's own waits only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "io/driver.h"
#include "replay/answer_feed.h"
#include "term/cell_grid.h"

namespace bgz {

// The script ran out: "keys" or "input".
struct ScriptEnd {
    std::string what;
};

// One screen cell: a glyph (UTF-8) and its colour. The right half of a
// wide glyph holds an empty glyph; an untouched cell holds " " in colour 0.
struct Cell {
    std::string glyph = " ";
    int colour = 0;
};

// A screen as the production cell grid lays it out.
class Screen {
public:
    Screen() = default;
    explicit Screen(CellGrid grid) : grid_(std::move(grid)) {}
    int rows() const { return static_cast<int>(grid_.size()); }
    // The cell at a screen column (two columns for a wide glyph).
    Cell cell(int row, int col) const;
    // The glyph at a screen column and its colour, or " " and 0 outside.
    std::string glyph(int row, int col) const { return cell(row, col).glyph; }
    int colour(int row, int col) const { return cell(row, col).colour; }
    // A row as text (each glyph once), trailing blanks removed.
    std::string text(int row) const;
    // All rows joined by "\n", trailing empty rows removed.
    std::string text() const;
    // The first row holding this text, or -1.
    int find_row(const std::string& needle) const;
    // Screen column where the text starts in that row, or -1.
    int find_col(int row, const std::string& needle) const;
    const CellGrid& grid() const { return grid_; }

private:
    CellGrid grid_;
};

struct Snapshot {
    Screen screen;
    long long time_ms;
    // "wait", "clear", "hold" (a clear that first showed a frame never
    // presented), "read", "notice", "sleep"
    const char* reason;
};

// Parses a key frame ("DS", "^Z") into key codes.
std::set<int> parse_key_frame(const std::string& frame);

class ScriptDriver final : public Driver {
public:
    // ---- what the test feeds in
    void key(const std::string& frame, int times);
    void hold_pattern(std::function<std::string(long long ms_since_wait)> pattern);
    void input(const std::string& text);
    std::function<const char*(const std::string& url)> on_fetch;
    long long clock_start_s = 0;

    // ---- what the test reads back
    Screen screen() const { return Screen(grid_); }
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    const std::string& transcript() const { return transcript_; }
    std::string& transcript() { return transcript_; }
    const std::vector<int>& sleeps() const { return sleeps_; }
    long long game_ms() const { return game_ms_; }
    int colour() const { return colour_; }
    bool cursor_visible() const { return cursor_; }
    size_t keys_left() const { return feed_.left(Answer::key); }
    int wait_count() const { return wait_count_; }
    struct Notice {
        std::string text, caption;
    };
    const std::vector<Notice>& notices() const { return notices_; }
    const std::vector<std::string>& fetched() const { return fetched_; }
    const std::vector<std::string>& opened() const { return opened_; }

    // ---- Driver
    void write(std::string_view utf8) override;
    void set_colour(int attr) override { colour_ = attr; }
    void clear() override;
    void show_cursor(bool visible) override { cursor_ = visible; }
    void present(Moment why, int ms) override;
    long long now_ms() override { return game_ms_ + own_ms_; }
    bool reports_releases() override { return true; }
    bool poll(int timeout_ms, std::vector<InputEvent>& events) override;
    int release_grace_ms() override { return 0; }
    bool read_line(std::string& line) override;
    void end_line_input() override {}
    bool notice_box(std::string_view text, std::string_view caption) override;
    void redraw() override {}
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override { return clock_start_s + game_ms_ / 1000; }
    void open_url(const std::string& url) override { opened_.push_back(url); }
    std::optional<ResourceText> read_resource(const std::string& name) override;
    std::vector<std::string> resource_folders() override;
    void end(int) override {}

private:
    void snapshot(const char* reason) { snapshots_.push_back({Screen(grid_), game_ms_, reason}); }
    // The keys down now by the frame and the pattern; events for each key
    // that went down or up since the last look, and repeats of the keys
    // still down when time has passed.
    void press_to(const std::set<int>& keys, bool repeat, std::vector<InputEvent>& events);
    std::set<int> pattern_keys() const;

    AnswerFeed feed_{false};  // key frames and typed lines, each taken in its own order
    std::function<std::string(long long)> pattern_;
    std::set<int> frame_;  // the keys of the last wait's frame
    std::set<int> down_;  // the keys the engine has been told are down
    long long game_ms_ = 0, own_ms_ = 0;
    long long last_wait_end_ = 0;  // game time
    Moment moment_ = Moment::wait;  // why the frame was last shown
    bool holding_ = false;  // a frame hold is under way

    CellGrid grid_;
    CellPos pos_;
    int colour_ = colour_plain_white;
    bool cursor_ = true;
    int wait_count_ = 0;
    std::string transcript_;
    std::vector<Snapshot> snapshots_;
    std::vector<int> sleeps_;
    std::vector<Notice> notices_;
    std::vector<std::string> fetched_, opened_;
};

}  // namespace bgz
