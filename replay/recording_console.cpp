/*
 * Passes calls through to the wrapped console and records the answers, with a checked flush before
 * those that wait for the player, fetch or save. Both ways of ending the program lead to end():
 * quit() calls it directly, and exit() reaches it through a handler that finds the recorder in
 * g_recording. With several recorders, the handler knows the one made last.
 */
#include "replay/recording_console.h"

#include <chrono>
#include <cstdlib>

namespace bgz {

namespace {

long long steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The recording that exit() ends, if any.
RecordingConsole* g_recording = nullptr;

// exit() does not unwind the stack, so a recorder held in a local variable of main is still alive
// here.
void end_at_exit() {
    if (g_recording) g_recording->end();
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

RecordingConsole::RecordingConsole(Console& inner, Sink sink)
    : inner_(inner), sink_(std::move(sink)), writer_(BGZ_VERSION) {
    flush(false);
    static bool registered = false;
    // An atexit handler cannot be taken back, so one serves the whole process and g_recording
    // decides what it ends.
    if (!registered) {
        std::atexit(end_at_exit);
        registered = true;
    }
    g_recording = this;
}

RecordingConsole::~RecordingConsole() {
    flush(false);
    // A recorder made later may have taken the pointer; clearing it then would cost that one its
    // end mark at exit.
    if (g_recording == this) g_recording = nullptr;
}

void RecordingConsole::flush(bool check) {
    if (check && !writer_.ended()) {
        writer_.check();
        slept_ms_ = 0;
    }
    std::string bytes = writer_.pending();
    if (!bytes.empty()) sink_(bytes);
}

void RecordingConsole::end() {
    // May run twice, from quit() and then from the exit handler: an ended writer adds nothing,
    // pending() is empty and the sink is not called.
    writer_.end();
    flush(false);
}

void RecordingConsole::wait_key() {
    flush(true);
    long long ms;
    timed(ms, [&] {
        inner_.wait_key();
        return 0;
    });
    writer_.key(ms);
}

bool RecordingConsole::held(int vk) {
    bool v = inner_.held(vk);
    writer_.held(vk, v);
    return v;
}

void RecordingConsole::swallow_held() {
    inner_.swallow_held();
    writer_.swallow();
}

std::string RecordingConsole::read_token() {
    flush(true);
    long long ms;
    std::string token = timed(ms, [&] { return inner_.read_token(); });
    writer_.token(ms, token);
    return token;
}

std::optional<long long> RecordingConsole::read_int() {
    flush(true);
    long long ms;
    std::optional<long long> n = timed(ms, [&] { return inner_.read_int(); });
    writer_.integer(ms, n);
    return n;
}

void RecordingConsole::sleep_ms(int ms) {
    // Bytes from key tests and clock readings go out here even when no check is due.
    flush(slept_ms_ >= recording_check_sleep_ms);
    slept_ms_ += ms;
    inner_.sleep_ms(ms);
}

void RecordingConsole::notice_box(std::string_view text, std::string_view caption) {
    flush(true);
    long long ms;
    timed(ms, [&] {
        inner_.notice_box(text, caption);
        return 0;
    });
    writer_.notice(ms);
}

std::optional<std::string> RecordingConsole::fetch(const std::string& url) {
    flush(true);
    std::optional<std::string> body = inner_.fetch(url);
    writer_.fetch(body);
    return body;
}

SaveResult RecordingConsole::save_file(const std::string& name, std::string_view bytes) {
    flush(true);
    SaveResult r = inner_.save_file(name, bytes);
    writer_.save(r);
    return r;
}

long long RecordingConsole::clock_s() {
    long long s = inner_.clock_s();
    writer_.clock(s);
    return s;
}

void RecordingConsole::quit(int status) {
    // Has to come first, since control does not come back from the wrapped quit().
    end();
    inner_.quit(status);
    std::abort();  // quit() does not return
}

}  // namespace bgz
