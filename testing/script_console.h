// The scripted console of the tests: the production engine over the script
// driver (testing/script_driver.h): keys in, screen out, virtual time.
//
// Keys are frames, one per wait_key(): each frame is the set of keys held
// when that wait ends, written as a string: letters and digits stand for
// themselves, "^X" is Ctrl held with X ("^Z" is Ctrl+Z), a lone "^" is Ctrl
// alone, "" is no key at all. The keys of a frame stay held until the next
// wait, as on a real keyboard between a press and the poll. For the
// real-time level a hold pattern adds keys by the time since the last wait.
//
// Running out of keys or input throws ScriptEnd, so a test never hangs;
// quit() throws Quit, as it does in the game. sleep_ms() only advances the
// virtual clock.
//
// Output counts as presented where the engine presents it (waits, sleeps,
// reads, notices, downloads). A clear that would drop a frame never
// presented holds it first; the snapshot of that clear says "hold". The
// hold does not advance the virtual clock, which keeps the game's own waits
// only, just as it leaves out the time a real console takes to draw.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "io/console.h"
#include "io/engine.h"
#include "testing/script_driver.h"

namespace bgz {

// The game's stop, as the tests catch it.
using ScriptQuit = Quit;

class ScriptConsole : public Console {
public:
    ScriptConsole();

    // ---- what the test feeds in
    ScriptConsole& keys(std::initializer_list<std::string> frames);
    ScriptConsole& key(const std::string& frame, int times = 1);
    // Keys held as a function of the milliseconds since the last wait_key
    // ended; empty std::function removes the pattern.
    void hold_pattern(std::function<std::string(long long ms_since_wait)> pattern) {
        driver_.hold_pattern(std::move(pattern));
    }
    // Text typed at standard input ("\n" ends a line).
    void input(const std::string& text) { driver_.input(text); }
    // What a download of url brings; nullptr: the download fails. Default:
    // every download fails.
    std::function<const char*(const std::string& url)>& on_fetch;
    // The wall clock at virtual time 0, in seconds.
    long long& clock_start_s;

    // ---- what the test reads back
    Screen screen() const { return driver_.screen(); }
    // The screen at every wait, clear, hold, read, notice and long sleep.
    const std::vector<Snapshot>& snapshots() const { return driver_.snapshots(); }
    // The screens at each wait_key(), in order.
    std::vector<Screen> waits() const;
    // Everything written, without colours, and the tokens read.
    const std::string& transcript() const { return driver_.transcript(); }
    // Every sleep in order, in milliseconds.
    const std::vector<int>& sleeps() const { return driver_.sleeps(); }
    long long now_ms() const { return driver_.game_ms(); }
    int colour() const { return driver_.colour(); }
    bool cursor_visible() const { return driver_.cursor_visible(); }
    size_t keys_left() const { return driver_.keys_left(); }
    int wait_count() const { return driver_.wait_count(); }
    using Notice = ScriptDriver::Notice;
    const std::vector<Notice>& notices() const { return driver_.notices(); }
    const std::vector<std::string>& fetched() const { return driver_.fetched(); }
    const std::vector<std::string>& opened() const { return driver_.opened(); }

private:
    // The engine's input, with each token read written into the
    // transcript after the echo, as the old console did.
    class TokenTranscript final : public Input {
    public:
        TokenTranscript(Input& inner, std::string& transcript) : inner_(inner), transcript_(transcript) {}
        void wait_key() override { inner_.wait_key(); }
        bool wait_key_for(int ms) override { return inner_.wait_key_for(ms); }
        bool held(int vk) override { return inner_.held(vk); }
        void swallow_held() override { inner_.swallow_held(); }
        std::string read_token() override;
        std::optional<long long> read_int() override { return inner_.read_int(); }
        void sleep_ms(int ms) override { inner_.sleep_ms(ms); }

    private:
        Input& inner_;
        std::string& transcript_;
    };

    ScriptDriver driver_;
    Engine engine_;
    TokenTranscript input_;
};

}  // namespace bgz
