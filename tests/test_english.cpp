// The game in English, played on the scripted console: the screens show
// the catalogue's English line for line, and no CJK glyph shows but the
// map tiles; the save code, the save file and the state are the same as in
// Chinese.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/recording_file.h"
#include "app/settings.h"
#include "game/screens/notice_format.h"
#include "lang/catalogue.h"
#include "lang/lang.h"
#include "level_walk.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace bgz::test {

namespace {

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> out;
    for (size_t from = 0;;) {
        size_t nl = text.find('\n', from);
        out.emplace_back(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
        if (nl == std::string_view::npos) return out;
        from = nl + 1;
    }
}

// The lines of the catalogue's English text that opens with this line;
// empty when no entry does.
std::vector<std::string> catalogue_lines(std::string_view first) {
    for (size_t i = 0; i < english_catalogue.size; ++i) {
        std::vector<std::string> lines = split_lines(english_catalogue.entries[i].msgstr);
        if (lines.front() == first) return lines;
    }
    return {};
}

std::string en(const char* msgid) { return translate(Language::en, msgid); }

// The CJK glyphs of a screen that are not among the allowed ones.
std::string stray_cjk(const Screen& s, std::string_view allowed) {
    std::string stray;
    for (int r = 0; r < s.rows(); ++r) {
        const std::string row = s.text(r);
        for (size_t i = 0; i < row.size();) {
            unsigned char lead = static_cast<unsigned char>(row[i]);
            size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::string glyph = row.substr(i, len);
            i += len;
            if (len != 3) continue;  // the CJK blocks are all three bytes long
            unsigned cp = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(glyph[1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(glyph[2]) & 0x3Fu);
            bool cjk = (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
            if (cjk && allowed.find(glyph) == std::string_view::npos) stray += glyph;
        }
    }
    return stray;
}

// The columns a row takes: ASCII one, every other glyph two, as the game
// lays its screens out.
int width(const std::string& row) {
    int w = 0;
    for (unsigned char ch : row)
        if (ch < 0x80)
            ++w;
        else if (ch >= 0xC0)
            w += 2;  // a lead byte: one glyph
    return w;
}
// The narrowest window the game plays in.
constexpr int window_columns = 65;

// The rows of a screen from `from` on, trailing empty rows aside.
std::vector<std::string> rows_from(const Screen& s, int from) {
    std::vector<std::string> out;
    for (int r = from; r < s.rows(); ++r) out.push_back(s.text(r));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char* const logo_line = "New·Boing-Boing Monster Box";
const std::string level1_top = "墙墙墙墙墙墙墙墙墙墙";
const std::string level3_top = "墙墙墙墙墙墙墙墙墙墙墙墙";

}  // namespace

class English : public LevelWalk {
protected:
    English() { set_language(Language::en); }
    ~English() override { set_language(Language::zh); }

    bool on_english_menu() const { return con.screen().find_row("Choose a chapter to play:") >= 0; }
};

TEST_F(English, CatalogueIsCompleteForTheTextsUsedHere) {
    // The build refuses a catalogue with a text missing; here the lookup
    // itself: an English answer for a text, the text itself for anything else.
    EXPECT_STREQ(translate(Language::en, "离线登录"), "Offline login");
    EXPECT_STREQ(translate(Language::zh, "离线登录"), "离线登录");
    EXPECT_STREQ(translate(Language::en, "墙"), "墙");
    for (size_t i = 1; i < english_catalogue.size; ++i)
        EXPECT_LT(std::strcmp(english_catalogue.entries[i - 1].msgid, english_catalogue.entries[i].msgid), 0)
            << "the table must be sorted for its binary search: " << english_catalogue.entries[i].msgid;
}

TEST_F(English, LoginScreen) {
    con.input("#0000\n0\n");
    read(con);
    const Screen& s = con.snapshots().at(0).screen;  // at the code prompt
    EXPECT_EQ(rows_from(s, 0), (std::vector<std::string>{
                                   logo_line,
                                   en("当前版本:") + game_version,
                                   en("离线登录"),
                                   en("请输入读档码(./file/userdata.txt)"),
                                   en("初始存档码:") + std::string("#0000"),
                               }));
    EXPECT_EQ(s.text(2), "Offline login");
    EXPECT_EQ(s.colour(3, 0), col::light_green);
    EXPECT_EQ(stray_cjk(s, ""), "");
    EXPECT_TRUE(con.transcript().find(en("是否允许游戏访问您的网络?(0否/1是)")) != std::string::npos);
    EXPECT_EQ(stray_cjk(con.screen(), ""), "");
}

TEST_F(English, MainMenu) {
    cs[1] = 3;
    con.key("");
    run_until_keys_end([&] { menu(con); });
    const Screen s = con.waits().at(0);
    std::vector<std::string> expected = {
        logo_line,
        en("请选择想要游玩的章节:"),
        en("第一章节:矩阵探秘(冒险中)"),
        "Chapter 2: locked (3/7)",
        "Chapter 3: locked (3/16)",
        en("成就列表:按下数字9查看"),
        en("按字母S进入嘟啾的良心商店!"),
        "",
        en("想要查看游戏动态?按Ctrl+Z查看公告或按G进入官网!"),
        en("冷知识:按下Ctrl+E即可进入控制台!"),
    };
    expected =
        joined(expected, split_lines(en("按数字0对游戏进度进行存档\n温馨提示:存档码输错了怎么办?进入控制台进行调整!")));
    expected.push_back("");
    expected.push_back(en("当前版本:") + game_version);
    EXPECT_EQ(rows_from(s, 0), expected);
    EXPECT_EQ(s.colour(3, 0), col::dark_grey);
    EXPECT_EQ(stray_cjk(s, ""), "");
}

TEST_F(English, LevelOneToItsCoinsSavesWhatTheChineseGameSaves) {
    const std::string path =
        ".SSSDDDDDSDDSSAAASAAAA"
        "SAAAA.";  // normal: to the door, thrown back, straight back
    play('4', path);

    const std::vector<Screen> w = con.waits();
    // The chapter menu names the level in English; the intro keeps its
    // spaces and breaks at its line breaks, with the empty line it ends in.
    EXPECT_GE(w.at(1).find_row("Level 1: Into the Matrix (playing)"), 0) << w.at(1).text();
    EXPECT_EQ(stray_cjk(w.at(1), ""), "");
    const std::vector<std::string> intro =
        catalogue_lines("You land hard on the floor. You're in a dark, damp tunnel.");
    // Its last line is a blank one: a space, as gettext wants a msgid that
    // ends in no line break translated so.
    ASSERT_EQ(intro.size(), 5u);
    EXPECT_EQ(intro.back(), " ");
    EXPECT_EQ(rows_from(w.at(2), 0), joined({intro.begin(), intro.end() - 1}, {"", en("按任意键继续游戏")}));

    const std::vector<Screen> maps = frames(level1_top);
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.front().text(0), "Use W, A, S and D to walk yourself through the door 门!");
    for (const Screen& m : maps) EXPECT_EQ(stray_cjk(m, "墙门钥我"), "") << m.text();

    const std::vector<Screen> end = ending(level1_top);
    ASSERT_EQ(end.size(), 1u);
    const std::vector<std::string> story =
        catalogue_lines("Furious at being toyed with by a door, you give it a mighty kick.");
    EXPECT_EQ(story.back(), "Level 2 unlocked: Hands Off, Whatever You Do!");
    EXPECT_EQ(rows_from(end[0], 0), joined(story, {"", "You got: [coins] x10"}));
    EXPECT_EQ(stray_cjk(end[0], ""), "");
    EXPECT_TRUE(on_english_menu());

    // The same keys in Chinese: the same state and the same save file.
    const std::string english_save = read_file("userdata.txt");
    const int english_coins = coin;
    reset_state();
    set_language(Language::zh);
    ScriptConsole zh;
    zh.keys({"1", "4"});
    walk(zh, path);
    run_until_keys_end([&] { menu(zh); });
    EXPECT_EQ(read_file("userdata.txt"), english_save);
    EXPECT_EQ(english_save, out(10, 1, 0, ac, shop));
    EXPECT_EQ(coin, english_coins);
    EXPECT_EQ(cs[1], 1);
}

TEST_F(English, LevelThreePasswordFromItsCluesAndTheEnding) {
    cs[1] = 2;
    c[1] = 1;  // easy: the clues are the note's 1, the three flowers and the song's seven
    con.input("173\n");
    play('6', ".SS.SDDSSDSDDSSAAAASA.");

    const std::vector<Screen> w = con.waits();
    const std::vector<std::string> intro = catalogue_lines("You've played password games, right?");
    EXPECT_EQ(rows_from(w.at(2), 0), intro);
    EXPECT_EQ(intro.at(3), "It reads: Enter the 3-digit password");

    const std::vector<Screen> maps = frames(level3_top);
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.front().text(0), "At the start you find a note: you have 1 chance at the password");
    for (const Screen& m : maps) EXPECT_EQ(stray_cjk(m, "墙门糖花石我"), "") << m.text();

    // The candy's song carries the seven.
    const std::vector<std::string> candy = catalogue_lines("You find a sweet 糖. It looks rather tasty.");
    EXPECT_NE(candy.back().find("Seven"), std::string::npos);
    bool candy_shown = false;
    for (const Screen& s : w)
        if (rows_from(s, 0) == joined(candy, {"", en("按任意键继续游戏")})) candy_shown = true;
    EXPECT_TRUE(candy_shown);

    // The password screen: the stone's story, then the entry on the line under it.
    const Snapshot* prompt = nullptr;
    for (const Snapshot& s : con.snapshots())
        if (std::string(s.reason) == "read") prompt = &s;
    ASSERT_NE(prompt, nullptr);
    const std::vector<std::string> stone = catalogue_lines("You reach the stone 石 from nowhere. It's the real door!");
    EXPECT_EQ(stone.back(), "Enter the password");
    EXPECT_EQ(rows_from(prompt->screen, 0), stone);
    EXPECT_EQ(stray_cjk(prompt->screen, "石"), "");  // the English names the tile

    // The ending story, the coins and the way home.
    const std::vector<Screen> end = ending(level3_top);
    ASSERT_EQ(end.size(), 1u);
    const std::vector<std::string> win =
        catalogue_lines("You enter the password. The stone cracks open and you fall in.");
    EXPECT_EQ(rows_from(end[0], 0), joined(win, {"", "You got: [coins] x10", "", en("按任意键返回首页")}))
        << end[0].text();
    EXPECT_EQ(stray_cjk(end[0], ""), "");
    EXPECT_EQ(cs[1], 3);
    EXPECT_TRUE(on_english_menu());
}

TEST_F(English, Shop) {
    coin = 42;
    con.key("X");
    shop_list(con);
    const Screen s = con.waits().at(0);
    std::vector<std::string> expected = {
        logo_line,
        en("嘟啾的良心商店-童叟无欺"),
        en("温馨提示:嘟啾的商店绝对") + std::string(en("非常非常良心且便宜")) + "" + ", no tricks",
        "PS: an item works only in the levels listed for it!",
        "Coins left: 42",
        "",
        en("商品1:[能量弹枪]"),
        en("能力值:") + std::string("C"),
    };
    std::vector<std::string> about =
        split_lines(en("描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!\n"
                       "使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人\n"
                       "射程:"));
    about.back() += en("很近(2格)");
    expected = joined(expected, about);
    expected = joined(expected, {en("价格:") + std::string(en("60金币")), "Levels: for now only 1-5 and 1-7", "",
                                 en("商品2:[能量护盾]"), en("能力值:") + std::string("B"),
                                 "About: every beginner's defence. Attack or retreat, you're safe!", "Price: 60 coins",
                                 "Levels: none yet"});
    EXPECT_EQ(rows_from(s, 0), expected);
    EXPECT_EQ(s.text(2), "Tip: Dujiu's shop is very, very honest and cheap, no tricks");
    EXPECT_EQ(stray_cjk(s, ""), "");
}

// Every screen the keys reach, from the main menu, played in both
// languages: in English no CJK glyph but the tiles of the maps, and the
// layout of the Chinese screen: as many rows, none wider than the Chinese
// row's width or the narrowest window.
TEST_F(English, EveryScreenReachedKeepsTheChineseLayoutWithNoChineseButTheTiles) {
    const char* const tiles = "上下光刺喷墙弹怪我机樯炸电石糖花钥门";
    struct Case {
        std::string name;
        int progress;  // cs[1]: the level after it tells its intro
        int gun;  // the gun bought and the achievements earned
        std::vector<std::string> keys;
    };
    std::vector<Case> cases = {
        {"achievements, none earned", 0, 0, {"9", ""}},
        {"achievements, all earned", 0, 1, {"9", ""}},
        {"shop", 0, 0, {"S", "1", "X"}},
        {"console, both pages", 0, 0, {"^E", "3", "D", "1", "N", "A", "B"}},
        {"notices", 0, 0, {"^Z", ""}},
        {"save", 0, 0, {"0"}},
        {"chapter 2 locked", 0, 0, {"2", "B"}},
        {"chapter 1, every name shown", 0, 0, {"^E", "D", "Y", "B", "1", "B"}},
        {"level 7 without the gun", 6, 0, {"1", "0", ""}},
    };
    // Each level's intro, its first frames and its own texts; then Ctrl+Z.
    for (char level : std::string("456789"))
        for (int gun = 0; gun <= 1; ++gun)
            cases.push_back({std::string("level key ") + level + (gun ? ", gun" : ""),
                             level - '4',
                             gun,
                             {"1", std::string(1, level), "", "", "D", "S", "E", "^Z", "9", ""}});
    auto play = [](const Case& k, Language l) {
        reset_state();
        set_language(l);
        cs[1] = k.progress;
        shop[0] = k.gun;
        ac[0] = ac[1] = ac[2] = k.gun;
        ScriptConsole one;
        for (const std::string& f : k.keys) one.key(f);
        try {
            menu(one);
        } catch (const ScriptEnd&) {}
        return one.waits();
    };
    for (const Case& k : cases) {
        const std::vector<Screen> zh = play(k, Language::zh), en = play(k, Language::en);
        ASSERT_EQ(en.size(), zh.size()) << k.name;
        for (size_t i = 0; i < en.size(); ++i) {
            const std::string both = "\n" + zh[i].text() + "\n--\n" + en[i].text();
            EXPECT_EQ(stray_cjk(en[i], tiles), "") << k.name << both;
            const std::vector<std::string> zh_rows = rows_from(zh[i], 0), en_rows = rows_from(en[i], 0);
            ASSERT_EQ(en_rows.size(), zh_rows.size()) << k.name << both;
            for (size_t r = 0; r < en_rows.size(); ++r)
                EXPECT_LE(width(en_rows[r]), std::max(window_columns, width(zh_rows[r])))
                    << k.name << ", row " << r << ": " << en_rows[r] << both;
        }
    }
    set_language(Language::en);  // for the fixture, which goes back to Chinese
}

TEST(EnglishNotices, PiecesFromBraces) {
    using K = NoticeKind;
    const std::string d54(54, ' '), e49(49, ' ');
    // The text, then the pieces it gives.
    const std::vector<std::pair<std::string, std::vector<NoticePiece>>> cases = {
        {"", {{K::title, ""}}},
        {"What's new", {{K::title, "What's new"}}},
        // The title is the first line; capitals and spaces are text.
        {"What's new (page 1)\nDo Look Every day\n",
         {{K::title, "What's new (page 1)"}, {K::text, "\nDo Look Every day\n"}}},
        {"T\n{L}\n{D}Welcome {E}x",
         {{K::title, "T"},
          {K::text, "\n"},
          {K::logo, ""},
          {K::text, "\n"},
          {K::text, d54},
          {K::text, "Welcome "},
          {K::text, e49},
          {K::text, "x"}}},
        // A brace that opens no markup is text.
        {"T\n{L {D\n}", {{K::title, "T"}, {K::text, "\n{L {D\n}"}}},
    };
    for (const auto& [text, pieces] : cases) EXPECT_EQ(parse_notice(text, NoticeMarkup::braces), pieces) << text;
}

TEST_F(English, NoticesInEnglishFirstTheChineseOnesWhereAFolderHasNoEnglish) {
    std::filesystem::create_directories("strings/en");
    write_file("strings/notice1.bgz", "ChineseNoticeOne!\nbody");
    write_file("strings/en/notice1.bgz", "What's new (page 1)\n{L}\nRead the rules. Then break them.\n{E}-- Dujiu");
    con.keys({"X"});
    notice(con);
    const Screen s = con.waits().at(0);
    EXPECT_EQ(rows_from(s, 0),
              (std::vector<std::string>{"What's new (page 1)", "", logo_line, "", "Read the rules. Then break them.",
                                        std::string(49, ' ') + "-- Dujiu", "", "<- A previous | next D ->",
                                        "Press any key for the main menu"}));
    EXPECT_EQ(s.colour(0, 0), col::light_blue);
    EXPECT_EQ(stray_cjk(s, ""), "");

    // In Chinese the folder's own files; in English too where en/ is missing.
    for (Language l : {Language::zh, Language::en}) {
        set_language(l);
        if (l == Language::en) std::filesystem::remove_all("strings/en");
        ScriptConsole one;
        one.key("X");
        notice(one);
        EXPECT_EQ(one.waits().at(0).text(0), "ChineseNoticeOne!");
        EXPECT_EQ(one.waits().at(0).text(2), "body");
    }
}

TEST(EnglishNotices, TheShippedOnesFitTheWindowAndSpeakEnglish) {
    for (const char* name : {"notice1.bgz", "notice2.bgz"}) {
        const std::string text = read_file(std::string(BGZ_SOURCE_DIR) + "/strings/en/" + name);
        ASSERT_NE(text, "<missing>") << name;
        std::string shown;
        for (const NoticePiece& p : parse_notice(text, NoticeMarkup::braces)) {
            if (p.kind == NoticeKind::logo)
                shown += "(the logo)";
            else
                shown += std::string(p.bytes) + (p.kind == NoticeKind::title ? "\n" : "");
        }
        for (const std::string& line : split_lines(shown)) {
            // ASCII, and the GBK middle dot of the title once.
            std::string plain = line;
            for (size_t at; (at = plain.find("\xA1\xA4")) != std::string::npos;) plain.replace(at, 2, "-");
            for (char ch : plain) EXPECT_TRUE(static_cast<unsigned char>(ch) < 0x80) << name << ": " << line;
            EXPECT_LE(plain.size(), 66u) << name << ": " << line;
        }
        EXPECT_NE(text.find("{L}"), std::string::npos) << name;
    }
}

// A recording holds no language: one made in English plays in Chinese and
// the other way round, to the same end, in the language of whoever
// watches it. (Its bytes differ where its times do: a story takes as long
// to type as its text is long.)
TEST_F(English, RecordingsPlayInTheViewersLanguage) {
    auto record = [](Language l) {
        reset_state();
        set_language(l);
        ScriptConsole k;
        k.input("#0000\n0\n");
        k.keys({"1", "4", "^Z", ""});  // chapter 1, level 1, the story skipped, its prompt
        walk(k,
             "SSSDDDDDSDDSSAAASAAAA"
             "SAAAA"
             ".");
        std::string bytes;
        {
            Recorder rec(k.Console::input(), k.world(), [&](std::string_view b) { bytes += b; });
            Console recorded(k.display(), rec, rec);
            try {
                game(recorded);
            } catch (const ScriptEnd&) {}
            rec.end();
        }
        return bytes;
    };
    auto replay = [](const std::string& bytes, Language l, ScriptConsole& screen) {
        reset_state();
        set_language(l);
        screen.key("");  // the key the replay's end waits for
        show_replay(screen, read_recording(bytes), game);
    };
    const std::string english = record(Language::en), chinese = record(Language::zh);
    ASSERT_FALSE(english.empty());

    ScriptConsole in_chinese;
    replay(english, Language::zh, in_chinese);
    EXPECT_GE(in_chinese.screen().find_row("录像播放完毕,按任意键退出"), 0) << in_chinese.screen().text();
    EXPECT_NE(in_chinese.transcript().find("恭喜获得:[金币]x10"), std::string::npos);
    EXPECT_EQ(cs[1], 1);
    ScriptConsole in_english;
    replay(chinese, Language::en, in_english);
    EXPECT_GE(in_english.screen().find_row("End of the recording. Press any key to quit"), 0)
        << in_english.screen().text();
    EXPECT_NE(in_english.transcript().find("You got: [coins] x10"), std::string::npos);
    EXPECT_EQ(in_english.transcript().find("恭喜"), std::string::npos);
    EXPECT_EQ(cs[1], 1);
    set_language(Language::en);  // for the fixture, which goes back to Chinese
}

TEST_F(English, TheRecordingReaderGivesItsReasonsInEnglish) {
    EXPECT_EQ(read_recording("").error, "empty: not a recording");
    EXPECT_EQ(read_recording("not a recording at all").error, "not a bgz recording");
    EXPECT_EQ(read_recording(std::string(recording_max_bytes + 1, 'x')).error, "too large for a recording");
    EXPECT_EQ(read_recording_file("no-such-file.bgzr").error.rfind("cannot read it", 0), 0u);
    set_language(Language::zh);
    EXPECT_EQ(read_recording("").error, "文件是空的,不是录像");
    set_language(Language::en);
}

TEST_F(English, StoriesKeepTheirSpacesAndBreakAtLineBreaks) {
    print("Two words\nand more*", con);
    EXPECT_EQ(con.screen().text(), "Two words\nand more");
    // 30 ms a byte, the '*' two seconds more, as in Chinese.
    EXPECT_EQ(con.now_ms(), 19 * 30 + 2000);
}

}  // namespace bgz::test
