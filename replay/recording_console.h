// Records a run: a console that passes every call through to the console
// it wraps and writes down what the game was answered (recording.h). The
// bytes go to the sink as they are made, at every call that blocks, so
// that a game ended by a signal leaves all it played but the last moment.
#pragma once

#include <functional>
#include <string_view>

#include "io/console.h"
#include "replay/recording.h"

namespace bgz {

class RecordingConsole : public Console {
public:
    using Sink = std::function<void(std::string_view bytes)>;
    // Writes the recording's header at once.
    RecordingConsole(Console& inner, Sink sink);
    ~RecordingConsole() override;

    // The run is over: writes the end mark. A game that ends inside the
    // console it wraps (Ctrl+C, the terminal gone) ends through exit(),
    // which does this too; one ended by a signal stays cut short.
    void end();

    void write(std::string_view utf8) override { inner_.write(utf8); }
    void set_colour(int attr) override { inner_.set_colour(attr); }
    void clear() override { inner_.clear(); }
    void show_cursor(bool visible) override { inner_.show_cursor(visible); }
    void present() override { inner_.present(); }
    void wait_key() override;
    bool held(int vk) override;
    void swallow_held() override;
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override;
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    void open_url(const std::string& url) override { inner_.open_url(url); }
    std::string site() override { return inner_.site(); }
    std::optional<std::string> read_resource(const std::string& name) override { return inner_.read_resource(name); }
    std::vector<std::string> resource_folders() override { return inner_.resource_folders(); }
    [[noreturn]] void quit(int status) override;

private:
    // Hands the bytes made so far to the sink; with check, they can be
    // verified (a reader plays up to here).
    void flush(bool check);

    Console& inner_;
    Sink sink_;
    RecordingWriter writer_;
    long long slept_ms_ = 0;  // since the last check
};

// How long the game may sleep between two checks: a run ended by a signal
// in the real-time level loses at most this much of its end.
constexpr long long recording_check_sleep_ms = 1000;

}  // namespace bgz
