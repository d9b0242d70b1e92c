// The settings from outside the game: the website's address, the output
// encoding and the download's time limit. Each comes from the command line
// or, failing that, the environment.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bgz {

enum class OutputEncoding { automatic, gbk, utf8 };

struct Settings {
    std::string site = "https://bgz.example.org";  // --site URL, BGZ_SITE
    OutputEncoding encoding = OutputEncoding::automatic;  // --encoding, BGZ_ENCODING
    int fetch_timeout_s = 10;  // --fetch-timeout, BGZ_FETCH_TIMEOUT
};

// The settings of this run (defaults until main has parsed them).
Settings& settings();

struct SettingsResult {
    enum Action { run, help, version, error } action = run;
    Settings settings;
    std::string message;  // the error, or the help text
};

// Reads argv (argv[0] is the program) and the environment, the command line
// winning. getenv answers nullptr for an unset variable.
SettingsResult parse_settings(int argc, const char* const* argv,
                              const std::function<const char*(const char*)>& getenv);

// A plain http or https address: a host, an optional port and path, made
// of letters, digits and - . _ ~ : / alone, so that nothing in it means
// anything to a shell or a command line (no blanks, quotes or shell
// characters such as $ ( ) ; & |).
bool valid_site(std::string_view url);

// The game's version, as the login screen and --version show it.
constexpr const char* game_version = "v1.1-pre2";

}  // namespace bgz
