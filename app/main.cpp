// The entry point: settings from the command line and the environment,
// the system's driver and the engine over it, then the game, which ends
// only by quitting (Quit unwinds to here); or, for a recording, the game
// with its input and world recorded or replayed.
#include <cstdio>
#include <cstdlib>

#include <memory>
#include <string>
#include "app/settings.h"

#include "app/recording_file.h"
#include "drivers/system_console.h"
#include "game/screens/screens.h"
#include "io/console.h"
#include "io/engine.h"
#include "replay/recorder.h"
#include "replay/replayer.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

extern "C" {

// Why the page cannot play these bytes as a recording (the reader's one
// line), or "" when it can.
EMSCRIPTEN_KEEPALIVE const char* bgz_recording_error(const char* bytes, int length) {
    static std::string error;
    bgz::ReadRecording r = bgz::read_recording(std::string(bytes, static_cast<size_t>(length)));
    error = r.status == bgz::ReadRecording::bad ? r.error : std::string();
    return error.c_str();
}

}  // extern "C"
#endif

int main(int argc, char** argv) {
    bgz::SettingsResult parsed = bgz::parse_settings(argc, argv, [](const char* name) { return std::getenv(name); });
    bgz::set_language(parsed.settings.language);
    switch (parsed.action) {
    case bgz::SettingsResult::help:
    case bgz::SettingsResult::version:
        bgz::write_standard_output(parsed.message, parsed.settings.encoding);
        return 0;
    case bgz::SettingsResult::error:
        std::fprintf(stderr, "%s\n", parsed.message.c_str());
        return 2;
    case bgz::SettingsResult::run:
        break;
    }
    const bgz::Settings& s = parsed.settings;
    bgz::ReadRecording replay;
    if (!s.replay.empty()) {
        replay = bgz::read_recording_file(s.replay);
        if (replay.status == bgz::ReadRecording::bad) {
            std::fprintf(stderr, "bgz: %s: %s\n", s.replay.c_str(), replay.error.c_str());
            return 2;
        }
    }
    bgz::RecordingFile record;
    std::string why;
    if (!s.record.empty() && !record.open(s.record, why)) {
        std::string line = bgz::trf("bgz: cannot write the recording %s", s.record);
        std::fprintf(stderr, "%s: %s\n", line.c_str(), why.c_str());
        return 2;
    }
    // A run asked to be recorded goes to its file; the page records every
    // run by itself.
    bgz::Recorder::Sink sink = bgz::system_recorder();
    if (!s.record.empty()) sink = [&](std::string_view bytes) { record.write(bytes); };

    const bgz::ConsoleOptions options = bgz::console_options(s);
    std::unique_ptr<bgz::Driver> driver = bgz::make_system_driver(options);
    if (!driver) return 1;
    bgz::Engine engine(*driver, bgz::engine_options(options));
    bgz::Console viewer(engine, engine, engine);
    auto play = [](bgz::Console& con) {
        try {
            bgz::game(con);
            return 0;
        } catch (const bgz::Quit& q) {
            return q.status;
        }
    };
    int status;
    if (!s.replay.empty()) {
        status = bgz::show_replay(viewer, replay, bgz::game);
    } else if (sink) {
        bgz::Recorder recorder(engine, engine, sink);
        bgz::Console con(engine, recorder, recorder);
        status = play(con);
        recorder.end();
    } else {
        status = play(viewer);
    }
    engine.end(status);
    // Told once the terminal is given back: what was asked was not done,
    // whatever the game ended with.
    if (!record.failure().empty()) {
        std::string line = bgz::trf("bgz: the recording %s could not be written whole", s.record);
        std::fprintf(stderr, "%s: %s\n", line.c_str(), record.failure().c_str());
        return 1;
    }
    return status;
}
