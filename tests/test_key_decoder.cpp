#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/console.h"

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
        {"+", false, 1, T::key, vk_oem_plus, A::press, false, false, false},
        {"-", false, 1, T::key, vk_oem_minus, A::press, false, false, false},
        {"*", false, 1, T::key, 0, A::press, false, false, false},
        {"\x1b[43u", false, 5, T::key, vk_oem_plus, A::press, false, false, false},
        {"\x1b[57412u", false, 8, T::key, vk_subtract, A::press, false, false, false},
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

TEST(KeyDecoder, EscapeSequencesTooLongOrCutOffAreDroppedToTheirFinalByte) {
    using S = InputState;
    const std::string digits(100, '1');
    struct SeqCase {
        std::string bytes;
        bool final;
        S from;
        size_t length;  // 0: needs more bytes
        S state;  // after them
        int vk;  // of the key, -1 none
    } cases[] = {
        // Past the cap nothing waits: what came is dropped, the rest follows.
        {"\x1b[" + digits + "u", false, S::ground, 64, S::escape_sequence, -1},
        {("\x1b[" + digits).substr(0, 64), false, S::ground, 64, S::escape_sequence, -1},
        {("\x1b[" + digits).substr(0, 63), false, S::ground, 0, S::ground, -1},
        // Cut off by a pause: the same, at any length.
        {"\x1b[1;5", true, S::ground, 5, S::escape_sequence, -1},
        {"\x1b[", true, S::ground, 2, S::escape_sequence, -1},
        // Its rest, up to and with its final byte, however long.
        {digits + ";1:3u1", false, S::escape_sequence, 105, S::ground, -1},
        {digits, true, S::escape_sequence, 100, S::escape_sequence, -1},
        {"~", false, S::escape_sequence, 1, S::ground, -1},
        // Cut off by what is no part of one, which is decoded as itself.
        {"\x03", false, S::escape_sequence, 1, S::ground, 'C'},
        {"12\x1b[119u", false, S::escape_sequence, 2, S::ground, -1},
        {"\x1b[119u", false, S::escape_sequence, 6, S::ground, 'W'},
        // CAN ends a sequence or a control string and is no key itself.
        {"1\x18"
         "w",
         false, S::escape_sequence, 2, S::ground, -1},
        {"\x18"
         "w",
         false, S::escape_sequence, 1, S::ground, -1},
        {"\x1b[12\x18"
         "w",
         false, S::ground, 5, S::ground, -1},
        {"\x1b\x18"
         "w",
         false, S::ground, 2, S::ground, -1},
        {"\x1bO\x18"
         "w",
         false, S::ground, 3, S::ground, -1},
        {"title\x18"
         "w",
         false, S::control_string, 6, S::ground, -1},
        {"\x1b]0;t\x18"
         "w",
         false, S::ground, 6, S::ground, -1},
        {"\x18"
         "w",
         false, S::control_string_escape, 1, S::ground, -1},
        // Elsewhere it is Ctrl+X, as any control byte is Ctrl with its letter.
        {"\x18", false, S::ground, 1, S::ground, 'X'},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)) + (c.final ? " final" : ""));
        Decoded d = decode_input(c.bytes, c.final, c.from);
        ASSERT_EQ(d.length, c.length);
        if (c.length == 0) continue;
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.event.type == T::key ? d.event.vk : -1, c.vk);
        EXPECT_FALSE(d.text && c.vk < 0);
    }
}

TEST(KeyDecoder, ControlStringsAreDroppedWhole) {
    using S = InputState;
    const std::string long_body(5000, '2');
    struct StringCase {
        std::string bytes;
        bool final;
        S from;
        size_t length;  // 0: needs more bytes
        S state;  // after them
    } cases[] = {
        // Whole, ended by BEL or ST: OSC, DCS, APC, PM, SOS.
        {"\x1b]0;title\x07"
         "0",
         false, S::ground, 10, S::ground},
        {"\x1b]0;title\x1b\\"
         "0",
         false, S::ground, 11, S::ground},
        {"\x1bP1$r0m\x1b\\", false, S::ground, 9, S::ground},
        {"\x1b_Gf=24;OK\x1b\\"
         "2",
         false, S::ground, 12, S::ground},
        {"\x1b^private 0\x07", false, S::ground, 12, S::ground},
        {"\x1bXstring 1\x1b\\", false, S::ground, 12, S::ground},
        {"\x1b]\x07", false, S::ground, 3, S::ground},
        // Cut in the middle: what came is dropped and the string stays open,
        // whether or not more bytes are coming soon.
        {"\x1b]0;tit", false, S::ground, 7, S::control_string},
        {"\x1b]0;tit", true, S::ground, 7, S::control_string},
        {"\x1b]", false, S::ground, 2, S::control_string},
        {"\x1bP", true, S::ground, 2, S::control_string},
        {"\x1b"
         "_Gf=24\x1b",
         false, S::ground, 7, S::control_string},  // the ESC waits: ST or not
        {"\x1b", false, S::control_string, 0, S::control_string},
        {"\x1b", true, S::control_string, 1, S::control_string_escape},
        {"\\1", false, S::control_string_escape, 1, S::ground},
        // Its rest, however long, up to its end.
        {long_body, false, S::control_string, 5000, S::control_string},
        {"\x1b]" + long_body, true, S::ground, 5002, S::control_string},
        {"le\x07"
         "0",
         false, S::control_string, 3, S::ground},
        {"le\x1b\\"
         "0",
         false, S::control_string, 4, S::ground},
        // Cut off by the next sequence or by Ctrl+C, which stay.
        {"\x1b]0;ti\x1b[99;5u", false, S::ground, 6, S::ground},
        {"ti\x03", false, S::control_string, 2, S::ground},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 40)) + (c.final ? " final" : ""));
        Decoded d = decode_input(c.bytes, c.final, c.from);
        ASSERT_EQ(d.length, c.length);
        if (c.length == 0) continue;
        EXPECT_EQ(d.state, c.state);
        EXPECT_EQ(d.event.type, T::none);
        EXPECT_FALSE(d.text);
    }
}

