#include "term/key_decoder.h"

#include <algorithm>
#include <string>

#include "term/codes.h"
#include "text/encoding.h"

namespace bgz {

namespace {

// CAN: ends an escape sequence or a control string, and is no key then.
constexpr unsigned char can = 0x18;

// Kitty key codes of the Ctrl keys and the other modifier and lock keys.
constexpr int kitty_left_ctrl = 57442;
constexpr int kitty_right_ctrl = 57448;
constexpr int kitty_first_modifier = 57441;  // left Shift
constexpr int kitty_last_modifier = 57454;  // ISO level 5 shift
constexpr int kitty_caps_lock = 57358;
constexpr int kitty_num_lock = 57360;
constexpr int kitty_kp_0 = 57399;
constexpr int kitty_kp_9 = 57408;
constexpr int kitty_kp_subtract = 57412;
constexpr int kitty_kp_add = 57413;
constexpr int kitty_kp_enter = 57414;

constexpr int mod_ctrl = 4;

InputEvent key(int vk, bool ctrl = false) {
    InputEvent e;
    e.type = InputEvent::Type::key;
    e.vk = vk;
    e.ctrl = ctrl;
    return e;
}

Decoded done(size_t length, InputEvent e = {}) { return Decoded{length, e}; }

// The legacy meaning of one byte (not ESC).
InputEvent byte_key(unsigned char b) {
    if (b == 0x03) {
        InputEvent e = key('C', true);
        e.quit = true;
        return e;
    }
    if (b == 0x0D || b == 0x0A) return key(vk_return);
    if (b >= 0x01 && b <= 0x1A) return key('A' + b - 1, true);
    if (b == 0x00 || (b >= 0x1C && b <= 0x1F)) return key(0, true);
    if (b == 0x7F) return key(vk_back);
    if (b == ' ') return key(vk_space);
    if (b == '+' || b == '=') return key(vk_oem_plus);
    if (b == '-' || b == '_') return key(vk_oem_minus);
    if (b >= 'a' && b <= 'z') return key(b - 'a' + 'A');
    if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return key(b);
    return key(0);
}

// Splits a parameter string "a:b;c:d" and reads field f, subfield s; def
// when it is absent or empty.
int param(std::string_view params, int field, int sub, int def) {
    size_t start = 0;
    for (int i = 0; i < field; ++i) {
        size_t p = params.find(';', start);
        if (p == std::string_view::npos) return def;
        start = p + 1;
    }
    size_t end = params.find(';', start);
    std::string_view f = params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (int i = 0; i < sub; ++i) {
        size_t p = f.find(':');
        if (p == std::string_view::npos) return def;
        f = f.substr(p + 1);
    }
    f = f.substr(0, f.find(':'));
    if (f.empty() || f.size() > 9) return def;
    int v = 0;
    for (char ch : f) {
        if (ch < '0' || ch > '9') return def;
        v = v * 10 + (ch - '0');
    }
    return v;
}

KeyAction action_of(int event) {
    if (event == 2) return KeyAction::repeat;
    if (event == 3) return KeyAction::release;
    return KeyAction::press;
}

// Modifier and event fields shared by the CSI u and the legacy-form keys.
void read_mods(std::string_view params, InputEvent& e) {
    e.escape_code = true;
    int m = param(params, 1, 0, 0);
    if (m > 0) e.mods = m - 1;
    e.action = action_of(param(params, 1, 1, 1));
}

InputEvent kitty_key(std::string_view params) {
    int code = param(params, 0, 0, 0);
    InputEvent e = key(0);
    read_mods(params, e);
    if (code >= 'a' && code <= 'z')
        e.vk = code - 'a' + 'A';
    else if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        e.vk = code;
    else if (code >= kitty_kp_0 && code <= kitty_kp_9)
        e.vk = '0' + (code - kitty_kp_0);
    else if (code == 13 || code == kitty_kp_enter)
        e.vk = vk_return;
    else if (code == 9)
        e.vk = vk_tab;
    else if (code == 127 || code == 8)
        e.vk = vk_back;
    else if (code == 27)
        e.vk = vk_escape;
    else if (code == 32)
        e.vk = vk_space;
    else if (code == '+' || code == '=')
        e.vk = vk_oem_plus;
    else if (code == '-' || code == '_')
        e.vk = vk_oem_minus;
    else if (code == kitty_kp_add)
        e.vk = vk_add;
    else if (code == kitty_kp_subtract)
        e.vk = vk_subtract;
    else if (code == kitty_left_ctrl || code == kitty_right_ctrl) {
        e.vk = vk_control;
        e.modifier = true;
    } else if ((code >= kitty_first_modifier && code <= kitty_last_modifier) ||
               (code >= kitty_caps_lock && code <= kitty_num_lock))
        e.modifier = true;
    if (e.vk == 'C' && e.mods >= 0 && (e.mods & mod_ctrl) && e.action != KeyAction::release) e.quit = true;
    return e;
}

Decoded in_state(size_t length, InputState state) { return Decoded{length, {}, state}; }

Decoded decode_csi(std::string_view bytes, bool final) {
    // Only the first max_sequence bytes decide, so that the result is the
    // same however the bytes were split into reads.
    size_t end = std::min(bytes.size(), max_sequence);
    size_t i = 2;
    while (i < end && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    size_t params_end = i;
    while (i < end && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    if (i >= end) {
        // Too long to be a key, or cut off by a pause: what came is
        // dropped, and the rest as it comes, up to the final byte.
        if (end == max_sequence || final) return in_state(end, InputState::escape_sequence);
        return done(0);
    }
    unsigned char fin = static_cast<unsigned char>(bytes[i]);
    if (fin == can) return done(i + 1);
    if (fin < 0x40 || fin > 0x7E) return done(i);  // malformed: drop it, keep the odd byte
    size_t length = i + 1;
    if (params_end != i) return done(length);  // intermediates: nothing we know
    std::string_view params = bytes.substr(2, params_end - 2);
    char prefix = params.empty() ? 0 : params[0];
    if (prefix == '?' || prefix == '>' || prefix == '<' || prefix == '=') {
        InputEvent e;
        if (prefix == '?' && fin == 'u') {
            e.type = InputEvent::Type::kitty_flags;
            e.flags = param(params.substr(1), 0, 0, 0);
        } else if (prefix == '?' && fin == 'c') {
            e.type = InputEvent::Type::device_attributes;
        }
        return done(length, e);
    }
    if (params.empty() && (fin == 'I' || fin == 'O')) {
        InputEvent e;
        e.type = fin == 'I' ? InputEvent::Type::focus_in : InputEvent::Type::focus_out;
        return done(length, e);
    }
    if (fin == 'u') return done(length, kitty_key(params));
    static const std::string_view key_finals = "ABCDEFHPQSZ~";
    if (key_finals.find(static_cast<char>(fin)) != std::string_view::npos) {
        if (fin == '~') {
            int n = param(params, 0, 0, 0);
            if (n == 200 || n == 201) return done(length);  // paste markers
        }
        InputEvent e = key(0);
        read_mods(params, e);
        return done(length, e);
    }
    return done(length);  // cursor reports and the like
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM) and ESC X (SOS) open a
// control string, which a terminal sends as a reply (a title, a graphics
// answer) and which is no key: its body is dropped with it.
bool opens_control_string(unsigned char b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

// The body of a control string from bytes[from] on. It runs to BEL or ST
// (ESC \); an ESC with anything else cuts it off and starts the next
// sequence, and so does Ctrl+C, which ends the game however the string
// came. What has come of it so far is dropped at once, so that no length
// or pause lets its body be read as keys.
Decoded skip_control_string(std::string_view bytes, bool final, size_t from) {
    // Ends the string before bytes[i], which is decoded as it is.
    auto cut_at = [&](size_t i) { return i > 0 ? in_state(i, InputState::ground) : decode_input(bytes, final); };
    for (size_t i = from; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x07 || b == can) return in_state(i + 1, InputState::ground);
        if (b == 0x03) return cut_at(i);
        if (b != 0x1B) continue;
        if (i + 1 < bytes.size()) return bytes[i + 1] == '\\' ? in_state(i + 2, InputState::ground) : cut_at(i);
        // An ESC last: the start of ST, or of what cuts the string off.
        if (i > 0) return in_state(i, InputState::control_string);
        return final ? in_state(1, InputState::control_string_escape) : in_state(0, InputState::control_string);
    }
    return in_state(bytes.size(), InputState::control_string);
}

// The rest of an escape sequence whose start was dropped: its parameter and
// intermediate bytes up to the final byte. Any other byte cuts it off and
// is decoded as itself (an ESC starts the next sequence, Ctrl+C still ends
// the game).
Decoded skip_sequence(std::string_view bytes, bool final) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b <= 0x3F) continue;
        if ((b >= 0x40 && b <= 0x7E) || b == can) return in_state(i + 1, InputState::ground);
        return i > 0 ? in_state(i, InputState::ground) : decode_input(bytes, final);
    }
    return in_state(bytes.size(), InputState::escape_sequence);
}

// A byte that is not ESC, or the UTF-8 character it starts.
Decoded decode_text(std::string_view bytes, bool final) {
    unsigned char b = static_cast<unsigned char>(bytes[0]);
    if (b < 0x80) return done(1, byte_key(b));
    if (size_t n = utf8_glyph_length(bytes, Utf8Rule::shape))
        return done(n, key(0));  // a character the game has no code for
    if (utf8_cut_short(bytes)) return final ? done(bytes.size(), key(0)) : done(0);
    return done(1, key(0));
}

}  // namespace

