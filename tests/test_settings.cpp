/*
 * Checks how command line arguments and environment variables turn into settings, an action and a
 * message. The tests go through one helper that hands the parser a map in place of the real
 * environment, so the machine's own variables cannot change a result. Tables cover which source
 * wins and which values are refused; the other tests look at the texts shown to the user and at
 * what the console is given.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bgz::test {

namespace {
// The arguments come by value so that the program name can be put in front without touching the
// caller's row. A name absent from the map gives nullptr, as getenv does for an unset variable.
// The pointers handed out lead into this call's own copy of the map and are good only until it
// returns.
SettingsResult parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), "bgz");
    return parse_settings(static_cast<int>(args.size()), args.data(), [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}
}  // namespace

// Where each setting comes from: the command line before the environment,
// even when the environment's value is bad; --help and --version whatever
// else is given.
TEST(Settings, PrecedenceTable) {
    using Env = std::map<std::string, std::string>;
    using A = SettingsResult::Action;
    struct Case {
        const char* label;
        std::vector<const char*> args;
        Env env;
        A action;
        OutputEncoding encoding;
        const char* site;
        int timeout;
        const char* message;  // a part of it, for errors
    } cases[] = {
        {"defaults", {}, {}, A::run, OutputEncoding::automatic, "https://bgz.example.org", 10, ""},
        {"environment",
         {},
         {{"BGZ_SITE", "https://other.example"}, {"BGZ_ENCODING", "UTF-8"}, {"BGZ_FETCH_TIMEOUT", "20"}},
         A::run,
         OutputEncoding::utf8,
         "https://other.example",
         20,
         ""},
        {"command line over environment",
         {"--site", "http://127.0.0.1:8080/", "--encoding=gbk", "--fetch-timeout", "3"},
         {{"BGZ_SITE", "https://other.example"}, {"BGZ_ENCODING", "utf-8"}, {"BGZ_FETCH_TIMEOUT", "20"}},
         A::run,
         OutputEncoding::gbk,
         "http://127.0.0.1:8080",
         3,
         ""},
        {"command line over a bad environment",
         {"--encoding", "gbk", "--site=http://a.example", "--fetch-timeout=5"},
         {{"BGZ_ENCODING", "latin1"}, {"BGZ_SITE", "gopher://x"}, {"BGZ_FETCH_TIMEOUT", "never"}},
         A::run,
         OutputEncoding::gbk,
         "http://a.example",
         5,
         ""},
        {"the later of two on the command line",
         {"--encoding", "gbk", "--encoding", "utf-8"},
         {},
         A::run,
         OutputEncoding::utf8,
         "https://bgz.example.org",
         10,
         ""},
        {"one setting from each",
         {"--fetch-timeout", "7"},
         {{"BGZ_ENCODING", "gbk"}},
         A::run,
         OutputEncoding::gbk,
         "https://bgz.example.org",
         7,
         ""},
        {"a bad environment value nothing overrides",
         {"--encoding", "gbk"},
         {{"BGZ_SITE", "gopher://x"}},
         A::error,
         OutputEncoding::gbk,
         "https://bgz.example.org",
         10,
         "(from BGZ_SITE)"},
        {"a bad command line value",
         {"--encoding", "latin1"},
         {{"BGZ_ENCODING", "gbk"}},
         A::error,
         OutputEncoding::gbk,
         "https://bgz.example.org",
         10,
         "latin1"},
        {"help despite a bad environment",
         {"--help"},
         {{"BGZ_ENCODING", "latin1"}, {"BGZ_FETCH_TIMEOUT", "0"}},
         A::help,
         OutputEncoding::automatic,
         "https://bgz.example.org",
         10,
         ""},
        {"help in the encoding asked for",
         {"--encoding", "gbk", "--help"},
         {{"BGZ_ENCODING", "utf-8"}},
         A::help,
         OutputEncoding::gbk,
         "https://bgz.example.org",
         10,
         ""},
        {"help in the environment's encoding",
         {"-h"},
         {{"BGZ_ENCODING", "gbk"}},
         A::help,
         OutputEncoding::gbk,
         "https://bgz.example.org",
         10,
         ""},
        {"help despite a bad option",
         {"--frobnicate", "--help"},
         {},
         A::help,
         OutputEncoding::automatic,
         "https://bgz.example.org",
         10,
         ""},
        {"version despite a bad environment",
         {"--version"},
         {{"BGZ_SITE", "gopher://x"}},
         A::version,
         OutputEncoding::automatic,
         "https://bgz.example.org",
         10,
         "bgz v1.1-pre2\n"},
        {"version despite a missing value",
         {"--version", "--site"},
         {},
         A::version,
         OutputEncoding::automatic,
         "https://bgz.example.org",
         10,
         "bgz v1.1-pre2\n"},
    };
    for (const Case& c : cases) {
        SettingsResult r = parse(c.args, c.env);
        EXPECT_EQ(r.action, c.action) << c.label << ": " << r.message;
        // An empty text is found at position 0 of any string, so rows with "" put no condition on
        // the message.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.label << ": " << r.message;
        if (c.action == A::error) continue;
        EXPECT_EQ(r.settings.encoding, c.encoding) << c.label;
        EXPECT_EQ(r.settings.site, c.site) << c.label;
        EXPECT_EQ(r.settings.fetch_timeout_s, c.timeout) << c.label;
    }
}

TEST(Settings, TheConsoleTakesTheEncodingTheTimeLimitAndTheChordWindow) {
    SettingsResult r = parse({"--encoding", "utf-8", "--fetch-timeout", "4"});
    ConsoleOptions o = console_options(r.settings);
    EXPECT_EQ(o.encoding, OutputEncoding::utf8);
    EXPECT_EQ(o.fetch_timeout_s, 4);
    // Zero is a real value and must beat the environment's 100, so 0 cannot stand for "not given".
    // With -1 and 101 refused in the next test, the accepted range ends at 0 and 100.
    EXPECT_EQ(console_options(parse({"--chord-window", "0"}, {{"BGZ_CHORD_WINDOW", "100"}}).settings).chord_window_ms,
              0);
    EXPECT_EQ(console_options(parse({}, {{"BGZ_CHORD_WINDOW", "100"}}).settings).chord_window_ms, 100);
}

// The site rows cover wrong schemes, a missing host, and characters such as a space, quote,
// semicolon, dollar or percent sign, refused even behind a good scheme. A row of one element is an
// option without its value or an unknown option.
TEST(Settings, BadValuesAreRefused) {
    const std::vector<std::vector<const char*>> cases = {
        {"--site", "ftp://host"},
        {"--site", "file:///etc/passwd"},
        {"--site", "https://a b"},
        {"--site", "http://host\";rm -rf"},
        {"--site", "https://"},
        {"--site", "-o/tmp/x"},
        {"--site", "https://a.b/$(id)"},
        {"--site", "https://a.b;id"},
        {"--site", "https://a.b&id"},
        {"--site", "https://a.b/x?q=1"},
        {"--site", "https://a.b/*"},
        {"--site", "https://a.b/%20"},
        {"--encoding", "latin1"},
        {"--fetch-timeout", "0"},
        {"--fetch-timeout", "ten"},
        {"--fetch-timeout"},
        {"--frobnicate"},
        {"--chord-window", "101"},
        {"--chord-window", "-1"},
    };
    for (const auto& args : cases) {
        SettingsResult r = parse(args);
        EXPECT_EQ(r.action, SettingsResult::error) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.message.empty());
    }
    SettingsResult r = parse({}, {{"BGZ_SITE", "gopher://x"}});
    EXPECT_EQ(r.action, SettingsResult::error);
    EXPECT_NE(r.message.find("BGZ_SITE"), std::string::npos);
}

// The literal is broken after \x9B because a C++ hex escape takes in all the hex digits that
// follow: joined up, the 2 of "2J" would become part of it.
TEST(Settings, ABadValueIsShownWithoutTheControlsItCarries) {
    // ESC, BEL, C1 CSI and OSC, a malformed byte: each as \xNN; text stays.
    const char* evil =
        "https://x\x1b]0;pwned\x07\xC2\x9B"
        "2J\xC2\x9D\xFF/路径";
    // A doubled backslash is one printed backslash, so the ESC byte becomes the four characters
    // \x1b. The bytes of 路径 are above 0x7F like those of the C1 controls, yet they stay: escaping
    // has to go by decoded character, not by byte value.
    const std::string shown = "https://x\\x1b]0;pwned\\x07\\xc2\\x9b2J\\xc2\\x9d\\xff/路径";
    SettingsResult env = parse({}, {{"BGZ_SITE", evil}});
    EXPECT_EQ(env.message,
              "bgz: the website address must be an http:// or https:// URL: " + shown + " (from BGZ_SITE)");
    for (const char* option : {"--site", "--encoding", "--fetch-timeout", "--chord-window"}) {
        SettingsResult r = parse({option, evil});
        EXPECT_NE(r.message.find(shown), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\x1b'), std::string::npos) << r.message;
    }
    // A word without leading dashes is refused as an unknown option too, and is escaped in the
    // same way.
    EXPECT_EQ(parse({evil}).message, "bgz: unknown option " + shown + " (see bgz --help)");
}

TEST(Settings, HelpAndVersion) {
    SettingsResult help = parse({"--help"});
    EXPECT_EQ(help.action, SettingsResult::help);
    // Only the presence of these names is checked, so the help's wording is free. A new option is
    // not covered until it is added to this list.
    for (const char* word : {"--site", "BGZ_SITE", "--encoding", "BGZ_ENCODING", "--fetch-timeout", "BGZ_FETCH_TIMEOUT",
                             "--chord-window", "BGZ_CHORD_WINDOW", "--version"})
        EXPECT_NE(help.message.find(word), std::string::npos) << word;
    SettingsResult version = parse({"--version"});
    EXPECT_EQ(version.action, SettingsResult::version);
    // Compared whole, line break included. The version rows of the precedence table hold the same
    // text and have to change with it.
    EXPECT_EQ(version.message, "bgz v1.1-pre2\n");
}

}  // namespace bgz::test
