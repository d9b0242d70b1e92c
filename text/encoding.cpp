#include "text/encoding.h"

namespace bgz {

int utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

int gbk_width(std::string_view utf8_glyph) {
    if (utf8_glyph.empty()) return 0;
    // The euro sign is the one glyph beyond ASCII that GBK holds in one
    // byte (0x80).
    if (utf8_glyph == "\xE2\x82\xAC") return 1;
    return static_cast<unsigned char>(utf8_glyph[0]) < 0x80 ? 1 : 2;
}

size_t text_glyph_length(std::string_view text) {
    if (text.empty()) return 0;
    unsigned char lead = static_cast<unsigned char>(text[0]);
    size_t n = static_cast<size_t>(utf8_sequence_length(lead));
    if (n == 1) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
    if (text.size() < n) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 0;
    unsigned char second = static_cast<unsigned char>(text[1]);
    if (lead == 0xC2 && second < 0xA0) return 0;   // C1
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
    return n;
}

std::string shown_safely(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t n = text_glyph_length(text.substr(i));
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        auto b = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace bgz
