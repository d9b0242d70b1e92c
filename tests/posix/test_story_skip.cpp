// A story skipped with Ctrl+Z held down: the terminal's repeats of the
// skipping key neither answer the wait after the story nor leave the
// level in its first frame. With and without the kitty protocol; and
// without it, a second Ctrl+Z after another key is a press of its own.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/posix/pty_harness.h"

namespace bgz::pty {
namespace {

const std::string level_hint = "尝试着使用W,A,S,D控制角色进入大门吧!";
constexpr int left_ctrl = 57442;

class StorySkip : public ::testing::TestWithParam<Replies> {
protected:
    bool kitty() const { return GetParam() == Replies::kitty; }

    void tap(Game& g, char key) {
        if (kitty()) {
            g.send(kitty_press(key));
            g.send(kitty_release(key));
        } else {
            g.send(std::string(1, key));
        }
    }

    // Ctrl+Z held for hold_ms as a terminal sends it: the press, then after
    // the key-repeat delay one repeat every 30 ms, then the release.
    void hold_ctrl_z(Game& g, int delay_ms, int hold_ms) {
        g.send(kitty() ? kitty_press(left_ctrl) + kitty_press('z', 4) : "\x1a");
        g.read_for(delay_ms);
        for (int t = delay_ms; t < hold_ms; t += 30) {
            g.send(kitty() ? kitty_repeat('z', 4) : "\x1a");
            g.read_for(30);
        }
        if (kitty()) g.send(kitty_release('z', 4) + kitty_release(left_ctrl));
    }
};

TEST_P(StorySkip, TheHeldSkipKeyAnswersNothingAfterTheStory) {
    Options o;
    o.args = {"--encoding", "utf-8"};
    o.replies = GetParam();
    Game g(o);
    ASSERT_TRUE(g.started());
    ASSERT_FALSE(try_log_in(g).empty()) << g.output();
    size_t mark = g.output().size();
    tap(g, '1');
    ASSERT_TRUE(g.read_until("第一关:初探矩阵(冒险中)", mark)) << g.since(mark);
    tap(g, '4');
    ASSERT_TRUE(g.read_until("你重重摔落在地上", mark, 8000)) << g.since(mark);

    // Both the typical and the longest repeat delay of a terminal.
    hold_ctrl_z(g, 250, 900);
    EXPECT_TRUE(g.read_until("按任意键继续游戏", mark)) << g.since(mark);
    g.read_for(300);
    EXPECT_EQ(g.since(mark).find(level_hint), std::string::npos) << "the skip key answered the wait";

    size_t before_key = g.output().size();
    tap(g, 'x');
    ASSERT_TRUE(g.read_until(level_hint, before_key)) << g.since(before_key);
    g.read_for(300);
    // Still in the level: no way back to the chapter menu.
    EXPECT_EQ(g.since(before_key).find("第一关:初探矩阵"), std::string::npos) << g.since(before_key);

    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    EXPECT_TRUE(st && WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
}

// Without release events, a Ctrl+Z that skipped the story, another key,
// and Ctrl+Z again at once: the other key ended the first one's repeat,
// so the second is a press of its own and leaves the level.
TEST(StorySkipPlain, CtrlZAnotherKeyAndCtrlZAgainLeaveTheLevelAtOnce) {
    Game g(utf8(Replies::da_only));
    ASSERT_TRUE(g.started());
    ASSERT_FALSE(try_log_in(g).empty()) << g.output();
    size_t mark = g.output().size();
    g.send("1");
    ASSERT_TRUE(g.read_until("第一关:初探矩阵(冒险中)", mark)) << g.since(mark);
    mark = g.output().size();
    g.send("4");
    ASSERT_TRUE(g.read_until("你重重摔落在地上", mark, 8000)) << g.since(mark);
    long long first = now_ms();
    g.send("\x1a");
    ASSERT_TRUE(g.read_until("按任意键继续游戏", mark)) << g.since(mark);
    mark = g.output().size();
    g.send("x");
    ASSERT_TRUE(g.read_until(level_hint, mark)) << g.since(mark);
    g.read_until("\x1b[?2026l", g.output().find(level_hint, mark));  // the level's first frame, whole
    mark = g.output().size();
    long long second = now_ms();
    g.send("\x1a");
    EXPECT_TRUE(g.read_until(main_menu_title, mark)) << g.since(mark);  // the level is left
    std::cout << "Ctrl+Z again " << second - first << " ms after the first\n";
    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    EXPECT_TRUE(st && WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
}

INSTANTIATE_TEST_SUITE_P(Terminals, StorySkip, ::testing::Values(Replies::da_only, Replies::kitty),
                         [](const ::testing::TestParamInfo<Replies>& i) {
                             return std::string(i.param == Replies::kitty ? "Kitty" : "NoProtocol");
                         });

}  // namespace
}  // namespace bgz::pty
