// The entry point: settings from the command line and the environment,
// the system's console, then the game, which ends only by quitting; or, for
// a recording, the game through a console that records or replays it.
#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "platform/replay/recording_console.h"
#include "platform/replay/recording_file.h"
#include "platform/replay/replay_console.h"
#include "platform/system_console.h"
#include "screens/screens.h"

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
    bgz::settings() = parsed.settings;
    const bgz::Settings& s = bgz::settings();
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
    bgz::RecordingConsole::Sink sink = bgz::system_recorder();
    if (!s.record.empty()) sink = [&](std::string_view bytes) { record.write(bytes); };
    std::unique_ptr<bgz::Console> console = bgz::make_system_console(bgz::console_options(s));
    if (!console) return 1;
    if (!s.replay.empty()) {
        bgz::ReplayConsole con(*console, replay);
        bgz::game(con);
        con.quit(0);
    }
    if (sink) {
        bgz::RecordingConsole con(*console, sink);
        bgz::game(con);
        con.quit(0);
    }
    bgz::game(*console);
    console->quit(0);
}
