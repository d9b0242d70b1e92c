#include <filesystem>
#include <string>
#include <vector>

#include "drivers/resources.h"
#include "game/screens/notice_format.h"
#include "game/screens/screens.h"

#include "support.h"

namespace bgz::test {

class Notices : public GameTest {
protected:
    static void write_notice(int n, const std::string& bytes) {
        std::filesystem::create_directories("strings");
        write_file("strings/notice" + std::to_string(n) + ".bgz", bytes);
    }
    // Opens the viewer, then leaves it with a key that is not A or D.
    void view(std::initializer_list<std::string> frames = {}) {
        con.keys(frames);
        con.key("X");
        notice(con);
        EXPECT_EQ(con.keys_left(), 0u);
    }
};

const std::string footer = "\n<- A 上一页 | 下一页 D ->\n按任意键返回首页\n";

TEST(NoticeFormat, PiecesFromBytes) {
    using K = NoticeKind;
    const std::string d54(54, ' '), e49(49, ' ');
    struct Case {
        const char* label;
        std::string text;
        std::vector<NoticePiece> pieces;
    } cases[] = {
        {"empty", "", {{K::title, ""}}},
        {"short", "abc\n", {{K::title, "abc\n"}}},
        {"title only", "0123456789abcdefg", {{K::title, "0123456789abcdefg"}}},
        {"markup in the title stays", "L D E L D E L D E\n", {{K::title, "L D E L D E L D E"}, {K::text, "\n"}}},
        {"example",
         "0123456789abcdefgDDhello world\n",
         {{K::title, "0123456789abcdefg"},
          {K::text, d54},
          {K::text, d54},
          {K::text, "hello"},
          {K::text, "\n"},
          {K::text, "world\n"}}},
        {"logo and E",
         "0123456789abcdefgaLbEc",
         {{K::title, "0123456789abcdefg"},
          {K::text, "a"},
          {K::logo, ""},
          {K::text, "b"},
          {K::text, e49},
          {K::text, "c"}}},
        {"lower case is text", "0123456789abcdefgldez", {{K::title, "0123456789abcdefg"}, {K::text, "ldez"}}},
        // A double-byte character whose second byte is a markup byte is
        // broken by it: the lead byte stays alone in its own piece.
        {"markup inside a character",
         "0123456789abcdefg\x81"
         "D\x81"
         "L\xB0\xA1",
         {{K::title, "0123456789abcdefg"},
          {K::text, "\x81"},
          {K::text, d54},
          {K::text, "\x81"},
          {K::logo, ""},
          {K::text, "\xB0\xA1"}}},
    };
    for (const Case& k : cases) EXPECT_EQ(parse_notice(k.text), k.pieces) << k.label;
}

TEST_F(Notices, TheExamplePage) {
    // 17 title bytes (markup letters and spaces among them), two D, hello,
    // a space, world.
    write_notice(1, "LDE and spaces okDDhello world");
    view();
    const std::string page = "LDE and spaces ok\n" + std::string(108, ' ') + "hello\nworld\n" + footer;
    EXPECT_EQ(con.transcript(), page);
    const Screen s = con.waits().at(0);
    EXPECT_EQ(s.colour(0, 0), col::light_blue);
    EXPECT_EQ(s.colour(0, 16), col::light_blue);
    EXPECT_EQ(s.find_col(1, "hello"), 108);
    EXPECT_EQ(s.colour(1, 108), col::plain_white);
    EXPECT_EQ(s.text(2), "world");
    EXPECT_EQ(s.text(4), "<- A 上一页 | 下一页 D ->");
    EXPECT_EQ(s.text(5), "按任意键返回首页");
}

TEST_F(Notices, LinesOfTheFileAndTheLogoInTheBody) {
    // Line ends count as line breaks (a CR before them goes); E indents.
    write_notice(1, "title-of-17-bytes\r\nfirstLsecond\nEthird");
    view();
    const Screen s = con.waits().at(0);
    EXPECT_EQ(s.text(0), "title-of-17-bytes");
    EXPECT_EQ(s.text(1), "");
    EXPECT_EQ(s.text(2), "first新·蹦蹦怪盒子");
    EXPECT_EQ(s.colour(2, 0), col::plain_white);
    EXPECT_EQ(s.colour(2, 5), col::yellow);
    EXPECT_EQ(s.text(3), "second");
    EXPECT_EQ(s.colour(3, 0), col::plain_white);  // the logo resets the colour
    EXPECT_EQ(s.find_col(4, "third"), 49);
    EXPECT_EQ(s.text(5), "");
    EXPECT_EQ(s.text(6), "<- A 上一页 | 下一页 D ->");
}

TEST_F(Notices, PagingBothWaysWraps) {
    write_notice(1, "page-one-title-17\nfirst-page");
    write_notice(2, "page-two-title-17\nsecond-page");
    view({"A", "D", "D", "A", "AD"});
    const char* titles[] = {"page-one-title-17", "page-two-title-17", "page-one-title-17",
                            "page-two-title-17", "page-one-title-17", "page-two-title-17"};
    auto w = con.waits();
    ASSERT_EQ(w.size(), 6u);
    for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i].text(0), titles[i]) << i;
    EXPECT_EQ(w[1].text(2), "second-page");
}

