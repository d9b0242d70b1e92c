// One frame of the jet-pack level: the screen cleared, the hint and the
// mileage, the 15 x 20 window of the pipe drawn through the Console, the
// collision test and the W poll, then the frame presented. The level sleeps
// 50 ms between frames, so the frame period is 50 ms plus this time.
//
// Each iteration flies one run of the level (tapping W every third frame,
// which keeps the player in rows 4 to 6 up to the second gate, where the
// run ends) and counts only its frames, from the end of one 50 ms wait to
// the start of the next; the story and the ending are left out. "frame" is
// the mean time of one frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "game/levels/levels.h"
#include "game/state/player.h"
#include "io/console.h"
#include "term/vt_writer.h"
#include "testing/null_console.h"
#include "testing/script_console.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int frame_wait_ms = 50;

// Times the frames between the level's 50 ms waits.
class FrameClock {
public:
    // Called as a sleep starts (start true) and as it returns.
    void at_sleep(int ms, bool start) {
        if (ms != frame_wait_ms) return;
        auto now = Clock::now();
        if (start && running_) {
            total_ += now - since_;
            ++frames_;
        }
        since_ = now;
        running_ = !start;
    }
    int frames() const { return frames_; }
    double seconds() const { return std::chrono::duration<double>(total_).count(); }
    // The frame being drawn, counted from the first.
    int frame_index() const { return frames_ + (running_ ? 1 : 0); }

private:
    Clock::time_point since_{};
    Clock::duration total_{};
    bool running_ = false;
    int frames_ = 0;
};

bool taps_w(int frame) { return frame % 3 == 0; }

// The terminal backend's output path without the terminal: the VT writer
// turns every frame into bytes at each wait and sleep, and the bytes go to
// a sink. Keys answer at once; time does not pass.
class VtConsole : public bgz::NullConsole {
public:
    explicit VtConsole(bgz::TerminalEncoding encoding) : vt_(encoding) { vt_.set_size(80, 40); }

    void write(std::string_view utf8) override { vt_.write(utf8); }
    void set_colour(int attr) override { vt_.set_colour(attr); }
    void clear() override { vt_.clear(); }
    void show_cursor(bool visible) override { vt_.show_cursor(visible); }
    void present() {
        std::string bytes = vt_.present();
        benchmark::DoNotOptimize(bytes.data());
        last_bytes_ = bytes.size();
    }
    void wait_key() override { present(); }
    bool held(int vk) override { return vk == 'W' && taps_w(clock.frame_index()); }
    std::string read_token() override { return {}; }
    std::optional<long long> read_int() override { return std::nullopt; }
    void sleep_ms(int ms) override {
        present();
        if (ms == frame_wait_ms) frame_bytes_ += last_bytes_;
        clock.at_sleep(ms, true);
        clock.at_sleep(ms, false);
    }
    void notice_box(std::string_view, std::string_view) override {}
    std::optional<std::string> fetch(const std::string&) override { return std::nullopt; }
    void open_url(const std::string&) override {}

    // Bytes sent at the level's frame waits: one frame each (the first
    // frame goes out at its key wait and is not counted).
    size_t frame_bytes() const { return frame_bytes_; }
    FrameClock clock;

private:
    bgz::VtWriter vt_;
    size_t last_bytes_ = 0;
    size_t frame_bytes_ = 0;
};

struct Utf8Vt : VtConsole {
    Utf8Vt() : VtConsole(bgz::TerminalEncoding::utf8) {}
};
struct GbkVt : VtConsole {
    GbkVt() : VtConsole(bgz::TerminalEncoding::gbk) {}
};

// The scripted console of the tests, with its screen model and a snapshot
// of the screen at every clear.
class TimedScriptConsole : public bgz::ScriptConsole {
public:
    TimedScriptConsole() {
        key("");  // the first frame's key
        key("");  // the ending's key
        hold_pattern([](long long ms) { return taps_w(static_cast<int>((ms + 25) / 50)) ? "W" : ""; });
    }
    void sleep_ms(int ms) override {
        clock.at_sleep(ms, true);
        ScriptConsole::sleep_ms(ms);
        clock.at_sleep(ms, false);
    }
    size_t frame_bytes() const { return 0; }  // a screen model sends no bytes
    FrameClock clock;
};

// Runs the level once per iteration on a fresh console; the iteration's
// time is the time of its frames.
template <class C>
void fly(benchmark::State& state) {
    double frames = 0;
    double bytes = 0;
    for (auto _ : state) {
        bgz::reset_state();
        C con;
        bgz::case8(con);
        state.SetIterationTime(con.clock.seconds());
        frames += con.clock.frames();
        bytes += static_cast<double>(con.frame_bytes());
    }
    state.counters["frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames/run"] = frames / static_cast<double>(state.iterations());
    if (bytes > 0) state.counters["bytes/frame"] = bytes / frames;
}

void BM_Level8FrameVtUtf8(benchmark::State& state) { fly<Utf8Vt>(state); }
BENCHMARK(BM_Level8FrameVtUtf8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Level8FrameVtGbk(benchmark::State& state) { fly<GbkVt>(state); }
BENCHMARK(BM_Level8FrameVtGbk)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Level8FrameScript(benchmark::State& state) { fly<TimedScriptConsole>(state); }
BENCHMARK(BM_Level8FrameScript)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
