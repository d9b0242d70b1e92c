// Choosing the language (--lang, BGZ_LANG, the locale) and the lookup's
// plural and format rules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lang/lang.h"

namespace bgz::test {

namespace {

using Env = std::map<std::string, std::string>;

// The argument list is taken by value, so putting the program name in front, where main's argv has
// it, leaves the caller's vector alone. Variables are looked up in the map and not in the process
// environment, so the machine's own locale can't sway a result. An absent name gives nullptr,
// while one set to "" gives a pointer to an empty string, and the cases below need both. The array
// has no null after its last entry, so the count alone bounds it.
SettingsResult parse(std::vector<const char*> args, const Env& env = {}) {
    args.insert(args.begin(), "bgz");
    return parse_settings(static_cast<int>(args.size()), args.data(), [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// Sets a language for one test and goes back to Chinese after it.
struct InLanguage {
    explicit InLanguage(Language l) { set_language(l); }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early. It doesn't
    // bring back whatever language was set before, so nested guards would end in Chinese too.
    ~InLanguage() { set_language(Language::zh); }
};

}  // namespace

TEST(Language, FromTheCommandLineTheEnvironmentAndTheLocale) {
    // Chinese is also the default, so a row expecting zh proves precedence only if the losing
    // source asks for English. With LANGUAGE "zh_CN:en" and LANG "en_US.UTF-8", for instance, en
    // would mean that the first entry had been passed over.
    struct Case {
        const char* label;
        std::vector<const char*> args;
        Env env;
        Language expected;
    } cases[] = {
        {"nothing set", {}, {}, Language::zh},
        {"C locale", {}, {{"LANG", "C.UTF-8"}}, Language::zh},
        {"POSIX", {}, {{"LC_ALL", "POSIX"}}, Language::zh},
        {"Chinese locale", {}, {{"LANG", "zh_CN.GBK"}}, Language::zh},
        {"an unknown locale", {}, {{"LANG", "fr_FR.UTF-8"}}, Language::zh},
        {"English locale", {}, {{"LANG", "en_US.UTF-8"}}, Language::en},
        {"plain en", {}, {{"LANG", "en"}}, Language::en},
        {"LC_MESSAGES over LANG", {}, {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, Language::en},
        {"LC_ALL over LC_MESSAGES", {}, {{"LC_ALL", "zh_TW.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, Language::zh},
        {"LANGUAGE over LC_ALL", {}, {{"LANGUAGE", "en_US:zh_CN"}, {"LC_ALL", "zh_CN.UTF-8"}}, Language::en},
        {"LANGUAGE's first entry", {}, {{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, Language::zh},
        {"an empty variable is unset", {}, {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, Language::en},
        {"LANGUAGE alone", {}, {{"LANGUAGE", "en_US"}}, Language::en},
        // gettext leaves LANGUAGE out under the C locale; so do the tests'
        // terminals, whatever the machine's desktop sets.
        {"LANGUAGE under LC_ALL=C.UTF-8", {}, {{"LANGUAGE", "en_US:en"}, {"LC_ALL", "C.UTF-8"}}, Language::zh},
        {"LANGUAGE under LANG=C", {}, {{"LANGUAGE", "en"}, {"LANG", "C"}}, Language::zh},
        {"BGZ_LANG over the locale", {}, {{"BGZ_LANG", "en"}, {"LANG", "zh_CN.UTF-8"}}, Language::en},
        {"BGZ_LANG zh under English", {}, {{"BGZ_LANG", "zh"}, {"LC_ALL", "en_US.UTF-8"}}, Language::zh},
        {"--lang over BGZ_LANG", {"--lang", "zh"}, {{"BGZ_LANG", "en"}}, Language::zh},
        {"--lang=en under C", {"--lang=en"}, {{"LANG", "C.UTF-8"}}, Language::en},
        {"--lang over a bad BGZ_LANG", {"--lang", "en"}, {{"BGZ_LANG", "klingon"}}, Language::en},
    };
    for (const Case& k : cases) {
        SettingsResult r = parse(k.args, k.env);
        // A bad BGZ_LANG must not stop the run when --lang overrides it, hence the check on the
        // action as well as the language.
        EXPECT_EQ(r.action, SettingsResult::run) << k.label << ": " << r.message;
        EXPECT_EQ(r.settings.language, k.expected) << k.label;
    }
}

TEST(Language, ABadValueStopsWithItsReason) {
    // An explicit choice is strict: "fr" is an error here, while the locale fr_FR.UTF-8 above
    // quietly falls back to Chinese.
    SettingsResult r = parse({"--lang", "fr"});
    EXPECT_EQ(r.action, SettingsResult::error);
    EXPECT_EQ(r.message, "bgz: the language must be zh or en: fr");
    // "english" begins with en and is still refused, so a prefix isn't enough here as it is for a
    // locale. The message also names the variable, since the user typed no option.
    r = parse({}, {{"BGZ_LANG", "english"}});
    EXPECT_EQ(r.action, SettingsResult::error);
    EXPECT_EQ(r.message, "bgz: the language must be zh or en: english (from BGZ_LANG)");
    r = parse({"--lang"});
    EXPECT_EQ(r.message, "bgz: --lang needs a value");
}

TEST(Language, HelpListsTheOptionInTheChosenLanguage) {
    const std::string zh = parse({"--help"}, {{"LANG", "zh_CN.UTF-8"}}).message;
    // --help stands before --lang, so the text can be chosen only once the later arguments have
    // been read.
    const std::string en = parse({"--help", "--lang", "en"}).message;
    // rfind with position 0 can match only at the start, which makes this a "starts with" test.
    EXPECT_EQ(zh.rfind("用法: bgz [选项]\nUsage: bgz [options]\n", 0), 0u);
    EXPECT_EQ(en.rfind("Usage: bgz [options]\n", 0), 0u);
    EXPECT_EQ(en.find("用法"), std::string::npos);
    // The option's description is in English in both helps; only the opening usage line differs in
    // what is checked here.
    for (const std::string& help : {zh, en}) {
        EXPECT_NE(help.find("  --lang LANG          the game's language: zh (Chinese) or en (English)"),
                  std::string::npos);
        EXPECT_NE(help.find("(env BGZ_LANG; default: the locale's, LANGUAGE,"), std::string::npos);
    }
    EXPECT_EQ(parse({"--help"}, {{"LANG", "en_US.UTF-8"}}).message, en);
}

TEST(Language, PluralsAndFormatsFollowTheLanguage) {
    // The Chinese text is both the catalogue key and the Chinese format. It is passed as singular
    // and plural alike, and the count picks the English form: 1 gives "flower", 9 gives "flowers".
    const char* const flowers = "你在地上发现了%d朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶";
    EXPECT_EQ(trn(flowers, flowers, 1), "你在地上发现了1朵小花,十分漂亮,小花旁边放着一张纸条:一人站杆顶");
    EXPECT_EQ(trf("剩余金币:%d", 42), "剩余金币:42");
    // The Chinese checks must come before this guard, which keeps English on until the test ends.
    InLanguage english(Language::en);
    EXPECT_EQ(trn(flowers, flowers, 1), "You find 1 pretty flower 花, with a note: one man atop a pole");
    EXPECT_EQ(trn(flowers, flowers, 9), "You find 9 pretty flowers 花, with a note: one man atop a pole");
    EXPECT_EQ(trf("剩余金币:%d", 42), "Coins left: 42");
    EXPECT_EQ(trf("窗口太小了,请把窗口调大到至少%d列×%d行", 65, 31),
              "The window is too small: make it at least 65 columns by 31 rows");
    // A value holding a format of its own is filled in as it is.
    EXPECT_EQ(trf("bgz: %s needs a file name", std::string("--%d%s")), "bgz: --%d%s needs a file name");
    // A text the catalogue lacks shows as it is.
    EXPECT_STREQ(tr("不在目录里"), "不在目录里");
    // A missing key falls back to the given text, but the number is still filled in.
    EXPECT_EQ(trn("%d个", "%d个", 3), "3个");
}

}  // namespace bgz::test
