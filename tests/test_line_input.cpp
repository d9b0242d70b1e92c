/*
 * Checks how LineInput cuts words and numbers out of lines that a callback hands over one at a
 * time. Lines plays that callback from a fixed queue, and the tests read on after each call to see
 * what it left of the line.
 */
#include "term/line_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace bgz {
namespace {

// A LineInput over fixed lines; counts how many lines it was asked for.
struct Lines {
    std::deque<std::string> left;
    int asked = 0;
    // The callback holds this, so the input of a copied Lines would still read the first object's
    // queue. The call that finds the queue empty is counted too.
    LineInput input{[this](std::string& line) {
        ++asked;
        if (left.empty()) return false;
        line = left.front();
        left.pop_front();
        return true;
    }};
    explicit Lines(std::initializer_list<std::string> l) : left(l) {}
};

TEST(LineInput, TokensSkipBlankLinesAndLeaveTheRestOfTheLine) {
    Lines in({"", "   ", "  ab12 \t 0", "x"});
    EXPECT_EQ(in.input.token(), "ab12");
    EXPECT_EQ(in.asked, 3);
    LineInput::Int n = in.input.integer();  // the answer typed on the same line
    EXPECT_EQ(n.value, 0);
    EXPECT_EQ(in.asked, 3);
    EXPECT_EQ(in.input.token(), "x");
    EXPECT_EQ(in.input.token(), std::nullopt);
}

TEST(LineInput, IntegersByFormattedExtraction) {
    struct Case {
        std::string line;
        std::optional<long long> value;
        // Empty when nothing of the line is left, so that the token comes from the second line,
        // "next".
        std::string next;  // the token read after it
    };
    const Case cases[] = {
        {"42", 42, ""},
        {"  -7 rest", -7, "rest"},
        {"+5", 5, ""},
        {"12abc", 12, "abc"},
        {"abc 1", std::nullopt, ""},  // not a number: the line is dropped
        {"-", std::nullopt, ""},
        {"2147483647", 2147483647, ""},
        {"2147483648", std::nullopt, ""},  // beyond int
        {"-2147483648", -2147483648LL, ""},
        {"99999999999999999999999", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        Lines in({c.line, "next"});
        LineInput::Int n = in.input.integer();
        EXPECT_FALSE(n.eof) << c.line;
        EXPECT_EQ(n.value, c.value) << c.line;
        EXPECT_EQ(in.input.token(), c.next.empty() ? "next" : c.next) << c.line;
    }
}

TEST(LineInput, EndOfInput) {
    Lines empty({});
    EXPECT_TRUE(empty.input.integer().eof);
    Lines blank({"", "  "});
    EXPECT_EQ(blank.input.token(), std::nullopt);
}

// The whole first line goes, not just "yes": with "please" left over, the second read would fail
// as well.
TEST(LineInput, BadNumberDoesNotPoisonTheNextRead) {
    Lines in({"yes please", "1"});
    EXPECT_EQ(in.input.integer().value, std::nullopt);
    EXPECT_EQ(in.input.integer().value, 1);
}

}  // namespace
}  // namespace bgz
