// The binary's command line: --help in the output encoding, and the
// environment never failing --help, --version or a setting the command
// line gives.
#include <gtest/gtest.h>

#include "tests/posix/pty_harness.h"
#include "text/encoding.h"

namespace bgz::pty {
namespace {

const std::string help_first_line = "用法: bgz [选项]\n";

Ran bgz(std::vector<std::string> args, std::vector<std::string> env) {
    args.insert(args.begin(), BGZ_BINARY);
    env.push_back("PATH=/usr/bin:/bin");
    return run_program(args, env);
}

TEST(CommandLine, HelpIsWrittenInTheOutputEncoding) {
    struct Case {
        const char* label;
        std::vector<std::string> args, env;
        bool gbk;
    } cases[] = {
        {"UTF-8 locale", {"--help"}, {"LANG=C.UTF-8"}, false},
        // A GBK locale, installed or not: its name says GBK.
        {"GBK locale", {"--help"}, {"LC_ALL=zh_CN.GBK"}, true},
        {"GBK asked for", {"--encoding", "gbk", "--help"}, {"LANG=C.UTF-8"}, true},
        {"GBK from the environment", {"--help"}, {"LANG=C.UTF-8", "BGZ_ENCODING=gbk"}, true},
        {"UTF-8 asked for in a GBK locale", {"--help", "--encoding=utf-8"}, {"LC_ALL=zh_CN.GBK"}, false},
        {"a bad encoding leaves the locale's", {"--help"}, {"LC_ALL=zh_CN.GBK", "BGZ_ENCODING=latin1"}, true},
    };
    for (const Case& c : cases) {
        Ran r = bgz(c.args, c.env);
        EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
        const std::string first = c.gbk ? utf8_to_gbk(help_first_line) : help_first_line;
        EXPECT_EQ(r.out.substr(0, first.size()), first) << c.label;
        EXPECT_NE(r.out.find("--fetch-timeout"), std::string::npos) << c.label;
        EXPECT_EQ(r.err, "") << c.label;
    }
}

TEST(CommandLine, TheEnvironmentFailsOnlyWhatItDecides) {
    struct Case {
        const char* label;
        std::vector<std::string> args, env;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // a part of standard error
    } cases[] = {
        {"version with a bad environment",
         {"--version"},
         {"BGZ_ENCODING=latin1", "BGZ_SITE=ftp://x"},
         0,
         "bgz " BGZ_VERSION "\n",
         ""},
        {"a bad environment alone",
         {},
         {"BGZ_ENCODING=latin1"},
         2,
         "",
         "bgz: the encoding must be gbk or utf-8: latin1 (from BGZ_ENCODING)"},
        {"a bad option", {"--frobnicate"}, {}, 2, "", "unknown option --frobnicate"},
        // The command line wins: the game goes on to need a terminal.
        {"the command line over a bad environment",
         {"--encoding", "gbk"},
         {"BGZ_ENCODING=latin1"},
         1,
         "",
         "standard input is not a terminal"},
    };
    for (const Case& c : cases) {
        Ran r = bgz(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.label << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.label << ": " << r.err;
    }
}

}  // namespace
}  // namespace bgz::pty
