// Steps through the real game that several pseudo-terminal tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/posix/pty_harness.h"

namespace bgz::pty {

inline const std::string new_code_label = "初始存档码:";
inline const std::string network_question = "是否允许游戏访问您的网络?(0否/1是)";
inline const std::string main_menu_title = "请选择想要游玩的章节:";

inline Options utf8(Replies replies = Replies::da_only, int cols = 100, int rows = 40) {
    Options o;
    o.args = {"--encoding", "utf-8"};
    o.replies = replies;
    o.cols = cols;
    o.rows = rows;
    return o;
}

// Logs in with the code of a new game, declines the network, and waits for
// the main menu. Returns the code.
inline std::string log_in(Game& g) {
    EXPECT_TRUE(g.read_until(new_code_label)) << g.output();
    g.read_until("\x1b[K", g.output().find(new_code_label));  // the whole line
    std::string code = g.after(new_code_label, 5);
    EXPECT_EQ(code.size(), 5u);
    g.send(code + "\r");
    EXPECT_TRUE(g.read_until(network_question)) << g.output();
    size_t mark = g.output().size();
    g.send("0\r");
    EXPECT_TRUE(g.read_until(main_menu_title, mark)) << g.since(mark);
    return code;
}

}  // namespace bgz::pty
