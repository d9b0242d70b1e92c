// The child processes of the Windows backend: the command line a child
// reads back, the file its output goes to, failures and the time limit.
#include "platform/url.h"
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../support.h"
#include "platform/process.h"
#include "platform/win32/process_win32.h"
#include "platform/win32/wide.h"

namespace bgz::test {

namespace {

// The stand-in child, built beside this test program.
std::wstring fake_child() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + L"bgz_fake_child.exe";
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

}  // namespace

TEST(Win32Process, ArgumentsReachTheChildUnchanged) {
    TempDir dir;
    const std::vector<std::string> args = {
        "plain", "two words", "", "say \"hi\"", "trailing\\", "back\\\\slashes\\\\",
        "\\\"quoted\\\"", "a\\b\\c", "tab\there", "https://a.b/x?q=1&r=%20", "你好",
    };
    std::vector<std::wstring> wide = {L"echo"};
    for (const std::string& a : args) wide.push_back(win32::widen(a));
    ASSERT_TRUE(win32::run_to_file(fake_child(), wide, "out.txt", 30, 1 << 20));
    EXPECT_EQ(lines(read_file("out.txt")), args);
}

TEST(Win32Process, AFailedRunLeavesTheFileEmpty) {
    TempDir dir;
    struct Case {
        const char* what;
        std::wstring program;
        std::vector<std::wstring> args;
        int timeout_s;
    } cases[] = {
        {"non-zero status", fake_child(), {L"exit", L"22"}, 1},
        {"over the time limit", fake_child(), {L"sleep"}, 1},
        {"no such program", L"C:\\no\\such\\program.exe", {}, 1},
        // Well within its time, ending well, but more than the cap.
        {"more output than the cap", fake_child(), {L"flood"}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("out.txt", "3\n");  // an old answer
        EXPECT_FALSE(win32::run_to_file(c.program, c.args, "out.txt", c.timeout_s, 4096));
        EXPECT_EQ(read_file("out.txt"), "");
    }
}

TEST(Win32Process, OnlyPlainWebAddressesAreFetched) {
    TempDir dir;
    struct Case {
        const char* url;
        bool plain;
    } cases[] = {
        {"https://bgz.example.org/bgz/data.txt", true},
        {"http://127.0.0.1:8080/bgz/data.txt", true},
        {"https://bgz.example.org:8443/bgz/~old_site/data.txt", true},
        {"https://a.b/x?q=1&r=%20", false},
        {"https://a.b/$(id)", false},
        {"ftp://a.b/data.txt", false},
        {"https://", false},
        {"https:///data.txt", false},
        {"https://a.b/x y", false},
        {"https://a.b/\"x", false},
        {"https://a.b/x\" --output C:\\evil", false},
        {"https://a.b/x\tz", false},
        {"https://a.b/\xe4\xbd\xa0", false},
        {"HTTPS://a.b/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(valid_site(c.url), c.plain);
        if (c.plain) continue;
        // Nothing runs, and the old file is emptied all the same.
        write_file("data.txt", "3\n");
        EXPECT_FALSE(run_fetch(c.url, "data.txt", 1));
        EXPECT_EQ(read_file("data.txt"), "");
    }
}

}  // namespace bgz::test
