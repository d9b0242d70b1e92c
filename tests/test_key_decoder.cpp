#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace bgz {
namespace {

using T = InputEvent::Type;
using A = KeyAction;

struct Case {
    std::string bytes;
    bool final;
    size_t length;  // 0: needs more bytes
    T type;
    int vk;
    A action;
    bool ctrl, modifier, quit;
};

TEST(KeyDecoder, DecodesOneEventAtTheStart) {
    const Case cases[] = {
        // Legacy bytes: letters either case, digits, control bytes as Ctrl.
        {"w", false, 1, T::key, 'W', A::press, false, false, false},
        {"W", false, 1, T::key, 'W', A::press, false, false, false},
        {"7", false, 1, T::key, '7', A::press, false, false, false},
        {"ds", false, 1, T::key, 'D', A::press, false, false, false},
        {"\x1a", false, 1, T::key, 'Z', A::press, true, false, false},
        {"\x05", false, 1, T::key, 'E', A::press, true, false, false},
        {"\x01", false, 1, T::key, 'A', A::press, true, false, false},
        {"\x13", false, 1, T::key, 'S', A::press, true, false, false},
        {"\x09", false, 1, T::key, 'I', A::press, true, false, false},
        {"\x03", false, 1, T::key, 'C', A::press, true, false, true},
        {"\r", false, 1, T::key, vk_return, A::press, false, false, false},
        {"\n", false, 1, T::key, vk_return, A::press, false, false, false},
        {" ", false, 1, T::key, vk_space, A::press, false, false, false},
        {"\x7f", false, 1, T::key, vk_back, A::press, false, false, false},
        {"+", false, 1, T::key, 0, A::press, false, false, false},
        // Escape sequences: keys the game has no code for, or need more.
        {"\x1b", false, 0, T::none, 0, A::press, false, false, false},
        {"\x1b", true, 1, T::key, vk_escape, A::press, false, false, false},
        {"\x1b[", false, 0, T::none, 0, A::press, false, false, false},
        {"\x1b[1;5", false, 0, T::none, 0, A::press, false, false, false},
        {"\x1b[1;5", true, 5, T::none, 0, A::press, false, false, false},
        {"\x1b[Aw", false, 3, T::key, 0, A::press, false, false, false},
        {"\x1b[1;5C", false, 6, T::key, 0, A::press, false, false, false},
        {"\x1b[5~", false, 4, T::key, 0, A::press, false, false, false},
        {"\x1b[200~", false, 6, T::none, 0, A::press, false, false, false},
        {"\x1bOP", false, 3, T::key, 0, A::press, false, false, false},
        {"\x1bO", false, 0, T::none, 0, A::press, false, false, false},
        {"\x1bw", false, 2, T::key, 0, A::press, false, false, false},  // Alt+W
        {"\x1b\x1b[A", false, 1, T::key, vk_escape, A::press, false, false, false},
        {"\x1b[1\x03", false, 3, T::none, 0, A::press, false, false, false},  // cut by a control byte
        {"\x1b[12;24R", false, 8, T::none, 0, A::press, false, false, false},  // cursor report
        {"\x1b[I", false, 3, T::focus_in, 0, A::press, false, false, false},
        {"\x1b[O", false, 3, T::focus_out, 0, A::press, false, false, false},
        // Replies to the start-up queries.
        {"\x1b[?0u", false, 5, T::kitty_flags, 0, A::press, false, false, false},
        {"\x1b[?62;22c", false, 9, T::device_attributes, 0, A::press, false, false, false},
        {"\x1b[?62;2", false, 0, T::none, 0, A::press, false, false, false},
        // Kitty keyboard protocol, flags 11.
        {"\x1b[119u", false, 6, T::key, 'W', A::press, false, false, false},
        {"\x1b[119;1:2u", false, 10, T::key, 'W', A::repeat, false, false, false},
        {"\x1b[119;1:3u", false, 10, T::key, 'W', A::release, false, false, false},
        {"\x1b[119;2u", false, 8, T::key, 'W', A::press, false, false, false},  // Shift+W
        {"\x1b[48u", false, 5, T::key, '0', A::press, false, false, false},
        {"\x1b[57399u", false, 8, T::key, '0', A::press, false, false, false},  // keypad 0
        {"\x1b[13u", false, 5, T::key, vk_return, A::press, false, false, false},
        {"\x1b[27u", false, 5, T::key, vk_escape, A::press, false, false, false},
        {"\x1b[99;5u", false, 7, T::key, 'C', A::press, false, false, true},
        {"\x1b[99;5:3u", false, 9, T::key, 'C', A::release, false, false, false},
        {"\x1b[99u", false, 5, T::key, 'C', A::press, false, false, false},
        {"\x1b[57442u", false, 8, T::key, vk_control, A::press, false, true, false},
        {"\x1b[57448;5:3u", false, 12, T::key, vk_control, A::release, false, true, false},
        {"\x1b[57441;2u", false, 10, T::key, 0, A::press, false, true, false},  // Shift
        {"\x1b[1;1:3A", false, 8, T::key, 0, A::release, false, false, false},
        {"\x1b[3;1:2~", false, 8, T::key, 0, A::repeat, false, false, false},
        {"\x1b[122;5u", false, 8, T::key, 'Z', A::press, false, false, false},
        {"\x1b[97:65;2u", false, 10, T::key, 'A', A::press, false, false, false},
        // UTF-8 and stray bytes: some key, never a crash.
        {"\xe6\x88\x91", false, 3, T::key, 0, A::press, false, false, false},
        {"\xe6\x88", false, 0, T::none, 0, A::press, false, false, false},
        {"\xe6\x88", true, 2, T::key, 0, A::press, false, false, false},
        {"\xe6w", false, 1, T::key, 0, A::press, false, false, false},
        {"\xff", false, 1, T::key, 0, A::press, false, false, false},
    };
    for (const Case& c : cases) {
        Decoded d = decode_input(c.bytes, c.final);
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + (c.final ? " final" : ""));
        ASSERT_EQ(d.length, c.length);
        if (c.length == 0) continue;
        EXPECT_EQ(d.event.type, c.type);
        EXPECT_EQ(d.event.vk, c.vk);
        EXPECT_EQ(d.event.action, c.action);
        EXPECT_EQ(d.event.ctrl, c.ctrl);
        EXPECT_EQ(d.event.modifier, c.modifier);
        EXPECT_EQ(d.event.quit, c.quit);
    }
}

