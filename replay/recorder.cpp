/*
 * Passes the game's calls on to the wrapped input and world, gives the writer the answers to be
 * recorded and returns them unchanged. Calls that wait for the player, show a box, fetch or save
 * first run flush(true), so the sink holds a checked recording before they start; the new entry
 * leaves with a later flush. Key tests and clock readings skip the flush, and their bytes wait in
 * the writer.
 */
#include "replay/recorder.h"

#include <chrono>

namespace bgz {

namespace {

long long steady_ms() {
    using namespace std::chrono;
    // The steady clock does not go back when the system time is set, so no measured wait is
    // negative.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Times how long the wrapped console's call took.
template <class F>
auto timed(long long& ms, F f) {
    long long start = steady_ms();
    auto result = f();
    ms = steady_ms() - start;
    return result;
}

}  // namespace

Recorder::Recorder(Input& input, World& world, Sink sink)
    : input_(input), world_(world), sink_(std::move(sink)), writer_(BGZ_VERSION) {
    flush(false);
}

Recorder::~Recorder() { flush(false); }

void Recorder::flush(bool check) {
    if (check && !writer_.ended()) {
        writer_.check();
        slept_ms_ = 0;
    }
    std::string bytes = writer_.pending();
    if (!bytes.empty()) sink_(bytes);
}

void Recorder::end() {
    writer_.end();
    flush(false);
}

void Recorder::wait_key() {
    flush(true);
    long long ms;
    // timed() keeps the call's result in a variable, so a call that returns nothing has to yield a
    // dummy 0.
    timed(ms, [&] {
        input_.wait_key();
        return 0;
    });
    writer_.key(ms);
}

bool Recorder::held(int vk) {
    bool v = input_.held(vk);
    writer_.held(vk, v);
    return v;
}

void Recorder::swallow_held() {
    input_.swallow_held();
    writer_.swallow();
}

std::string Recorder::read_token() {
    flush(true);
    long long ms;
    std::string token = timed(ms, [&] { return input_.read_token(); });
    writer_.token(ms, token);
    return token;
}

std::optional<long long> Recorder::read_int() {
    flush(true);
    long long ms;
    std::optional<long long> n = timed(ms, [&] { return input_.read_int(); });
    writer_.integer(ms, n);
    return n;
}

void Recorder::sleep_ms(int ms) {
    // Tests the sum before adding this sleep: with sleeps of 50 ms and no other check between,
    // twenty make 1000 and the twenty-first call writes the check.
    flush(slept_ms_ >= recording_check_sleep_ms);
    slept_ms_ += ms;
    input_.sleep_ms(ms);
}

void Recorder::notice_box(std::string_view text, std::string_view caption) {
    flush(true);
    long long ms;
    timed(ms, [&] {
        world_.notice_box(text, caption);
        return 0;
    });
    writer_.notice(ms);
}

std::optional<std::string> Recorder::fetch(const std::string& url) {
    flush(true);
    std::optional<std::string> body = world_.fetch(url);
    writer_.fetch(body);
    return body;
}

SaveResult Recorder::save_file(const std::string& name, std::string_view bytes) {
    flush(true);
    SaveResult r = world_.save_file(name, bytes);
    writer_.save(r);
    return r;
}

long long Recorder::clock_s() {
    long long s = world_.clock_s();
    writer_.clock(s);
    return s;
}

}  // namespace bgz