TEST_F(Notices, MissingOrShortFilesShowWhatTheyHave) {
    // A text shorter than the title shows the bytes it has as the title and
    // nothing else; a missing file is an empty page (here page 2).
    struct Case {
        const char* label;
        bool write;
        std::string bytes;
        std::string page;
    } cases[] = {
        {"empty", true, "", "\n" + footer},
        {"short", true, "abc", "abc\n\n" + footer},
        {"short lines", true, "ab\ncd", "ab\ncd\n\n" + footer},
    };
    for (const Case& k : cases) {
        TempDir here;
        if (k.write) write_notice(1, k.bytes);
        ScriptConsole one;
        one.keys({"D", "X"});
        notice(one);
        EXPECT_EQ(one.keys_left(), 0u) << k.label;
        EXPECT_EQ(one.transcript(), k.page + "\n" + footer) << k.label;  // page 2 is missing
        EXPECT_EQ(one.waits().at(0).colour(0, 0), k.bytes.empty() ? 0 : col::light_blue) << k.label;
    }
}

TEST_F(Notices, NoFileAnywhereSaysWhereTheyWereLookedFor) {
    // The test program's folder holds no strings/, and neither does this one.
    con.key("X");
    notice(con);
    EXPECT_EQ(con.keys_left(), 0u);
    const Screen s = con.waits().at(0);
    EXPECT_EQ(s.text(0), "游戏动态");
    EXPECT_EQ(s.colour(0, 0), col::light_blue);
    EXPECT_EQ(s.text(1), "找不到公告文件(notice1.bgz和notice2.bgz),已查找的文件夹:");
    EXPECT_EQ(s.colour(1, 0), col::light_red);
    // ./strings, beside the program, the share folder (on Windows the same one).
    const std::vector<std::filesystem::path> folders = notice_folders();
    const bool share_beside = std::string(BGZ_NOTICES_FROM_BINARY) == "strings";
    ASSERT_EQ(folders.size(), share_beside ? 2u : 3u);
    EXPECT_EQ(folders.front(), std::filesystem::path(".") / "strings");
    EXPECT_EQ(folders[1].filename(), "strings");
    if (!share_beside) {
        EXPECT_EQ(folders[2], (folders[1].parent_path() / BGZ_NOTICES_FROM_BINARY).lexically_normal());
    }
    int row = 2;
    for (const std::filesystem::path& folder : folders) EXPECT_EQ(s.text(row++), "  " + folder.u8string());
    EXPECT_EQ(s.text(row + 1), "按任意键返回首页");
    EXPECT_EQ(s.colour(row + 1, 0), col::plain_white);

    // One file is enough for the viewer.
    write_notice(2, "page-two-title-17\nsecond-page");
    ASSERT_TRUE(notice_folder());
    EXPECT_EQ(*notice_folder(), std::filesystem::path(".") / "strings");
}

