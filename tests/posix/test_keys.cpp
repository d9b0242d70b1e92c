// The real game in a pseudo-terminal: how soon a key's frame comes, and keys
// pressed together, with and without the keyboard protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/posix/game_steps.h"

namespace bgz::pty {
namespace {

const std::string sync_off = "\x1b[?2026l";
// Page 2's first setting: a frame sent as its changes still sends this row
// whole, as no glyph of it is where page 1 has the same one.
const std::string page1 = "控制台(第1页)", page2 = "剧情显示调节";

// The shortest wait the game has on the way from a key to its frame when
// the chord window is off: a lone ESC becomes the Escape key after it.
constexpr long long escape_timeout_ms = 50;

Options with(Replies replies, const std::string& window) {
    Options o = utf8(replies);
    o.args.push_back("--chord-window");
    o.args.push_back(window);
    return o;
}

std::string press(Replies replies, char key) {
    return replies == Replies::kitty ? kitty_press(key) + kitty_release(key) : std::string(1, key);
}

// Opens the console settings (Ctrl+E) from the main menu.
void open_console(Game& g, Replies replies) {
    size_t mark = g.output().size();
    g.send(replies == Replies::kitty
               ? kitty_press(57442) + kitty_press('e', 4) + kitty_release('e', 4) + kitty_release(57442, 4)
               : "\x05");
    ASSERT_TRUE(g.read_until(page1, mark)) << g.since(mark);
    g.read_until(sync_off, g.output().find(page1, mark));
}

// Turns the console's page eight times (D forward, A back); the time from
// each key to the end of its frame, in milliseconds.
std::vector<long long> page_turns(Game& g, Replies replies) {
    std::vector<long long> times;
    for (int i = 0; i < 8; ++i) {
        size_t mark = g.output().size();
        long long sent = now_ms();
        g.send(press(replies, i % 2 ? 'a' : 'd'));
        EXPECT_TRUE(g.read_until(sync_off, mark)) << g.since(mark);
        times.push_back(now_ms() - sent);
    }
    return times;
}

long long median(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(Keys, WithoutAChordWindowOrWithReleasesAFrameWaitsForNoTimer) {
    // The kitty terminal has releases and must not pay the window of 100 ms
    // set here; the other terminal has the window off.
    struct Case {
        Replies replies;
        const char* window;
    };
    for (const Case& c : {Case{Replies::kitty, "100"}, Case{Replies::da_only, "0"}}) {
        Game g(with(c.replies, c.window));
        ASSERT_TRUE(g.started());
        log_in(g);
        open_console(g, c.replies);
        // The frames come before any timer of the game could have fired:
        // the shortest is the escape timeout, and the window would be 100.
        std::vector<long long> times = page_turns(g, c.replies);
        EXPECT_LT(median(times), escape_timeout_ms) << ::testing::PrintToString(times);
    }
}

TEST(Keys, ChordWindowMakesEveryKeyWaitForItsEnd) {
    // The other side of the test above: where the window is on, no frame
    // comes before it has passed.
    Game g(with(Replies::da_only, "100"));
    ASSERT_TRUE(g.started());
    log_in(g);
    open_console(g, Replies::da_only);
    std::vector<long long> times = page_turns(g, Replies::da_only);
    EXPECT_GE(*std::min_element(times.begin(), times.end()), 100) << ::testing::PrintToString(times);
}

TEST(Keys, KeysPressedWithinTheChordWindowActTogether) {
    // '1' then 'D' 20 ms later on the console's first page: together, '1'
    // is tested first and decides (easy mode, page 1 stays); apart, D then
    // turns the page.
    struct Case {
        const char* window;
        bool together;
    };
    for (const Case& c : {Case{"100", true}, Case{"50", true}, Case{"0", false}}) {
        Game g(with(Replies::da_only, c.window));
        ASSERT_TRUE(g.started());
        log_in(g);
        open_console(g, Replies::da_only);
        size_t mark = g.output().size();
        g.send("1");
        struct timespec gap = {0, 20 * 1000000L};  // the second finger
        nanosleep(&gap, nullptr);
        g.send("d");
        ASSERT_TRUE(g.read_until("(已选择)", mark)) << g.since(mark);
        // B leaves for the main menu: what came before it is the pair's work.
        g.read_until(sync_off, g.output().find("(已选择)", mark));
        if (!c.together) {
            ASSERT_TRUE(g.read_until(page2, mark)) << g.since(mark);
        }
        size_t before_b = g.output().size();
        g.send("b");
        ASSERT_TRUE(g.read_until(main_menu_title, before_b)) << g.since(before_b);
        std::string pair = g.output().substr(mark, before_b - mark);
        EXPECT_EQ(pair.find(page2) == std::string::npos, c.together) << c.window << ": " << pair;
    }
}

}  // namespace
}  // namespace bgz::pty
