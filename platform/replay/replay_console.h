// Plays a recording back: a console that answers the game from the
// recording (through an AnswerFeed, as the scripted console of the tests
// does) and shows the run through the console it wraps, at the recorded
// pace. That console's own keys steer the showing: Space pauses, + and -
// change the speed (1/4x to 8x), q quits. Nothing outside is touched: no
// file is written, nothing fetched or opened.
#pragma once

#include <string>

#include "platform/answer_feed.h"
#include "platform/console.h"
#include "platform/replay/recording.h"

namespace bgz {

// A player's pause before a key, longer than this, is shown this long.
constexpr long long replay_longest_wait_ms = 3000;
// However little time the answers take (a file can hold a million that
// take none), the screen's keys are looked at this often, and the page
// gets its turn.
constexpr long long replay_controls_every_ms = 20;

class ReplayConsole : public Console {
public:
    // rec must be whole or cut short (not bad), and outlive the console.
    ReplayConsole(Console& screen, const ReadRecording& rec);

    void write(std::string_view utf8) override { screen_.write(utf8); }
    void set_colour(int attr) override { screen_.set_colour(attr); }
    void clear() override { screen_.clear(); }
    void show_cursor(bool visible) override { screen_.show_cursor(visible); }
    void present() override { screen_.present(); }
    void wait_key() override;
    bool held(int vk) override;
    void swallow_held() override { feed_.swallow(); }
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override { pace(ms); }
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    void open_url(const std::string&) override {}
    // The game ends itself: so must the recording, here.
    [[noreturn]] void quit(int status) override;

    // The speed, in quarters: 1 (1/4x) to 32 (8x).
    int speed_quarters() const { return speeds[speed_]; }

private:
    static constexpr int speeds[] = {1, 2, 4, 8, 16, 32};
    const Answer& next(Answer::Kind kind);
    // Shows the run for ms of its time, at the chosen speed, minding the
    // controls meanwhile.
    void pace(long long ms);
    // A key of the screen's ended a wait: acts on it.
    void control();
    // The recording has nothing more for the game: says why and ends.
    [[noreturn]] void finish();

    Console& screen_;
    RecordedEvents events_;
    AnswerFeed feed_;
    bool cut_short_;
    size_t speed_ = 2;
    bool paused_ = false;
    long long looked_us_ = 0;  // when the screen's keys were last looked at
};

}  // namespace bgz
