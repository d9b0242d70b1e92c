// The driver of the system the game runs on: the terminal on POSIX, the
// console window on Windows, the page in a browser. Each defines these
// functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/console.h"
#include "io/driver.h"
#include "io/engine.h"

namespace bgz {

// The output encoding: the terminal's own (the locale's, on Windows GBK),
// or one forced.
enum class OutputEncoding { automatic, gbk, utf8 };

// What the console needs to know, as plain values: the driver's part and
// the engine's.
struct ConsoleOptions {
    OutputEncoding encoding = OutputEncoding::automatic;
    int fetch_timeout_s = 10;  // time limit of a download
    // Terminals without key releases: how long a key waits for others
    // pressed with it (0: no wait).
    int chord_window_ms = 20;
    std::string site = default_site;  // the game's website
};

// What every system's driver answers alike of the outside world: files
// replaced whole in the working folder, the wall clock, the notices'
// folders.
class SystemDriver : public Driver {
public:
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    long long clock_s() override;
    std::optional<ResourceText> read_resource(const std::string& name) override;
    std::vector<std::string> resource_folders() override;
};

// Sets the system's console up for the game (all or nothing) and returns
// its driver. On failure it prints why to standard error and returns
// nullptr. The terminal is given back as it was when the driver ends or is
// destroyed, and on every signal that ends the program.
std::unique_ptr<Driver> make_system_driver(const ConsoleOptions& options);

// The engine's part of the options.
EngineOptions engine_options(const ConsoleOptions& options);

// Writes text to standard output in the output encoding, without setting
// the terminal up (for --help).
void write_standard_output(std::string_view utf8, OutputEncoding encoding);

// Where the system keeps a recording of every run by itself, handed the
// recording's bytes as they are made: the page keeps its last runs. Empty
// where a run is recorded only when asked for (--record).
std::function<void(std::string_view bytes)> system_recorder();

}  // namespace bgz
