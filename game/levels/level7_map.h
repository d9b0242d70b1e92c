// Level 7's map template, shared with the route planner of its tests.
#pragma once

namespace bgz {

constexpr int map7_rows = 25, map7_cols = 30;
extern const int map7[map7_rows * map7_cols];

}  // namespace bgz
