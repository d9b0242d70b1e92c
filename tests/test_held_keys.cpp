#include "platform/held_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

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

TEST(HeldKeysFallback, BurstIsHeldTogetherUntilNewerInputOrTheNextWait) {
    HeldKeys h(Mode::fallback);
    h.feed(events("ds"), 1000);
    EXPECT_TRUE(h.held('D', 1000));
    EXPECT_TRUE(h.held('S', 1000));
    EXPECT_FALSE(h.held('A', 1000));
    h.feed(events("a"), 1040);  // newer input replaces the burst
    EXPECT_TRUE(h.held('A', 1040));
    EXPECT_FALSE(h.held('D', 1040));
    h.begin_wait();
    EXPECT_FALSE(h.held('A', 1041));
}

TEST(HeldKeysFallback, BytesOfOneBurstMayArriveInPieces) {
    HeldKeys h(Mode::fallback);
    h.feed(events("d"), 1000);
    h.feed(events("s"), 1000 + HeldKeys::burst_window_ms);
    EXPECT_TRUE(h.held('D', 1031));
    EXPECT_TRUE(h.held('S', 1031));
}

TEST(HeldKeysFallback, ControlByteHoldsCtrlAndItsLetter) {
    HeldKeys h(Mode::fallback);
    h.feed(events("\x1a"), 0);
    EXPECT_TRUE(h.held(vk_control, 0));
    EXPECT_TRUE(h.held('Z', 0));
    h.feed(events("z"), 500);
    EXPECT_FALSE(h.held(vk_control, 500));
    EXPECT_TRUE(h.held('Z', 500));
}

TEST(HeldKeysFallback, RepliesAndFocusInDoNotCountAsNewerInput) {
    HeldKeys h(Mode::fallback);
    h.feed(events("w"), 0);
    h.feed(events("\x1b[?62c\x1b[I"), 50);
    EXPECT_TRUE(h.held('W', 50));
    h.feed(events("\x1b[O"), 60);  // focus lost: nothing is held
    EXPECT_FALSE(h.held('W', 60));
}

TEST(HeldKeysFallback, TapCountsForItsWindowOnly) {
    HeldKeys h(Mode::fallback);
    h.feed(events("w"), 1000);
    EXPECT_TRUE(h.held('W', 1000 + HeldKeys::tap_hold_ms - 1));
    EXPECT_FALSE(h.held('W', 1000 + HeldKeys::tap_hold_ms));
}

TEST(HeldKeysFallback, KeyRepeatKeepsTheJetPackRisingAndLettingGoShowsSoon) {
    // W held: the first byte, the terminal's initial delay, then a repeat
    // every 33 ms until the key is let go after the byte at 1500 ms.
    HeldKeys h(Mode::fallback);
    std::vector<long long> arrivals = {0};
    for (long long t = 500; t <= 1500; t += 33) arrivals.push_back(t);
    size_t next = 0;
    std::string polls;  // one character per 50 ms frame: W held or not
    for (long long t = 0; t <= 1800; t += 50) {
        while (next < arrivals.size() && arrivals[next] <= t) h.feed(events("w"), arrivals[next++]);
        polls += h.held('W', t) ? 'W' : '.';
    }
    // Rises on the tap, falls through the initial delay, rises through the
    // repeats, and falls again within three frames of the last byte.
    EXPECT_EQ(polls, "WW........WWWWWWWWWWWWWWWWWWWWWWW....");
}

TEST(HeldKeysExact, PressRepeatAndReleaseKeepTheSetExact) {
    HeldKeys h(Mode::exact);
    h.feed(events("\x1b[119u"), 0);
    EXPECT_TRUE(h.held('W', 5000));
    h.feed(events("\x1b[119;1:2u\x1b[100u"), 5000);
    EXPECT_TRUE(h.held('W', 5000));
    EXPECT_TRUE(h.held('D', 5000));
    h.feed(events("\x1b[119;1:3u"), 6000);
    EXPECT_FALSE(h.held('W', 6000));
    EXPECT_TRUE(h.held('D', 6000));
    h.begin_wait();  // a wait forgets nothing that is really down
    EXPECT_TRUE(h.held('D', 9000));
    h.release_all();
    EXPECT_FALSE(h.held('D', 9000));
}

TEST(HeldKeysExact, QuickTapIsSeenRightAfterItsPress) {
    HeldKeys h(Mode::exact);
    h.feed(events("\x1b[48u\x1b[48;1:3u"), 100);
    EXPECT_TRUE(h.held('0', 100 + HeldKeys::min_press_ms - 1));
    EXPECT_FALSE(h.held('0', 100 + HeldKeys::min_press_ms));
}

TEST(HeldKeysExact, CtrlComesFromTheCtrlKeys) {
    HeldKeys h(Mode::exact);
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
    HeldKeys h(Mode::exact);
    h.feed(events("\x1b[57442u"), 0);
    h.feed(events("\x1b[122;1u"), 10);  // Z without Ctrl: its release was lost
    EXPECT_FALSE(h.held(vk_control, 10));
    h.feed(events("\x1b[119;5u"), 20);  // W with Ctrl: its press was lost
    EXPECT_TRUE(h.held(vk_control, 20));
}

TEST(HeldKeysExact, PlainBytesWithoutEventsAreTimed) {
    HeldKeys h(Mode::exact);
    h.feed(events("w"), 0);
    EXPECT_TRUE(h.held('W', 0));
    EXPECT_FALSE(h.held('W', HeldKeys::tap_hold_ms));
}

TEST(HeldKeys, OnlyAPressOrRepeatOfAKeyEndsAWait) {
    const std::pair<const char*, bool> cases[] = {
        {"w", true},           {"\x1b[119u", true},   {"\x1b[119;1:2u", true}, {"\x1b[119;1:3u", false},
        {"\x1b[57442u", false}, {"\x1b[57441u", false}, {"\x1b[A", true},        {"\x1b[?62c", false},
        {"\x1b[O", false},     {"\x1b", true},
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
         Mode::fallback, "\x1a",
         {{500, "\x1a", 0, false}, {530, "\x1a", 0, false}, {560, "\x1a", 0, false},
          {800, "\x1a", 1, true}}},
        {"fallback: another key is not swallowed", Mode::fallback, "\x1a", {{40, "d", 1, false}}},
        {"exact: repeats and a press while down are dropped, a release ends it",
         Mode::exact, "\x1b[57442u\x1b[122;5u",
         {{300, "\x1b[122;5:2u", 0, false}, {330, "\x1b[122;5u", 0, false}, {360, "\x1b[122;5:3u", 1, false},
          {400, "\x1b[122;5u", 1, true}}},
    };
    for (const Case& c : cases) {
        HeldKeys h(c.mode);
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

TEST(HeldKeysExact, AChordTappedInOnePacketIsAChord) {
    // Ctrl's press and release around the letter's, all at once (a quick
    // tap read late, or a console that makes key events from a byte).
    HeldKeys h(Mode::exact);
    h.feed(events("\x1b[57442u\x1b[122;5u\x1b[122;5:3u\x1b[57442;5:3u"), 0);
    EXPECT_TRUE(h.held(vk_control, 10));
    EXPECT_TRUE(h.held('Z', 10));
    EXPECT_FALSE(h.held(vk_control, HeldKeys::min_press_ms));
}

}  // namespace
}  // namespace bgz
