#include "term/held_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/console.h"

namespace bgz {
namespace {

// The events of a byte string, as the terminal sent them.
std::vector<InputEvent> events(const std::string& bytes) {
    std::vector<InputEvent> out;
    for (size_t pos = 0; pos < bytes.size();) {
        Decoded d = decode_input(std::string_view(bytes).substr(pos), true);
        pos += d.length;
        out.push_back(d.event);
    }
    return out;
}

using Mode = HeldKeys::Mode;
constexpr long long chord_window = 20;

TEST(HeldKeysFallback, BurstIsHeldTogetherUntilNewerInputOrTheNextWait) {
    HeldKeys h(Mode::fallback, chord_window);
    h.feed(events("ds"), 1000);
    EXPECT_TRUE(h.held('D', 1000));
    EXPECT_TRUE(h.held('S', 1000));
    EXPECT_FALSE(h.held('A', 1000));
    h.feed(events("a"), 1040);  // newer input replaces the burst
    EXPECT_TRUE(h.held('A', 1040));
    EXPECT_FALSE(h.held('D', 1040));
    h.begin_wait(1041);
    EXPECT_FALSE(h.held('A', 1041));
}

TEST(HeldKeysFallback, KeysWithinTheChordWindowAreHeldTogether) {
    // D, then S 20 ms later: one chord with a window of 30 ms, two keys
    // apart with none.
    const std::pair<long long, bool> cases[] = {{30, true}, {20, true}, {10, false}, {0, false}};
    for (auto [window, together] : cases) {
        HeldKeys h(Mode::fallback, window);
        h.feed(events("d"), 1000);
        h.feed(events("s"), 1020);
        EXPECT_TRUE(h.held('S', 1020)) << window;
        EXPECT_EQ(h.held('D', 1020), together) << window;
    }
}

TEST(HeldKeysFallback, ControlByteHoldsCtrlAndItsLetter) {
    HeldKeys h(Mode::fallback, chord_window);
    h.feed(events("\x1a"), 0);
    EXPECT_TRUE(h.held(vk_control, 0));
    EXPECT_TRUE(h.held('Z', 0));
    h.feed(events("z"), 500);
    EXPECT_FALSE(h.held(vk_control, 500));
    EXPECT_TRUE(h.held('Z', 500));
}

TEST(HeldKeysFallback, RepliesAndFocusInDoNotCountAsNewerInput) {
    HeldKeys h(Mode::fallback, chord_window);
    h.feed(events("w"), 0);
    h.feed(events("\x1b[?62c\x1b[I"), 50);
    EXPECT_TRUE(h.held('W', 50));
    h.feed(events("\x1b[O"), 60);  // focus lost: nothing is held
    EXPECT_FALSE(h.held('W', 60));
}

TEST(HeldKeysFallback, TapCountsForItsWindowOnly) {
    HeldKeys h(Mode::fallback, chord_window);
    h.feed(events("w"), 1000);
    EXPECT_TRUE(h.held('W', 1000 + HeldKeys::tap_hold_ms - 1));
    EXPECT_FALSE(h.held('W', 1000 + HeldKeys::tap_hold_ms));
}

// One character per 50 ms frame of the jet pack, W held or not, for W held
// from 0 ms: the first byte, the terminal's initial delay of 500 ms, then a
// repeat every interval until the key is let go at 1500 ms.
std::string jet_pack_frames(HeldKeys& h, long long interval, long long jitter = 0) {
    std::vector<long long> arrivals = {0};
    int i = 0;
    for (long long t = 500; t <= 1500; t += interval) arrivals.push_back(t + (i++ % 2 ? jitter : 0));
    size_t next = 0;
    std::string polls;
    for (long long t = 0; t <= 1700; t += 50) {
        while (next < arrivals.size() && arrivals[next] <= t) h.feed(events("w"), arrivals[next++]);
        polls += h.held('W', t) ? 'W' : '.';
    }
    return polls;
}

TEST(HeldKeysFallback, RepeatIntervalIsLearnedAndLettingGoShowsWithinOneFrame) {
    // Rises on the tap, falls through the initial delay, rises through the
    // repeats, and falls in the first frame after the last repeat.
    struct Case {
        long long interval, jitter;
        const char* frames;
    };
    const Case cases[] = {
        // Last repeat at 1490, held to 1539: the frame at 1550 falls.
        {33, 0, "WW........WWWWWWWWWWWWWWWWWWWWW...."},
        {40, 0, "WW........WWWWWWWWWWWWWWWWWWWWWW..."},  // at 1500, held to 1560
        {25, 0, "WW........WWWWWWWWWWWWWWWWWWWWW...."},  // at 1500, held to 1537
        {33, 6, "WW........WWWWWWWWWWWWWWWWWWWWW...."},  // every other repeat 6 ms late
    };
    for (const Case& c : cases) {
        HeldKeys h(Mode::fallback, chord_window);
        EXPECT_EQ(jet_pack_frames(h, c.interval, c.jitter), c.frames) << c.interval << " " << c.jitter;
        EXPECT_NEAR(static_cast<double>(h.repeat_interval_ms()), static_cast<double>(c.interval),
                    static_cast<double>(c.jitter))
            << c.interval;
    }
}

TEST(HeldKeysExact, PressRepeatAndReleaseKeepTheSetExact) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[119u"), 0);
    h.feed(events("\x1b[119;1:2u"), 500);
    EXPECT_TRUE(h.held('W', 520));
    h.feed(events("\x1b[119;1:2u\x1b[100u"), 530);
    EXPECT_TRUE(h.held('W', 530));
    EXPECT_TRUE(h.held('D', 530));
    h.feed(events("\x1b[119;1:3u"), 560);
    h.next_frame(560);
    EXPECT_FALSE(h.held('W', 560));
    EXPECT_TRUE(h.held('D', 560));
    h.begin_wait(570);  // a wait forgets nothing that is really down
    EXPECT_TRUE(h.held('D', 570));
    h.release_all();
    EXPECT_FALSE(h.held('D', 570));
}

TEST(HeldKeysExact, PressAndReleaseBetweenTwoFramesCountForOneFrame) {
    HeldKeys h(Mode::exact, chord_window);
    h.next_frame(0);  // the jet pack sleeps from 0 to 50 ms
    h.feed(events("\x1b[119u\x1b[119;1:3u"), 20);
    EXPECT_TRUE(h.held('W', 50));
    EXPECT_TRUE(h.held('W', 50));  // every test of that frame sees it
    EXPECT_FALSE(h.down('W', 50));  // though it is up: line input need not wait for it
    h.next_frame(50);
    EXPECT_FALSE(h.held('W', 100));
    // A press nobody tests stops counting after a tap's time.
    h.feed(events("\x1b[48u\x1b[48;1:3u"), 200);
    h.next_frame(250);
    EXPECT_TRUE(h.held('0', 250));
    h.next_frame(200 + HeldKeys::tap_hold_ms);
    EXPECT_FALSE(h.held('0', 400));
}

TEST(HeldKeysExact, AKeyNobodyTestedWhileItRepeatedIsUpOnceReleased) {
    // Ctrl+Z held through the jet-pack flight, which tests neither, and
    // let go as the crash story begins: the story's first test must not
    // take it for a press.
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[122u"), 0);
    for (long long t = 500; t <= 2000; t += 30) {
        h.feed(events("\x1b[122;1:2u"), t);
        h.next_frame(t);
    }
    h.feed(events("\x1b[122;1:3u"), 2010);
    h.next_frame(2020);
    EXPECT_FALSE(h.held('Z', 2020));
}

TEST(HeldKeysExact, KeyWhoseReleaseIsLostCountsAsLetGo) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[115u"), 0);  // S down; its release never comes
    EXPECT_TRUE(h.held('S', 0));
    h.next_frame(0);
    EXPECT_TRUE(h.held('S', HeldKeys::lost_release_ms));
    EXPECT_FALSE(h.held('S', HeldKeys::lost_release_ms + 1));
    // Repeats keep a held key down however long it is held.
    h.feed(events("\x1b[119u"), 1000);
    for (long long t = 1500; t < 3000; t += 33) h.feed(events("\x1b[119;1:2u"), t);
    h.next_frame(3000);
    EXPECT_TRUE(h.held('W', 3000));
    // A terminal whose repeats start later than usual raises the limit.
    h.feed(events("\x1b[119;1:3u\x1b[100u"), 4000);
    h.feed(events("\x1b[100;1:2u"), 4900);
    h.feed(events("\x1b[100;1:3u\x1b[97u"), 5000);
    h.next_frame(5000);
    EXPECT_TRUE(h.held('A', 5000 + HeldKeys::lost_release_ms + 100));
}

TEST(HeldKeysExact, SecondPressWithoutReleaseSwitchesToTheFallbackForGood) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[115u"), 0);
    h.feed(events("\x1b[115;1:3u"), 80);
    h.feed(events("\x1b[115u"), 1000);
    EXPECT_EQ(h.mode(), Mode::exact);  // released between: all is well
    h.feed(events("\x1b[119u"), 1500);
    h.feed(events("\x1b[115u"), 2000);  // S again, its release lost
    EXPECT_EQ(h.mode(), Mode::fallback);
    EXPECT_FALSE(h.held('W', 2000));
    EXPECT_TRUE(h.held('S', 2000));
    EXPECT_FALSE(h.held('S', 2000 + HeldKeys::tap_hold_ms));
    // Events are timed now; releases say nothing and no press is latched.
    h.feed(events("\x1b[100u\x1b[100;1:3u"), 3000);
    EXPECT_TRUE(h.held('D', 3050));
    h.next_frame(3050);
    EXPECT_FALSE(h.held('D', 3000 + HeldKeys::tap_hold_ms));
}

TEST(HeldKeysExact, CtrlComesFromTheCtrlKeys) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[57442u"), 0);
    EXPECT_TRUE(h.held(vk_control, 0));
    h.feed(events("\x1b[122;5u"), 10);
    EXPECT_TRUE(h.held('Z', 10));
    EXPECT_TRUE(h.held(vk_control, 10));
    // The release of Ctrl may carry the Ctrl bit or not: its own event counts.
    h.feed(events("\x1b[57442;5:3u"), 20);
    EXPECT_FALSE(h.held(vk_control, 20));
    h.feed(events("\x1b[57448;1u"), 30);
    EXPECT_TRUE(h.held(vk_control, 30));
    h.feed(events("\x1b[57448;5:3u"), 40);
    EXPECT_FALSE(h.held(vk_control, 40));
}

TEST(HeldKeysExact, ModifierBitsOfOtherKeysMendALostCtrlEvent) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[57442u"), 0);
    h.feed(events("\x1b[122;1u"), 10);  // Z without Ctrl: its release was lost
    EXPECT_FALSE(h.held(vk_control, 10));
    h.feed(events("\x1b[119;5u"), 20);  // W with Ctrl: its press was lost
    EXPECT_TRUE(h.held(vk_control, 20));
}

TEST(HeldKeysExact, PlainBytesWithoutEventsAreTimed) {
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("w"), 0);
    EXPECT_TRUE(h.held('W', 0));
    EXPECT_FALSE(h.held('W', HeldKeys::tap_hold_ms));
}

TEST(HeldKeys, OnlyAPressOrRepeatOfAKeyEndsAWait) {
    const std::pair<const char*, bool> cases[] = {
        {"w", true},
        {"\x1b[119u", true},
        {"\x1b[119;1:2u", true},
        {"\x1b[119;1:3u", false},
        {"\x1b[57442u", false},
        {"\x1b[57441u", false},
        {"\x1b[A", true},
        {"\x1b[?62c", false},
        {"\x1b[O", false},
        {"\x1b", true},
    };
    for (auto [bytes, ends] : cases) EXPECT_EQ(HeldKeys::ends_wait(events(bytes).at(0)), ends) << bytes;
}

// A swallowed key (it skipped a story) is let go at once; its key repeats
// are dropped until it is released (exact) or its repeats stop (fallback).
TEST(HeldKeysSwallow, RepeatsOfTheSwallowedKeyAreDropped) {
    struct Step {
        long long at;
        std::string bytes;
        size_t kept;  // events left after filter()
        bool z_held;
    };
    struct Case {
        const char* label;
        Mode mode;
        std::string press;  // at 0, then swallow() at 10
        std::vector<Step> steps;
    } cases[] = {
        {"fallback: the first repeat after the delay, then the repeats, then a new press",
         Mode::fallback,
         "\x1a",
         {{500, "\x1a", 0, false}, {530, "\x1a", 0, false}, {560, "\x1a", 0, false}, {800, "\x1a", 1, true}}},
        {"fallback: another key is not swallowed", Mode::fallback, "\x1a", {{40, "d", 1, false}}},
        // The terminal repeats only the last key pressed.
        {"fallback: a press of another key ends the repeat: the next Ctrl+Z is a press",
         Mode::fallback,
         "\x1a",
         {{200, "x", 1, false}, {400, "\x1a", 1, true}}},
        {"fallback: so does a key within the repeat delay",
         Mode::fallback,
         "\x1a",
         {{100, "d", 1, false}, {150, "\x1a", 1, true}, {180, "\x1a", 1, true}}},
        {"exact: repeats and a press while down are dropped, a release ends it",
         Mode::exact,
         "\x1b[57442u\x1b[122;5u",
         {{300, "\x1b[122;5:2u", 0, false},
          {330, "\x1b[122;5u", 0, false},
          {360, "\x1b[122;5:3u", 1, false},
          {400, "\x1b[122;5u", 1, true}}},
    };
    for (const Case& c : cases) {
        HeldKeys h(c.mode, chord_window);
        h.feed(events(c.press), 0);
        EXPECT_TRUE(h.held('Z', 5)) << c.label;
        h.swallow(10);
        EXPECT_FALSE(h.held('Z', 10)) << c.label;
        for (const Step& s : c.steps) {
            std::vector<InputEvent> burst = events(s.bytes);
            h.filter(burst, s.at);
            EXPECT_EQ(burst.size(), s.kept) << c.label << " at " << s.at;
            h.feed(burst, s.at);
            EXPECT_EQ(h.held('Z', s.at), s.z_held) << c.label << " at " << s.at;
        }
    }
}

TEST(HeldKeysFallback, APressCountsUntilATestHasSeenItHoweverLongItsFrame) {
    HeldKeys h(Mode::fallback, chord_window);
    h.feed(events("\r"), 1000);  // the key that ended a wait
    h.wait_ended();
    EXPECT_FALSE(h.press_untested());
    EXPECT_TRUE(h.held(vk_return, 1000));
    // Inside the frame it began, after that frame's tests: a press that
    // the next wait must not miss, however late the wait begins.
    h.feed(events("1"), 1010);
    h.next_frame(1500);
    h.begin_wait(1500);
    EXPECT_TRUE(h.press_untested());  // the wait ends at once
    h.wait_ended();
    EXPECT_FALSE(h.press_untested());  // and only that one
    EXPECT_TRUE(h.held('1', 1501));
    EXPECT_TRUE(h.held('1', 1700));  // through the frame of its first test
    EXPECT_FALSE(h.held(vk_return, 1501));
    h.next_frame(1750);
    EXPECT_FALSE(h.held('1', 1750));
    // A key no test looks at ends one wait, not every one after it, and
    // does not count after the next wait.
    h.feed(events("x"), 2000);
    h.begin_wait(2000);
    EXPECT_TRUE(h.press_untested());
    h.wait_ended();
    h.begin_wait(2050);
    EXPECT_FALSE(h.press_untested());
    EXPECT_FALSE(h.held('X', 2050));
    // Newer input overtakes a press nobody saw.
    h.feed(events("q"), 3000);
    h.feed(events("w"), 3100);
    EXPECT_FALSE(h.held('Q', 3100));
    EXPECT_TRUE(h.held('W', 3100));
}

TEST(HeldKeysExact, AChordTappedInOnePacketIsAChord) {
    // Ctrl's press and release around the letter's, all at once (a quick
    // tap read late, or a console that makes key events from a byte).
    HeldKeys h(Mode::exact, chord_window);
    h.feed(events("\x1b[57442u\x1b[122;5u\x1b[122;5:3u\x1b[57442;5:3u"), 0);
    EXPECT_TRUE(h.held(vk_control, 10));
    EXPECT_TRUE(h.held('Z', 10));
    h.next_frame(20);  // the frame that saw the chord is over
    EXPECT_FALSE(h.held(vk_control, 20));
    EXPECT_FALSE(h.held('Z', 20));
}

}  // namespace
}  // namespace bgz
