// Records a run: it wraps the input and the world the game is given and
// writes down what the game was answered (recording.h); the screen is not
// its business. The bytes go to the sink as they are made, at every call
// that blocks, so that a game ended by a signal leaves all it played but
// the last moment.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "replay/recording.h"

namespace bgz {

class Recorder final : public Input, public World {
public:
    using Sink = std::function<void(std::string_view bytes)>;
    // Writes the recording's header at once.
    Recorder(Input& input, World& world, Sink sink);
    ~Recorder() override;

    // The run is over: writes the end mark. A game that ends as it meant
    // to, or by Ctrl+C or the end of its input, ends it so (main does it);
    // one ended by a signal stays cut short.
    void end();

    // ---- Input
    void wait_key() override;
    bool wait_key_for(int ms) override { return input_.wait_key_for(ms); }
    bool held(int vk) override;
    void swallow_held() override;
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override;

    // ---- World
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    void open_url(const std::string& url) override { world_.open_url(url); }
    // The game's own settings and files: not answers the run depends on.
    std::string site() override { return world_.site(); }
    std::optional<ResourceText> read_resource(const std::string& name) override { return world_.read_resource(name); }
    std::vector<std::string> resource_folders() override { return world_.resource_folders(); }

private:
    // Hands the bytes made so far to the sink; with check, they can be
    // verified (a reader plays up to here).
    void flush(bool check);

    Input& input_;
    World& world_;
    Sink sink_;
    RecordingWriter writer_;
    long long slept_ms_ = 0;  // since the last check
};

// How long the game may sleep between two checks: a run ended by a signal
// in the real-time level loses at most this much of its end.
constexpr long long recording_check_sleep_ms = 1000;

}  // namespace bgz
