// The real game in a pseudo-terminal, flooded: an escape sequence longer
// than the decoder waits for in a level, and a paste of 100 MB at the main
// menu, after which a key is answered and the memory stayed small.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/posix/game_steps.h"

namespace bgz::pty {
namespace {

const std::string level_hint = "尝试着使用W,A,S,D控制角色进入大门吧!";

// The most the game may hold while a paste goes by: far below the paste
// itself. The address sanitizer adds its shadow memory and its quarantine
// of freed blocks to every process it is built into.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BGZ_FLOODS_UNDER_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(BGZ_FLOODS_UNDER_ASAN)
constexpr long peak_bound_kib = 64 * 1024;
#else
constexpr long peak_bound_kib = 32 * 1024;
#endif

TEST(Floods, LongEscapeSequenceInALevelMovesNobody) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    log_in(g);
    size_t mark = g.output().size();
    g.send("1");
    ASSERT_TRUE(g.read_until("第一关:初探矩阵(冒险中)", mark)) << g.since(mark);
    g.send("4");
    ASSERT_TRUE(g.read_until("你重重摔落在地上", mark)) << g.since(mark);
    g.send("\x1a");  // skips the story
    ASSERT_TRUE(g.read_until("按任意键继续游戏", mark)) << g.since(mark);
    g.send("x");
    ASSERT_TRUE(g.read_until(level_hint, mark)) << g.since(mark);
    g.read_until("\x1b[?2026l", g.output().find(level_hint, mark));

    // Its last byte ends it: the sequence answers no wait and draws nothing.
    mark = g.output().size();
    g.send("\x1b[" + std::string(62, '0') + "d");
    g.read_for(300);  // input pacing: a frame would have come by now
    EXPECT_EQ(g.since(mark), "");
    // A key after it moves the player.
    g.send("d");
    EXPECT_TRUE(g.read_until("我", mark)) << g.since(mark);
    g.send("\x03");
    EXPECT_TRUE(g.wait_exit().has_value());
}

TEST(Floods, APasteOfAHundredMegabytesIsDroppedAsItComesAndTheNextKeyIsAnswered) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    log_in(g);
    // Text with no key the main menu answers but Enter.
    const size_t size = 100u << 20;
    long long start = now_ms();
    g.send_flood("hello, world 你好\r\n", size);
    long long pasted = now_ms();
    size_t mark = g.output().size();
    g.send("1");
    // The bound is against a hang only: a build with sanitizers on a loaded
    // machine decodes the tail of the paste much more slowly. The time
    // taken is printed below.
    ASSERT_TRUE(g.read_until("第一关:初探矩阵(冒险中)", mark, 120000)) << g.since(mark);
    long long answered = now_ms();
    long peak = g.peak_rss_kib();
    std::cout << "paste of " << (size >> 20) << " MB: written in " << pasted - start << " ms, the key after it "
              << "answered in " << answered - pasted << " ms, peak RSS " << peak / 1024.0 << " MB\n";
    if (peak >= 0) {
        EXPECT_LT(peak, peak_bound_kib);
    }
    g.send("\x03");
    EXPECT_TRUE(g.wait_exit().has_value());
}

}  // namespace
}  // namespace bgz::pty
