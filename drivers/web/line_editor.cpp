#include "drivers/web/line_editor.h"

#include "text/encoding.h"
#include "term/key_decoder.h"

namespace bgz {

namespace {

// The length of the glyph text starts with: a whole, well-formed UTF-8
// sequence that is no C1 control (U+0080 to U+009F, which a terminal
// would obey: U+009B is CSI); 0 for anything else.
size_t glyph_length(std::string_view text) {
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t n = static_cast<size_t>(utf8_sequence_length(lead));
    if (n == 1) return lead < 0x80 ? 1 : 0;
    if (text.size() < n) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 0;
    unsigned char second = static_cast<unsigned char>(text[1]);
    if (lead == 0xC2 && second < 0xA0) return 0;                   // C1
    if (lead == 0xE0 && second < 0xA0) return 0;                   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;                  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;                   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;                  // past U+10FFFF
    return n;
}

}  // namespace

std::string LineEditor::feed(std::string_view typed) {
    std::string echo;
    for (size_t i = 0; i < typed.size();) {
        unsigned char b = static_cast<unsigned char>(typed[i]);
        if (b == '\r' || b == '\n') {
            // "\r\n" in pasted text is one line break.
            if (b == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
            ++i;
            lines_.push_back(std::move(current_));
            current_.clear();
            echo += "\r\n";
        } else if (b == 0x7F || b == '\b') {
            ++i;
            if (current_.empty()) continue;
            size_t start = current_.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(current_[start]) & 0xC0) == 0x80) --start;
            int width = gbk_width(std::string_view(current_).substr(start));
            current_.erase(start);
            for (int k = 0; k < width; ++k) echo += "\b \b";
        } else if (b == 0x1B) {
            // Arrow keys, function keys: not part of the line.
            Decoded d = decode_input(typed.substr(i), true);
            i += d.length;
        } else if (b < 0x20) {
            ++i;  // other control keys (Ctrl+C, Tab) type nothing
        } else {
            size_t n = glyph_length(typed.substr(i));
            if (n == 0) {
                ++i;  // a C1 control or a byte that starts no glyph
                continue;
            }
            std::string_view glyph = typed.substr(i, n);
            i += n;
            current_ += glyph;
            echo += glyph;
        }
    }
    return echo;
}

bool LineEditor::take_line(std::string& line) {
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

void LineEditor::reset() {
    current_.clear();
    lines_.clear();
}

}  // namespace bgz
