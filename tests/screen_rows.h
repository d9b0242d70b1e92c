// Checks a run of screen rows against their texts and the colour of their
// first cell.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/script_console.h"

namespace bgz::test {

struct Row {
    std::string text;
    int colour = 0;  // 0: not checked (empty rows)
};

inline void expect_rows(const Screen& s, int first, const std::vector<Row>& rows, const std::string& label = "") {
    int r = first;
    for (const Row& row : rows) {
        EXPECT_EQ(s.text(r), row.text) << label << " row " << r;
        if (row.colour) {
            EXPECT_EQ(s.colour(r, 0), row.colour) << label << " row " << r;
        }
        ++r;
    }
}

}  // namespace bgz::test
