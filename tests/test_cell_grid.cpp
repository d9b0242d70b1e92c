/*
 * Checks the two steps from text to a screen update: laying text out into rows of cells, and
 * comparing two such grids to get the runs to redraw or erase and the first row to erase below.
 * Both tests build their grids through grid_of, which keeps one position across its calls to
 * lay_out so that each glyph lands after the one before.
 */
#include "term/cell_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bgz {
namespace {

// A grid from text in plain white; "|N" switches to colour N (one digit
// or a letter: a=10 ... f=15).
CellGrid grid_of(const std::string& text) {
    CellGrid g;
    CellPos pos;
    int colour = 7;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '|' && i + 1 < text.size()) {
            char d = text[++i];
            // Digits sort below letters in ASCII, so one comparison tells them apart: 'c' gives 99
            // - 97 + 10 = 12. The mark and its colour take up no cell.
            colour = d <= '9' ? d - '0' : d - 'a' + 10;
            continue;
        }
        // lay_out gets one whole UTF-8 sequence at a time. For a three-byte glyph i moves on by
        // two below, and the loop adds the third.
        size_t n = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(text[i])));
        lay_out(text.substr(i, n), colour, g, pos);
        i += n - 1;
    }
    return g;
}

TEST(CellGrid, LaysWideGlyphsOutInTwoCellsAndDropsControlBytes) {
    // The literal is split after \x9B because a hex escape takes in every hex digit that follows,
    // and the b would become part of it.
    CellGrid g = grid_of(
        "a我\x07\xC2\x9B"
        "b\nc");  // BEL and U+009B (CSI)
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 4u);
    EXPECT_EQ(g[0][1].text(), "我");
    EXPECT_EQ(g[0][1].width, 2);
    EXPECT_EQ(g[0][2].width, 0);  // its right half
    EXPECT_EQ(g[0][3].text(), "b");
    EXPECT_EQ(g[1][0].text(), "c");
}

TEST(CellGrid, ChangesBetweenTwoFrames) {
    struct Case {
        const char* name;
        std::string old_text, new_text;
        std::vector<CellRun> runs;
        int erase_rows_from;
    };
    // A run is its row, first cell, the cell after its last, and whether it is only erased; -1
    // means no rows to erase below. From "a我" to "bc" the old glyph covers cells 1 and 2, so the
    // run reaches 3 although the new row ends at 2.
    const Case cases[] = {
        {"the same frame", "ab\ncd", "ab\ncd", {}, -1},
        {"one glyph", "abcdef", "abXdef", {{0, 2, 3, false}}, -1},
        {"a gap of three unchanged cells joins the run", "abcdefghij", "XbcdXfghij", {{0, 0, 5, false}}, -1},
        {"a gap of four splits it", "abcdefghij", "XbcdeXghij", {{0, 0, 1, false}, {0, 5, 6, false}}, -1},
        {"a new colour", "abc", "a|cb|7c", {{0, 1, 2, false}}, -1},
        {"blanks of another colour look the same", "a  b", "a|c  |7b", {}, -1},
        {"a shorter row erases its old tail", "abcdef", "abc", {{0, 3, 6, true}}, -1},
        {"trailing blanks count as nothing", "abc   ", "abc", {}, -1},
        {"a longer row", "ab", "abcd", {{0, 2, 4, false}}, -1},
        {"fewer rows erase the old ones below", "a\nb\nc", "a", {}, 1},
        {"a changed wide glyph", "我们", "我他", {{0, 2, 4, false}}, -1},
        {"half of an old wide glyph is overwritten whole", "a我", "bc", {{0, 0, 3, false}}, -1},
        {"a wide glyph over two narrow ones", "xabx", "x我x", {{0, 1, 3, false}}, -1},
        {"only the rows that changed", "ab\ncd\nef", "ab\ncX\nef", {{1, 1, 2, false}}, -1},
        {"a row emptied", "ab\ncd\nef", "ab\n\nef", {{1, 0, 2, true}}, -1},
    };
    for (const Case& c : cases) {
        GridChanges ch = grid_changes(grid_of(c.old_text), grid_of(c.new_text));
        EXPECT_EQ(ch.runs, c.runs) << c.name;
        EXPECT_EQ(ch.erase_rows_from, c.erase_rows_from) << c.name;
    }
}

}  // namespace
}  // namespace bgz
