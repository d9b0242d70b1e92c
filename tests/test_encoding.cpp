#include "text/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace bgz {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Encoding, Utf8ToGbk) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"新·蹦蹦怪盒子", "\xD0\xC2\xA1\xA4\xB1\xC4\xB1\xC4\xB9\xD6\xBA\xD0\xD7\xD3"},
        {"墙我门", "\xC7\xBD\xCE\xD2\xC3\xC5"},
        {"—…×", "\xA1\xAA\xA1\xAD\xA1\xC1"},
        {"a😀b", "a?b"},  // a character GBK lacks
        {"a\xFF"
         "b",
         "a?b"},  // a malformed byte
        {"a\xE6\x88", "a?"},  // a glyph cut off at the end
        {repeat("新", 3000), repeat("\xD0\xC2", 3000)},  // longer than any before: the buffer grows
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(utf8_to_gbk(in), out) << in;
}

TEST(Encoding, GbkToUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\xD0\xC2\xA1\xA4\xB1\xC4", "新·蹦"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},  // not GBK: U+FFFD
        {"a\xD0", "a\xEF\xBF\xBD"},  // a lead byte cut off at the end
        {repeat("\xD0\xC2", 3000), repeat("新", 3000)},  // longer than any before: the buffer grows
        {"\xB1\xC4", "蹦"},  // and a short one after it
    };
    // Both forms; the second reuses one string, as a caller converting
    // text after text does.
    std::string kept;
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(gbk_to_utf8(in), out) << in.substr(0, 20);
        gbk_to_utf8(in, kept);
        EXPECT_EQ(kept, out) << in.substr(0, 20);
    }
}

TEST(Encoding, RoundTripOfTheGamesTexts) {
    const std::string texts[] = {"该功能暂未实现,敬请期待!", "恭喜通关v1.1-pre2的全部内容!\n", "32+57=?  上:89  下:90"};
    for (const std::string& t : texts) EXPECT_EQ(gbk_to_utf8(utf8_to_gbk(t)), t);
}

TEST(Encoding, SequenceLengthAndGbkWidth) {
    const std::pair<unsigned char, int> lengths[] = {{'a', 1},  {0xC2, 2}, {0xDF, 2}, {0xE6, 3}, {0xF0, 4},
                                                     {0xF4, 4}, {0x80, 1}, {0xC0, 1}, {0xF5, 1}, {0xFF, 1}};
    for (auto [lead, n] : lengths) EXPECT_EQ(utf8_sequence_length(lead), n) << int(lead);
    const std::pair<const char*, int> widths[] = {{"a", 1}, {" ", 1}, {"我", 2}, {"·", 2}, {"—", 2}, {"€", 1}, {"", 0}};
    for (auto [g, w] : widths) EXPECT_EQ(gbk_width(g), w) << g;
    EXPECT_EQ(utf8_to_gbk("€"), "\x80");  // the width is the glyph's length in GBK bytes
}

}  // namespace
}  // namespace bgz
