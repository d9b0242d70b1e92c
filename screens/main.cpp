// The entry point: settings from the command line and the environment,
// the system's console, then the game, which ends only by quitting; or, for
// a recording, the game through a console that records or replays it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "platform/replay/recording_console.h"
#include "platform/replay/recording_file.h"
#include "platform/replay/replay_console.h"
#include "platform/system_console.h"
#include "screens/screens.h"

namespace {

// The recording being written, told of at the very end when it could not
// be written whole: by then the console has given the terminal back.
bgz::RecordingFile* g_record = nullptr;
std::string g_record_path;

void report_recording() {
    if (!g_record || g_record->failure().empty()) return;
    std::fprintf(stderr, "bgz: the recording %s could not be written whole: %s\n", g_record_path.c_str(),
                 g_record->failure().c_str());
    std::fflush(nullptr);
    std::_Exit(1);  // whatever the game ended with: what was asked was not done
}

}  // namespace

int main(int argc, char** argv) {
    bgz::SettingsResult parsed = bgz::parse_settings(argc, argv, [](const char* name) { return std::getenv(name); });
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
    if (!s.record.empty()) {
        if (!record.open(s.record, why)) {
            std::fprintf(stderr, "bgz: cannot write the recording %s: %s\n", s.record.c_str(), why.c_str());
            return 2;
        }
        // Before the console's own handlers, so that this one runs last.
        g_record = &record;
        g_record_path = s.record;
        std::atexit(report_recording);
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
