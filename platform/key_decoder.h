// Turns the bytes a terminal sends into key events. Pure: fed bytes, no I/O.
//
// Understands the legacy encoding (a control byte 0x01..0x1A is Ctrl with
// its letter, escape sequences are parsed and dropped as keys the game has
// no code for, control strings such as a title reply are dropped whole) and the kitty keyboard protocol with flags 11 (every key as
// an escape code, with press, repeat and release), and the replies to the
// start-up queries. A partial sequence is never guessed at: the decoder asks
// for more bytes until the caller says that none are coming.
#pragma once

#include <string_view>

namespace bgz {

// Key codes beyond the game's letters, digits and vk_control (the Windows
// virtual-key codes of these keys).
constexpr int vk_back = 0x08;
constexpr int vk_tab = 0x09;
constexpr int vk_return = 0x0D;
constexpr int vk_escape = 0x1B;
constexpr int vk_space = 0x20;

enum class KeyAction { press, repeat, release };

struct InputEvent {
    enum class Type {
        none,        // bytes consumed that mean nothing to the game
        key,         // a key event
        kitty_flags, // reply CSI ? flags u: the terminal speaks the protocol
        device_attributes,  // reply CSI ? ... c
        focus_in,
        focus_out,
    };
    Type type = Type::none;
    int vk = 0;           // 0: a key the game has no code for (arrows, F1, ...)
    KeyAction action = KeyAction::press;
    bool ctrl = false;    // legacy control byte: Ctrl was held with the key
    bool modifier = false;  // the key is a modifier (Shift, Ctrl, Alt, ...)
    bool quit = false;    // Ctrl+C
    int mods = -1;        // kitty modifier bits (shift 1, alt 2, ctrl 4, ...); -1 none sent
    bool escape_code = false;  // came as a CSI key sequence, which carries its event type
    int flags = 0;        // kitty_flags: the flags the terminal reports
};

struct Decoded {
    size_t length = 0;  // bytes used; 0: the bytes so far are a partial sequence
    InputEvent event;
};

// Decodes the event at the start of bytes (which must not be empty). With
// final, no more bytes are coming: a lone ESC is the Escape key and a cut-off
// sequence is dropped, so length is never 0.
Decoded decode_input(std::string_view bytes, bool final);

}  // namespace bgz
