// The settings from outside the game: the website's address, the output
// encoding, the download's time limit, the chord window of terminals
// without key releases, and a recording to make or play. Each comes from
// the command line or, failing that (all but the recordings), the
// environment.
#pragma once

#include <functional>
#include <string>

#include "drivers/system_console.h"
#include "game/core/version.h"
#include "lang/lang.h"

namespace bgz {

struct Settings {
    std::string site = default_site;  // --site URL, BGZ_SITE
    OutputEncoding encoding = OutputEncoding::automatic;  // --encoding, BGZ_ENCODING
    int fetch_timeout_s = 10;  // --fetch-timeout, BGZ_FETCH_TIMEOUT
    int chord_window_ms = 20;  // --chord-window, BGZ_CHORD_WINDOW
    std::string record;  // --record FILE: the recording of this run
    std::string replay;  // --replay FILE: the run to show instead of playing
    // --lang zh|en, BGZ_LANG, else the locale's messages language
    Language language = Language::zh;
};

// The part of the settings the system's console takes.
ConsoleOptions console_options(const Settings& s);

struct SettingsResult {
    enum Action { run, help, version, error } action = run;
    Settings settings;  // for help: the encoding to write it in
    std::string message;  // the error, the help text or the version line
};

// Reads argv (argv[0] is the program) and the environment. A setting given
// on the command line ignores its environment variable, even a bad one;
// --help and --version anywhere on the command line win over everything
// else. The help and the messages are in the language chosen. getenv
// answers nullptr for an unset variable.
SettingsResult parse_settings(int argc, const char* const* argv, const std::function<const char*(const char*)>& getenv);

}  // namespace bgz
