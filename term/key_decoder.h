// Turns the bytes a terminal sends into key events. Pure: fed bytes, no I/O.
//
// Understands the legacy encoding (a control byte 0x01..0x1A is Ctrl with
// its letter, escape sequences are parsed and dropped as keys the game has
// no code for, control strings such as a title reply are dropped whole) and
// the kitty keyboard protocol with flags 11 (every key as an escape code,
// with press, repeat and release), and the replies to the start-up queries.
// A partial sequence is never guessed at: the decoder asks for more bytes
// until the caller says that none are coming. Neither a control string nor
// an escape sequence longer than max_sequence (or cut off by a pause) is held
// back: its bytes are dropped as they come, and the state the caller keeps
// between calls (InputState, or an InputDecoder that keeps it) says that the
// next bytes are still inside it. CAN (0x18) ends either, and is no key then.
#pragma once

#include <string>
#include <string_view>

#include "term/codes.h"

namespace bgz {

enum class KeyAction { press, repeat, release };

struct InputEvent {
    enum class Type {
        none,  // bytes consumed that mean nothing to the game
        key,  // a key event
        kitty_flags,  // reply CSI ? flags u: the terminal speaks the protocol
        device_attributes,  // reply CSI ? ... c
        focus_in,
        focus_out,
    };
    Type type = Type::none;
    int vk = 0;  // 0: a key the game has no code for (arrows, F1, ...)
    KeyAction action = KeyAction::press;
    bool ctrl = false;  // legacy control byte: Ctrl was held with the key
    bool modifier = false;  // the key is a modifier (Shift, Ctrl, Alt, ...)
    bool quit = false;  // Ctrl+C
    int mods = -1;  // kitty modifier bits (shift 1, alt 2, ctrl 4, ...); -1 none sent
    bool escape_code = false;  // came as a CSI key sequence, which carries its event type
    int flags = 0;  // kitty_flags: the flags the terminal reports
};

// Bytes of an escape sequence beyond which the decoder no longer waits for
// its end, and drops it as it comes instead.
constexpr size_t max_sequence = 64;

// Where a stream of input stands between two calls of the decoder.
enum class InputState : unsigned char {
    ground,  // at the start of an event
    // Inside an escape sequence whose start is dropped (too long, or cut
    // off by a pause): dropped up to its final byte.
    escape_sequence,
    control_string,  // inside a control string: dropped up to BEL or ESC
    // Inside one, after an ESC that ended the bytes when none were coming:
    // a backslash next completes the string's end.
    control_string_escape,
};

struct Decoded {
    size_t length = 0;  // bytes used; 0: the bytes so far are a partial sequence
    InputEvent event;
    InputState state = InputState::ground;  // where the stream stands after them
    bool text = false;  // the bytes are typed text: no escape sequence, no control string
};

// Decodes the event at the start of bytes (which must not be empty), from
// state on. With final, no more bytes are coming for now: a lone ESC is the
// Escape key and a cut-off sequence is dropped, so length is never 0; a
// control string or an escape sequence stays open, however long the pause.
Decoded decode_input(std::string_view bytes, bool final, InputState state = InputState::ground);

// One stream of input: the decoder with the state kept between calls.
class InputDecoder {
public:
    Decoded decode(std::string_view bytes, bool final) {
        Decoded d = decode_input(bytes, final, state_);
        if (d.length > 0) state_ = d.state;
        return d;
    }
    // Appends the typed text at the start of bytes to text, dropping escape
    // sequences and control strings; returns the bytes used (a partial
    // sequence at their end waits for more unless final).
    size_t take_text(std::string_view bytes, bool final, std::string& text);

    InputState state() const { return state_; }
    // Back to the start of an event: an open control string is given up.
    void reset() { state_ = InputState::ground; }

private:
    InputState state_ = InputState::ground;
};

}  // namespace bgz