TEST(KeyDecoder, KittyKeysCarryTheirModifierBits) {
    EXPECT_EQ(decode_input("\x1b[119;5u", false).event.mods, 4);
    EXPECT_EQ(decode_input("\x1b[119;1:3u", false).event.mods, 0);
    EXPECT_EQ(decode_input("\x1b[119u", false).event.mods, -1);
    EXPECT_TRUE(decode_input("\x1b[119u", false).event.escape_code);
    EXPECT_FALSE(decode_input("w", false).event.escape_code);
    EXPECT_EQ(decode_input("\x1b[?11u", false).event.flags, 11);
}

TEST(KeyDecoder, EndlessSequenceIsDroppedAtItsCapInsteadOfWaitedFor) {
    std::string noise = "\x1b[" + std::string(100, '1') + "u";
    EXPECT_EQ(decode_input(noise, false).length, 64u);
    EXPECT_EQ(decode_input(noise.substr(0, 64), false).length, 64u);  // the same from a shorter read
    EXPECT_EQ(decode_input(noise.substr(0, 63), false).length, 0u);
}

TEST(KeyDecoder, ControlStringsAreDroppedWhole) {
    const std::string long_body(5000, '2');
    struct StringCase {
        std::string bytes;
        bool final;
        size_t length;  // 0: needs more bytes
        bool key;       // the bytes taken count as a key press
    } cases[] = {
        // Whole, ended by BEL or ST: OSC, DCS, APC, PM, SOS.
        {"\x1b]0;title\x07" "0", false, 10, false},
        {"\x1b]0;title\x1b\\" "0", false, 11, false},
        {"\x1bP1$r0m\x1b\\", false, 9, false},
        {"\x1b_Gf=24;OK\x1b\\" "2", false, 12, false},
        {"\x1b^private 0\x07", false, 12, false},
        {"\x1bXstring 1\x1b\\", false, 12, false},
        {"\x1b]\x07", false, 3, false},
        // Cut in the middle: more bytes are awaited, or the rest goes.
        {"\x1b]0;tit", false, 0, false},
        {"\x1b]0;tit", true, 7, false},
        {"\x1b_Gf=24\x1b", false, 0, false},  // ESC may be the start of ST
        {"\x1b_Gf=24\x1b", true, 8, false},
        {"\x1b]", false, 0, false},
        {"\x1b]", true, 2, true},  // Alt with ]
        {"\x1bP", true, 2, true},
        // Cut off by the next sequence, which stays.
        {"\x1b]0;ti\x1b[99;5u", false, 6, false},
        // Over-long: dropped up to the cap without waiting for its end.
        {"\x1b]" + long_body, false, 4096, false},
        {"\x1b]" + long_body, true, 4096, false},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)) + (c.final ? " final" : ""));
        Decoded d = decode_input(c.bytes, c.final);
        ASSERT_EQ(d.length, c.length);
        EXPECT_EQ(d.event.type, c.key ? T::key : T::none);
        EXPECT_EQ(d.event.vk, 0);
    }
}

TEST(KeyDecoder, NoKeyOfAControlStringReachesTheGame) {
    // The bytes that used to save the game (its 0) and open level 8 (its 2).
    for (std::string in : {std::string("\x1b]0;title\x07"), std::string("\x1b_Gf=24;s=10,v=20;AAAA\x1b\\")}) {
        std::vector<int> vks;
        for (size_t pos = 0; pos < in.size();) {
            Decoded d = decode_input(std::string_view(in).substr(pos), true);
            ASSERT_GT(d.length, 0u);
            pos += d.length;
            if (d.event.type == T::key) vks.push_back(d.event.vk);
        }
        EXPECT_TRUE(vks.empty()) << ::testing::PrintToString(in);
    }
}

TEST(KeyDecoder, StreamOfMixedInputDecodesEveryByte) {
    // A whole burst split into events, as the console does.
    std::string in = "d\x1b[Bs\x1a\x1b[?0u\x1b[?62c\x1b[119;1:3u";
    std::vector<int> vks;
    for (size_t pos = 0; pos < in.size();) {
        Decoded d = decode_input(std::string_view(in).substr(pos), true);
        ASSERT_GT(d.length, 0u);
        pos += d.length;
        vks.push_back(d.event.vk);
    }
    EXPECT_EQ(vks, (std::vector<int>{'D', 0, 'S', 'Z', 0, 0, 'W'}));
}

}  // namespace
}  // namespace bgz