TEST_F(Notices, NoticeInReadsLineByLine) {
    write_notice(1, "one\ntwo");
    write_notice(2, "three\r\n\r\nfour\n");
    EXPECT_EQ(notice_in(con, 1), "one\ntwo\n");
    EXPECT_EQ(notice_in(con, 2), "three\n\nfour\n");
    EXPECT_EQ(notice_in(con, 7), notice_in(con, 2));
    std::filesystem::remove("strings/notice1.bgz");
    EXPECT_EQ(notice_in(con, 1), "");
}

TEST_F(Notices, GbkTextAndBrokenCharacters) {
    // "游戏动态（第1页）" is 17 GBK bytes; 啊 is B0 A1.
    write_notice(1,
                 "\xD3\xCE\xCF\xB7\xB6\xAF\xCC\xAC\xA3\xA8\xB5\xDA"
                 "1\xD2\xB3\xA3\xA9\n"
                 "\xB0\xA1 \xB0\xA1\x81"
                 "Dx");
    view();
    const Screen s = con.waits().at(0);
    EXPECT_EQ(s.text(0), "游戏动态（第1页）");
    EXPECT_EQ(s.text(2), "啊");
    // The lead byte cut off by the D shows as a replacement mark; the D's
    // spaces and the x still follow.
    EXPECT_EQ(s.glyph(3, 2), "\xEF\xBF\xBD");
    EXPECT_EQ(s.find_col(3, "x"), 4 + 54);
}

TEST_F(Notices, TheShippedNoticeFiles) {
    const std::filesystem::path shipped = std::filesystem::path(BGZ_SOURCE_DIR) / "strings";
    for (int n = 1; n <= 2; ++n) {
        std::string bytes = read_file((shipped / ("notice" + std::to_string(n) + ".bgz")).string());
        ASSERT_NE(bytes, "<missing>") << n;
        // Whole GBK characters throughout: the title ends on a character
        // boundary and no second byte is one of the markup bytes.
        size_t i = 0;
        while (i < bytes.size()) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                ++i;
                continue;
            }
            ASSERT_LT(i + 1, bytes.size()) << n;
            unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
            EXPECT_TRUE(b >= 0x81 && b <= 0xFE && t >= 0x40 && t <= 0xFE && t != 0x7F) << n << " at " << i;
            EXPECT_TRUE(t != 'D' && t != 'E' && t != 'L') << n << " at " << i;
            EXPECT_NE(i + 1, notice_title_bytes) << n;  // a character across the title's end
            i += 2;
        }
        std::string body = bytes.substr(notice_title_bytes);
        for (char m : {'L', 'D', 'E'}) EXPECT_NE(body.find(m), std::string::npos) << n << " " << m;
    }
    // Shown from the game's own directory layout.
    std::filesystem::copy(shipped, "strings");
    view({"D"});
    auto w = con.waits();
    EXPECT_EQ(w[0].text(0), "游戏动态（第1页）");
    EXPECT_EQ(w[0].colour(0, 0), col::light_blue);
    EXPECT_GE(w[0].find_row("新·蹦蹦怪盒子"), 1);
    EXPECT_EQ(w[1].text(0), "游戏动态（第2页）");
    int signature = w[1].find_row("——嘟啾");
    ASSERT_GE(signature, 0);
    EXPECT_EQ(w[1].find_col(signature, "——嘟啾"), 49);
}

TEST_F(Notices, FromTheMainMenuWithCtrlZ) {
    write_notice(1, "page-one-title-17");
    con.keys({"^Z", "D", "B"});
    run_until_keys_end([&] { menu(con); });
    auto w = con.waits();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1].text(0), "page-one-title-17");
    EXPECT_EQ(w[2].text(0), "");
    EXPECT_GE(w[3].find_row("请选择想要游玩的章节:"), 0);
}

}  // namespace bgz::test
