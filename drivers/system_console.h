// The console of the system the game runs on: the terminal on POSIX, the
// console window on Windows. Each backend defines these functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "io/console.h"

namespace bgz {

// The output encoding: the terminal's own (the locale's, on Windows GBK),
// or one forced.
enum class OutputEncoding { automatic, gbk, utf8 };

// What a backend needs to know, as plain values.
struct ConsoleOptions {
    OutputEncoding encoding = OutputEncoding::automatic;
    int fetch_timeout_s = 10;  // time limit of a download
    // Terminals without key releases: how long a key waits for others
    // pressed with it (0: no wait).
    int chord_window_ms = 20;
    std::string site = default_site;  // the game's website
};

// What every system's console answers alike of the outside world: files
// replaced whole in the working folder, the wall clock, the website chosen,
// the notices' folders.
class SystemWorld : public Console {
public:
    explicit SystemWorld(std::string site) : site_(std::move(site)) {}
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    std::string site() override { return site_; }
    std::optional<std::string> read_resource(const std::string& name) override;
    std::vector<std::string> resource_folders() override;

private:
    std::string site_;
};

// Sets the terminal up for the game (all or nothing) and returns it. On
// failure it prints why to standard error and returns nullptr. The terminal
// is given back as it was when the console is destroyed, on quit(), and on
// every signal that ends the program.
std::unique_ptr<Console> make_system_console(const ConsoleOptions& options);

// Writes text to standard output in the output encoding, without setting
// the terminal up (for --help).
void write_standard_output(std::string_view utf8, OutputEncoding encoding);

// Where the system keeps a recording of every run by itself, handed the
// recording's bytes as they are made: the page keeps its last runs. Empty
// where a run is recorded only when asked for (--record).
std::function<void(std::string_view bytes)> system_recorder();

}  // namespace bgz
