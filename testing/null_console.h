// A console that does nothing and asks nothing: every key is up, every read
// is empty, time does not pass. For fuzz targets, which should run at the
// speed of the code under test instead of that of a screen model, and for
// tests and benchmarks that stand in for some of its calls.
#pragma once

#include "io/console.h"

namespace bgz {

class NullParts final : public Display, public Input, public World {
public:
    void write(std::string_view) override {}
    void set_colour(int) override {}
    void clear() override {}
    void show_cursor(bool) override {}
    void wait_key() override {}
    bool wait_key_for(int) override { return false; }
    bool held(int) override { return false; }
    void swallow_held() override {}
    std::string read_token() override { return ""; }
    std::optional<long long> read_int() override { return std::nullopt; }
    void sleep_ms(int) override {}
    void notice_box(std::string_view, std::string_view) override {}
    std::optional<std::string> fetch(const std::string&) override { return std::nullopt; }
    SaveResult save_file(const std::string&, std::string_view) override { return SaveResult::failed; }
    long long clock_s() override { return 0; }
    void open_url(const std::string&) override {}
    std::string site() override { return default_site; }
    std::optional<ResourceText> read_resource(const std::string&) override { return std::nullopt; }
    std::vector<std::string> resource_folders() override { return {}; }
};

class NullConsole : public Console {
public:
    NullConsole() : Console(parts_, parts_, parts_) {}

private:
    NullParts parts_;
};

}  // namespace bgz
