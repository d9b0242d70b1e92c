#include "core/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bgz::test {

namespace {
SettingsResult parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), "bgz");
    return parse_settings(static_cast<int>(args.size()), args.data(), [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}
}  // namespace

TEST(Settings, Defaults) {
    SettingsResult r = parse({});
    EXPECT_EQ(r.action, SettingsResult::run);
    EXPECT_EQ(r.settings.site, "https://bgz.example.org");
    EXPECT_EQ(r.settings.encoding, OutputEncoding::automatic);
    EXPECT_EQ(r.settings.fetch_timeout_s, 10);
}

TEST(Settings, CommandLineWinsOverTheEnvironment) {
    SettingsResult r = parse({"--site", "http://127.0.0.1:8080/", "--encoding=gbk", "--fetch-timeout", "3"},
                             {{"BGZ_SITE", "https://other.example"}, {"BGZ_ENCODING", "utf-8"},
                              {"BGZ_FETCH_TIMEOUT", "20"}});
    ASSERT_EQ(r.action, SettingsResult::run) << r.message;
    EXPECT_EQ(r.settings.site, "http://127.0.0.1:8080");  // no trailing slash before the path
    EXPECT_EQ(r.settings.encoding, OutputEncoding::gbk);
    EXPECT_EQ(r.settings.fetch_timeout_s, 3);

    r = parse({}, {{"BGZ_SITE", "https://other.example"}, {"BGZ_ENCODING", "UTF-8"}, {"BGZ_FETCH_TIMEOUT", "20"}});
    EXPECT_EQ(r.settings.site, "https://other.example");
    EXPECT_EQ(r.settings.encoding, OutputEncoding::utf8);
    EXPECT_EQ(r.settings.fetch_timeout_s, 20);
}

TEST(Settings, BadValuesAreRefused) {
    const std::vector<std::vector<const char*>> cases = {
        {"--site", "ftp://host"},          {"--site", "file:///etc/passwd"}, {"--site", "https://a b"},
        {"--site", "http://host\";rm -rf"}, {"--site", "https://"},          {"--site", "-o/tmp/x"},
        {"--site", "https://a.b/$(id)"},   {"--site", "https://a.b;id"},    {"--site", "https://a.b&id"},
        {"--site", "https://a.b/x?q=1"},   {"--site", "https://a.b/*"},     {"--site", "https://a.b/%20"},
        {"--encoding", "latin1"},          {"--fetch-timeout", "0"},         {"--fetch-timeout", "ten"},
        {"--fetch-timeout"},               {"--frobnicate"},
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

TEST(Settings, HelpAndVersion) {
    SettingsResult help = parse({"--help"});
    EXPECT_EQ(help.action, SettingsResult::help);
    for (const char* word : {"--site", "BGZ_SITE", "--encoding", "BGZ_ENCODING", "--fetch-timeout",
                             "BGZ_FETCH_TIMEOUT", "--version"})
        EXPECT_NE(help.message.find(word), std::string::npos) << word;
    SettingsResult version = parse({"--version"});
    EXPECT_EQ(version.action, SettingsResult::version);
    EXPECT_EQ(version.message, "bgz v1.1-pre2\n");
}

}  // namespace bgz::test
