// The child processes of the Windows backend: the command line a child
// reads back, the file its output goes to, failures and the time limit.
#include <gtest/gtest.h>
#include "io/url.h"

#include <windows.h>

#include <string>
#include <vector>

#include "../support.h"
#include "drivers/process.h"
#include "drivers/win32/process_win32.h"
#include "text/win32/wide.h"

namespace bgz::test {

namespace {

// The stand-in child, built beside this test program.
std::wstring fake_child() {
    // GetModuleFileNameW returns the length without the terminator, so dir holds the exact path.
    // The + 1 keeps the separator; with no separator npos + 1 wraps to 0 and the bare file name
    // remains.
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + L"bgz_fake_child.exe";
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Only text ended by a newline counts: "a\n\nb" gives "a" and "". An empty argument therefore
    // still shows up as an entry of its own, while an unfinished last line is dropped.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

}  // namespace

TEST(Win32Process, ArgumentsReachTheChildUnchanged) {
    TempDir dir;
    const std::vector<std::string> args = {
        "plain",
        "two words",
        "",
        "say \"hi\"",
        "trailing\\",
        "back\\\\slashes\\\\",
        "\\\"quoted\\\"",
        "a\\b\\c",
        "tab\there",
        "https://a.b/x?q=1&r=%20",
        "你好",
    };
    // The child takes its first argument as the mode and writes back those after it, so "echo"
    // must come first and is not expected in the output.
    std::vector<std::wstring> wide = {L"echo"};
    for (const std::string& a : args) wide.push_back(win32::widen(a));
    auto out = win32::run_to_memory(fake_child(), wide, 30, 1 << 20);
    ASSERT_TRUE(out);
    EXPECT_EQ(lines(*out), args);
}

TEST(Win32Process, AFailedRunBringsNothing) {
    // In the first two cases the child writes "partial" before it fails, so output already
    // received must not be returned either. The sleeper would last 60 seconds against a limit of
    // one.
    struct Case {
        const char* what;
        std::wstring program;
        std::vector<std::wstring> args;
        int timeout_s;
    } cases[] = {
        {"non-zero status", fake_child(), {L"exit", L"22"}, 1},
        {"over the time limit", fake_child(), {L"sleep"}, 1},
        {"no such program", L"C:\\no\\such\\program.exe", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(win32::run_to_memory(c.program, c.args, c.timeout_s, 4096));
    }
}

TEST(Win32Process, OutputBeyondTheCapIsNeverReadAndTheFirstBytesCount) {
    // One line is 1023 + 1 = 1024 bytes, so the cap of 4096 holds exactly four of the 1024 lines
    // the child writes. Reaching the cap still counts as success, unlike the failures above.
    std::string line = std::string(1023, 'x') + "\n";
    EXPECT_EQ(win32::run_to_memory(fake_child(), {L"flood"}, 60, 4096), line + line + line + line);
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
    // Plain addresses are checked by valid_site alone, so the test needs no network. The refused
    // ones also go to run_fetch, which must return nothing for them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(valid_site(c.url), c.plain);
        if (c.plain) continue;
        // Nothing runs.
        EXPECT_FALSE(run_fetch(c.url, 1));
    }
}

}  // namespace bgz::test
