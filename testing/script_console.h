// The scripted console of the tests: keys in, screen out, virtual time.
//
// Keys are frames, one per wait_key(): each frame is the set of keys held
// when that wait ends, written as a string: letters and digits stand for
// themselves, "^X" is Ctrl held with X ("^Z" is Ctrl+Z), a lone "^" is Ctrl
// alone, "" is no key at all. The keys of a frame stay held until the next
// wait, as on a real keyboard between a press and the poll. For the
// real-time level a hold pattern adds keys by the time since the last wait.
//
// Keys and lines wait in an AnswerFeed, as a replay's answers do.
// Running out of keys or input throws ScriptEnd, so a test never hangs;
// quit() throws ScriptQuit. sleep_ms() only advances the virtual clock.
//
// Output counts as presented where a real console presents it (waits,
// sleeps, reads, notices, downloads). A clear that would drop a frame never
// presented holds it first, as the real consoles do; the snapshot of that
// clear says "hold". The hold does not advance the virtual clock, which
// keeps the game's own waits only, just as it leaves out the time a real
// console takes to draw.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "replay/answer_feed.h"
#include "io/console.h"
#include "term/frame_hold.h"

namespace bgz {

struct ScriptEnd {
    std::string what;  // "keys" or "input"
};
struct ScriptQuit {
    int status;
};

// One screen cell: a glyph (UTF-8) and its colour. The right half of a
// wide glyph holds an empty glyph; an untouched cell holds " " in colour 0.
struct Cell {
    std::string glyph = " ";
    int colour = 0;
};

class Screen {
public:
    int rows() const { return static_cast<int>(cells_.size()); }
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

    void put(int row, int col, const std::string& glyph, int width, int colour);

private:
    std::vector<std::vector<Cell>> cells_;
};

struct Snapshot {
    Screen screen;
    long long time_ms;
    // "wait", "clear", "hold" (a clear that first showed a frame never
    // presented), "read", "notice", "sleep"
    const char* reason;
};

class ScriptConsole : public Console {
public:
    ScriptConsole();

    // ---- what the test feeds in
    ScriptConsole& keys(std::initializer_list<std::string> frames);
    ScriptConsole& key(const std::string& frame, int times = 1);
    // Keys held as a function of the milliseconds since the last wait_key
    // ended; empty std::function removes the pattern.
    void hold_pattern(std::function<std::string(long long ms_since_wait)> pattern);
    // Text typed at standard input ("\n" ends a line).
    void input(const std::string& text);
    // What a download of url brings; nullptr: the download fails. Default:
    // every download fails.
    std::function<const char*(const std::string& url)> on_fetch;
    // The wall clock at virtual time 0, in seconds.
    long long clock_start_s = 0;
    // The website the game is told.
    std::string site_url = default_site;

    // ---- what the test reads back
    const Screen& screen() const { return screen_; }
    // The screen at every wait, clear, hold, read, notice and long sleep.
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    // The screens at each wait_key(), in order.
    std::vector<Screen> waits() const;
    // Everything written, without colours.
    const std::string& transcript() const { return transcript_; }
    // Every sleep in order, in milliseconds.
    const std::vector<int>& sleeps() const { return sleeps_; }
    long long now_ms() const { return now_; }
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

    // ---- Console
    void write(std::string_view utf8) override;
    void set_colour(int attr) override;
    void clear() override;
    void show_cursor(bool visible) override;
    void present() override { unseen_.seen(); }
    void wait_key() override;
    // No key comes while the time passes: a sleep.
    bool wait_key_for(int ms) override {
        sleep_ms(ms);
        return false;
    }
    bool held(int vk) override;
    void swallow_held() override;
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override;
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    long long clock_s() override { return clock_start_s + now_ / 1000; }
    void open_url(const std::string& url) override;
    // Files go to the test's working folder, as the game's do.
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    std::string site() override { return site_url; }
    std::optional<std::string> read_resource(const std::string& name) override;
    std::vector<std::string> resource_folders() override;
    [[noreturn]] void quit(int status) override;

private:
    void snapshot(const char* reason);
    // Puts text on the screen model.
    void draw(std::string_view utf8);

    AnswerFeed feed_{false};  // key frames and typed lines, each taken in its own order
    long long last_wait_end_ = 0;
    class LineInput* line_input_ = nullptr;

    Screen screen_;
    int row_ = 0, col_ = 0;
    int colour_ = colour_plain_white;
    bool cursor_ = true;
    long long now_ = 0;
    int wait_count_ = 0;
    std::string transcript_;
    std::vector<Snapshot> snapshots_;
    UnseenDrawing unseen_;
    std::vector<int> sleeps_;
    std::vector<Notice> notices_;
    std::vector<std::string> fetched_, opened_;

public:
    ~ScriptConsole() override;
};

// Parses a key frame ("DS", "^Z") into key codes.
std::set<int> parse_key_frame(const std::string& frame);

}  // namespace bgz
