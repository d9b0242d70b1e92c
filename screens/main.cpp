// The entry point: settings from the command line and the environment,
// the system's console, then the game, which ends only by quitting.
#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "platform/system_console.h"
#include "screens/screens.h"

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
    std::unique_ptr<bgz::Console> console = bgz::make_system_console(bgz::console_options(bgz::settings()));
    if (!console) return 1;
    bgz::game(*console);
    console->quit(0);
}
