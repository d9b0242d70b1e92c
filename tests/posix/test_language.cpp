// The real game in a pseudo-terminal, in the language the locale or
// --lang asks for: the login and the main menu in English or in Chinese.
#include <gtest/gtest.h>

#include "tests/posix/pty_harness.h"

namespace bgz::pty {
namespace {

// Whether the bytes hold a UTF-8 glyph of the CJK blocks (U+2E80 to U+9FFF).
bool has_cjk(const std::string& bytes) {
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        if ((a >= 0xE3 && a <= 0xE9) || (a == 0xE2 && b >= 0xBA)) return true;
    }
    return false;
}

}  // namespace

TEST(Language, TheLocaleOrLangChoosesTheGamesLanguage) {
    struct Case {
        const char* label;
        std::vector<std::string> args, env;
        bool english;
    } cases[] = {
        {"an English locale", {}, {"LANG=en_US.UTF-8"}, true},
        {"--lang en under C.UTF-8", {"--lang", "en"}, {"LANG=C.UTF-8"}, true},
        {"--lang zh under an English locale", {"--lang", "zh"}, {"LANG=en_US.UTF-8"}, false},
        {"LANGUAGE over a Chinese LANG", {}, {"LANGUAGE=en_GB", "LANG=zh_CN.UTF-8"}, true},
    };
    for (const Case& k : cases) {
        Options o;
        o.args = k.args;
        o.env = k.env;
        Game g(o);
        ASSERT_TRUE(g.started()) << k.label;
        std::string why;
        const std::string code = try_log_in(g, &why, k.english ? english_login : chinese_login);
        EXPECT_EQ(code.size(), 5u) << k.label << ": " << why;
        if (k.english) {
            // The logo, the login and the menu, all in English.
            const std::string& out = g.output();
            EXPECT_NE(out.find("Boing"), std::string::npos) << k.label;
            EXPECT_NE(out.find("Offline login"), std::string::npos) << k.label;
            EXPECT_NE(out.find("Press S for Dujiu's Honest Shop!"), std::string::npos) << k.label;
            EXPECT_FALSE(has_cjk(out)) << k.label << ": " << out;
        } else {
            EXPECT_NE(g.output().find("离线登录"), std::string::npos) << k.label;
        }
        g.send("\x03");
        EXPECT_TRUE(g.wait_exit().has_value()) << k.label;
    }
}

TEST(Language, HelpInEnglishUnderAnEnglishLocale) {
    Ran r = run_program({BGZ_BINARY, "--help"}, {"LANG=en_US.UTF-8", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Usage: bgz [options]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--lang LANG"), std::string::npos);
    EXPECT_FALSE(has_cjk(r.out));
    r = run_program({BGZ_BINARY, "--lang", "xx"}, {"LANG=en_US.UTF-8", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bgz: the language must be zh or en: xx\n");
}

}  // namespace bgz::pty
