// A console that does nothing and asks nothing: every key is up, every read
// is empty, time does not pass. For fuzz targets, which should run at the
// speed of the code under test instead of that of a screen model, and for
// tests that put a console of their own over it.
#pragma once

#include "io/console.h"
#include "testing/script_console.h"

namespace bgz {

class NullConsole : public Console {
public:
    void write(std::string_view) override {}
    void set_colour(int) override {}
    void clear() override {}
    void show_cursor(bool) override {}
    void present() override {}
    void wait_key() override {}
    bool wait_key_for(int) override { return false; }
    bool held(int) override { return false; }
    std::string read_token() override { return ""; }
    std::optional<long long> read_int() override { return std::nullopt; }
    void sleep_ms(int) override {}
    void notice_box(std::string_view, std::string_view) override {}
    std::optional<std::string> fetch(const std::string&) override { return std::nullopt; }
    SaveResult save_file(const std::string&, std::string_view) override { return SaveResult::failed; }
    long long clock_s() override { return 0; }
    void open_url(const std::string&) override {}
    std::string site() override { return default_site; }
    std::optional<std::string> read_resource(const std::string&) override { return std::nullopt; }
    std::vector<std::string> resource_folders() override { return {}; }
    // As the scripted console: the game's stop as an exception.
    [[noreturn]] void quit(int status) override { throw ScriptQuit{status}; }
};

}  // namespace bgz