Decoded decode_input(std::string_view bytes, bool final, InputState state) {
    if (state == InputState::control_string) return skip_control_string(bytes, final, 0);
    if (state == InputState::escape_sequence) return skip_sequence(bytes, final);
    unsigned char b = static_cast<unsigned char>(bytes[0]);
    if (state == InputState::control_string_escape && (b == '\\' || b == can)) return in_state(1, InputState::ground);
    if (b == 0x1B) {
        if (bytes.size() == 1) return final ? done(1, key(vk_escape)) : done(0);
        unsigned char n = static_cast<unsigned char>(bytes[1]);
        if (n == '[') return decode_csi(bytes, final);
        if (opens_control_string(n)) return skip_control_string(bytes, final, 2);
        if (n == can) return done(2);
        if (n == 'O') {
            if (bytes.size() == 2) return final ? done(2) : done(0);
            unsigned char f = static_cast<unsigned char>(bytes[2]);
            if (f >= 0x40 && f <= 0x7E) return done(3, key(0));
            return done(f == can ? 3 : 2);
        }
        if (n >= 0x20 && n <= 0x7E) return done(2, key(0));  // Alt with a key
        return done(1, key(vk_escape));
    }
    Decoded d = decode_text(bytes, final);
    d.text = d.length > 0;
    return d;
}

size_t InputDecoder::take_text(std::string_view bytes, bool final, std::string& text) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        Decoded d = decode(bytes.substr(pos), final);
        if (d.length == 0) break;
        if (d.text) text.append(bytes.substr(pos, d.length));
        pos += d.length;
    }
    return pos;
}

}  // namespace bgz
