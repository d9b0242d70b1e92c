#include "term/terminfo.h"

#include <gtest/gtest.h>

#include <string>

namespace bgz {
namespace {

// A compiled entry: its header, names and booleans (no numbers, no
// strings), in the 16-bit or the 32-bit format.
std::string entry(int magic, int booleans, int back_color_erase) {
    const std::string names = "test|a terminal of the tests";
    std::string out;
    auto number = [&](int n) {
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8 & 0xFF);
    };
    for (int n : {magic, static_cast<int>(names.size()) + 1, booleans, 0, 0, 0}) number(n);
    out += names;
    out += '\0';
    for (int i = 0; i < booleans; ++i) out += static_cast<char>(i == 28 ? back_color_erase : (i == 1));
    return out;
}

TEST(Terminfo, BackColorEraseIsReadFromEitherFormat) {
    struct Case {
        std::string bytes;
        bool erases_in_background;
    } cases[] = {
        {entry(0432, 38, 1), true},
        {entry(01036, 38, 1), true},
        {entry(0432, 43, 0), false},  // screen, tmux
        {entry(0432, 28, 0), false},  // too few booleans to have it
        {entry(0433, 38, 1), false},  // no entry's magic
        {entry(0432, 38, 1).substr(0, 40), false},  // cut short before it
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminfo_erases_in_background(c.bytes), c.erases_in_background) << c.bytes.size();
}

}  // namespace
}  // namespace bgz
