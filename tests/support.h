// Shared test fixtures: a fresh player state, a scripted console and a
// temporary working directory for every test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "game/core/toolkit.h"
#include "game/state/player.h"
#include "testing/script_console.h"

namespace bgz::test {

// Runs the test inside its own empty working directory.
class TempDir {
public:
    TempDir() {
        old_ = std::filesystem::current_path();
        std::random_device rd;
        dir_ =
            std::filesystem::temp_directory_path() / ("bgz-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~TempDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path old_, dir_;
};

inline std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    if (!f) return "<missing>";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const std::string& name, const std::string& content) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f << content;
}

inline bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

// The fixture most tests use: state reset, a console, a working directory.
class GameTest : public ::testing::Test {
protected:
    GameTest() { reset_state(); }
    ~GameTest() override { reset_state(); }

    // Runs f until the script runs out of keys (the menus never return).
    template <class F>
    void run_until_keys_end(F f) {
        try {
            f();
            FAIL() << "returned instead of waiting for more keys";
        } catch (const ScriptEnd& e) {
            EXPECT_EQ(e.what, "keys");
        }
    }

    TempDir dir;
    ScriptConsole con;
};

}  // namespace bgz::test
