// Plays a recording back: the input and the world of a run, answered from
// the recording (through an AnswerFeed, as the tests' script is), while the
// game draws on the viewer's screen, at the recorded pace. The viewer's own
// keys steer the showing: Space pauses, + and -
// change the speed (1/4x to 8x), q quits. Nothing outside is touched: no
// file is written, nothing fetched or opened.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/console.h"
#include "replay/answer_feed.h"
#include "replay/recording.h"

namespace bgz {

// Shows on the viewer the run that play (the game) makes when its input and
// world are answered from rec; the exit status of the showing. The game
// ends itself (it returns, or quits as a bad save code makes it): so must
// the recording, which then says so and waits for a key. Ctrl+C, q, the
// end of the recording or of the terminal end the showing at once.
int show_replay(Console& viewer, const ReadRecording& rec, const std::function<void(Console&)>& play);

// A player's pause before a key, longer than this, is shown this long.
constexpr long long replay_longest_wait_ms = 3000;
// However little time the answers take (a file can hold a million that
// take none), the viewer's keys are looked at this often, and the page
// gets its turn.
constexpr long long replay_controls_every_ms = 20;

class Replayer final : public Input, public World {
public:
    // rec must be whole or cut short (not bad), and outlive the replayer.
    // The viewer is the console
    // the run is shown on, whose keys steer the showing.
    Replayer(Console& viewer, const ReadRecording& rec);

    // ---- Input
    void wait_key() override;
    bool wait_key_for(int ms) override { return viewer_.wait_key_for(ms); }
    bool held(int vk) override;
    void swallow_held() override { feed_.swallow(); }
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override { pace(ms); }

    // ---- World
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    void open_url(const std::string&) override {}
    // The viewer's own notices and website: a recording holds neither.
    std::string site() override { return viewer_.site(); }
    std::optional<ResourceText> read_resource(const std::string& name) override { return viewer_.read_resource(name); }
    std::vector<std::string> resource_folders() override { return viewer_.resource_folders(); }

    // The game has ended itself: so must the recording, here. Says so and
    // gives the exit status of the showing.
    int game_ended();

    // The speed, in quarters: 1 (1/4x) to 32 (8x).
    int speed_quarters() const { return speeds[speed_]; }

private:
    static constexpr int speeds[] = {1, 2, 4, 8, 16, 32};
    const Answer& next(Answer::Kind kind);
    // Shows the run for ms of its time, at the chosen speed, minding the
    // controls meanwhile.
    void pace(long long ms);
    // Acts on the viewer's control keys that went down since the last look
    // (pressed: a press has just ended a wait); true when one did.
    bool control(bool pressed);
    // The recording has nothing more for the game: says why and ends.
    [[noreturn]] void finish();
    // Says why the recording has nothing more and waits for a key; the
    // exit status of the showing.
    int show_end();

    Console& viewer_;
    RecordedEvents events_;
    AnswerFeed feed_;
    bool cut_short_;
    size_t speed_ = 2;
    bool paused_ = false;
    long long looked_us_ = 0;  // when the viewer's keys were last looked at
    // Whether each control's key was down at the last look.
    bool held_quit_ = false, held_pause_ = false, held_faster_ = false, held_slower_ = false;
};

}  // namespace bgz
