// The one console: the screen, the input and the world the game sees, over
// the driver of the system it runs on. It holds what every console has in
// common, once:
// - the frame is shown before every call that blocks (a wait, a sleep, line
//   input, a notice, a download, the browser, the end);
// - a clear that would drop a frame never shown holds it up a moment first
//   (the frame in which the spikes reach the player must be seen);
// - the held-key set, fed every event at its time;
// - without key releases, the chord window (keys pressed together act in
//   one frame) and the cap on a burst of keys (a paste is dropped as it
//   comes but for its last keys);
// - line input, and before it the grace for keys still down;
// - a sleep that follows another keeps its cadence.
#pragma once

#include <string>
#include <vector>

#include "io/console.h"
#include "io/driver.h"
#include "term/frame_hold.h"
#include "term/held_keys.h"
#include "term/line_input.h"

namespace bgz {

struct EngineOptions {
    std::string site = default_site;  // the game's website
    // Without key releases: how long a key waits for others pressed with
    // it (0: each read's keys decide the frame alone).
    int chord_window_ms = 20;
};

// Of the keys that arrived since the game last looked, the last this many
// count. More than that at once is no hand's typing but a paste, and the
// older ones were overtaken by newer input before the game could see them.
constexpr size_t max_burst_events = 64;

// A sleep that begins this soon after the last one ended keeps its cadence:
// it ends a whole sleep after the last one's end, so that the time a frame
// takes to draw does not add up (level 8 flies a frame every 50 ms, not
// every 50 ms plus the drawing). A wake-up an animation frame late (the
// page's timers) keeps it too.
constexpr long long cadence_slack_ms = 25;

class Engine final : public Display, public Input, public World {
public:
    Engine(Driver& driver, EngineOptions options);

    // ---- Display
    void write(std::string_view utf8) override;
    void set_colour(int attr) override { driver_.set_colour(attr); }
    void clear() override;
    void show_cursor(bool visible) override { driver_.show_cursor(visible); }

    // ---- Input
    void wait_key() override;
    bool wait_key_for(int ms) override;
    bool held(int vk) override;
    void swallow_held() override { held_.swallow(driver_.now_ms()); }
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override;

    // ---- World
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override {
        return driver_.save_file(name, bytes);
    }
    long long clock_s() override { return driver_.clock_s(); }
    void open_url(const std::string& url) override;
    std::string site() override { return options_.site; }
    std::optional<ResourceText> read_resource(const std::string& name) override { return driver_.read_resource(name); }
    std::vector<std::string> resource_folders() override { return driver_.resource_folders(); }

    // The game has ended with this status: the driver shows the last frame
    // and gives the system back.
    void end(int status);

private:
    void present(Moment why, int ms = 0);
    // Waits up to timeout_ms (-1: no limit) for input and collects it;
    // true when anything came.
    bool fill(int timeout_ms);
    // Events from the driver: Ctrl+C ends the game; the burst is capped.
    void collect(const std::vector<InputEvent>& events);
    // The events collected since the last call, repeats of swallowed keys
    // dropped.
    std::vector<InputEvent> take();
    void feed(const std::vector<InputEvent>& events) { held_.feed(events, driver_.now_ms()); }
    // Blocks until a key press ends the wait, or until the deadline
    // (driver time; -1 none) has passed; the events go to the held set.
    std::vector<InputEvent> wait_press(long long deadline = -1);
    // Time passes for ms; keys typed meanwhile reach the held set at their
    // time.
    void pass(long long ms);
    void release_grace();
    template <class F>
    auto with_line_input(F f);

    Driver& driver_;
    EngineOptions options_;
    HeldKeys held_;
    LineInput line_input_;
    UnseenDrawing unseen_;
    std::vector<InputEvent> burst_;  // collected, not taken yet: the last max_burst_events
    std::vector<InputEvent> scratch_;  // the driver's events of one look
    long long sleep_end_ = -1000000;  // when the last sleep was due to end
    bool in_line_input_ = false;
};

}  // namespace bgz
