// Steps through the real game that several pseudo-terminal tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/posix/pty_harness.h"

namespace bgz::pty {

// try_log_in(), a failure of the test when a step never came.
inline std::string log_in(Game& g) {
    std::string why;
    std::string code = try_log_in(g, &why);
    EXPECT_FALSE(code.empty()) << why;
    return code;
}

}  // namespace bgz::pty