TEST(KeyDecoder, WhatEndsOrCutsAControlStringIsDecodedAsItself) {
    struct EndCase {
        std::string bytes;
        InputState from;
        int vk;
        bool quit;
    } cases[] = {
        {"\x1b[119u", InputState::control_string, 'W', false},  // a kitty key cuts it off
        {"\x03", InputState::control_string, 'C', true},  // Ctrl+C still ends the game
        {"w", InputState::control_string_escape, 'W', false},  // the ESC before was no ST
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        Decoded d = decode_input(c.bytes, true, c.from);
        EXPECT_EQ(d.state, InputState::ground);
        EXPECT_EQ(d.length, c.bytes.size());
        EXPECT_EQ(d.event.vk, c.vk);
        EXPECT_EQ(d.event.quit, c.quit);
    }
}

// A stream as the console reads it: pieces decoded as they come, each
// piece followed by a pause (none are coming: final) or not. Gives the keys.
struct Stream {
    InputDecoder decoder;
    std::string held;  // bytes not decoded yet
    size_t most_held = 0;
    std::vector<int> keys;

    void feed(std::string_view piece, bool pause) {
        held += piece;
        size_t pos = 0;
        while (pos < held.size()) {
            Decoded d = decoder.decode(std::string_view(held).substr(pos), pause);
            if (d.length == 0) break;
            pos += d.length;
            if (d.event.type == T::key) keys.push_back(d.event.vk);
        }
        held.erase(0, pos);
        most_held = std::max(most_held, held.size());
    }
};

// The control strings and escape sequences a terminal may send, with digits
// in their bodies, each followed by keys that must still arrive: long ones,
// ones ended by CAN, and short ones.
std::vector<std::string> control_strings() {
    const std::string body = "0;2" + std::string(6000, '1') + "8";  // longer than any read
    return {"\x1b]" + body + "\x07",
            "\x1b]" + body + "\x1b\\",
            "\x1bP1$r" + body + "\x1b\\",
            "\x1b_Gf=24;" + body + "\x1b\\",
            "\x1b^" + body + "\x07",
            "\x1bX" + body + "\x1b\\",
            "\x1b[" + body + "u",
            "\x1b[?" + body + ";1$y",
            "\x1b[" + body + "\x18",
            "\x1b]" + body + "\x18",
            "\x1b]0;t\x07",
            "\x1b_\x1b\\",
            "\x1b[12;24R"};
}

TEST(KeyDecoder, AControlStringSplitAnywhereAndPausedAnywhereTypesNoKey) {
    const std::string keys = "w\x1b[50u";  // W, then 2 as a kitty key
    for (const std::string& s : control_strings()) {
        // Every cut near the ends, and every 97th through the long bodies.
        for (size_t cut = 0; cut <= s.size(); cut += (cut < 16 || cut + 16 > s.size()) ? 1 : 97) {
            for (bool pause : {false, true}) {
                // A lone ESC and then a pause is the Escape key: what follows
                // it is typed.
                if (pause && cut == 1) continue;
                SCOPED_TRACE(::testing::PrintToString(s.substr(0, 8)) + " cut at " + std::to_string(cut) +
                             (pause ? " with a pause" : ""));
                Stream st;
                st.feed(std::string_view(s).substr(0, cut), pause);
                st.feed(std::string_view(s).substr(cut), pause);
                st.feed(keys, true);
                EXPECT_EQ(st.keys, (std::vector<int>{'W', '2'}));
                // Nothing of a control string is kept, and no more of a
                // sequence than the decoder waits for.
                EXPECT_LE(st.most_held, s[1] == '[' ? max_sequence - 1 : 1u);
            }
        }
    }
}

TEST(KeyDecoder, AControlStringInReadsOfEverySizeTypesNoKey) {
    for (const std::string& s : control_strings()) {
        for (size_t chunk : {1, 2, 3, 7, 512, 4096}) {
            for (bool pause : {false, true}) {
                if (pause && chunk == 1) continue;  // the ESC alone: the Escape key
                SCOPED_TRACE(::testing::PrintToString(s.substr(0, 8)) + " in reads of " + std::to_string(chunk));
                Stream st;
                for (size_t pos = 0; pos < s.size(); pos += chunk)
                    st.feed(std::string_view(s).substr(pos, chunk), pause);
                st.feed("7", true);
                EXPECT_EQ(st.keys, (std::vector<int>{'7'}));
            }
        }
    }
}

TEST(KeyDecoder, TypedTextKeepsWhatWasTypedAndNothingOfAControlString) {
    const std::string typed = "12\xe6\x88\x91";  // digits and a character in UTF-8
    for (const std::string& s : control_strings()) {
        const std::string in = "a" + s + typed + "\x1b[Ab\n";
        for (size_t cut = 0; cut <= in.size(); cut += (cut < 24 || cut + 24 > in.size()) ? 1 : 1499) {
            SCOPED_TRACE(::testing::PrintToString(s.substr(0, 8)) + " cut at " + std::to_string(cut));
            InputDecoder dec;
            std::string text, held = in.substr(0, cut);
            held.erase(0, dec.take_text(held, false, text));
            held += in.substr(cut);
            held.erase(0, dec.take_text(held, true, text));
            EXPECT_EQ(text, "a" + typed + "b\n");
            EXPECT_TRUE(held.empty());
        }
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
