/*
 * Measures and filters single UTF-8 glyphs for terminals and for GBK output. The strict decoding
 * rule underlies both the test for printable text and the count of bytes that one replacement
 * covers.
 */
#include "text/encoding.h"

namespace bgz {

// Only the lead byte and the euro sign are examined, so the caller must pass one whole glyph.
int gbk_width(std::string_view utf8_glyph) {
    if (utf8_glyph.empty()) return 0;
    if (static_cast<unsigned char>(utf8_glyph[0]) < 0x80) return 1;
    // The euro sign is the one glyph beyond ASCII that GBK holds in one
    // byte (0x80).
    auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8_glyph[i]); };
    return utf8_glyph.size() == 3 && byte(0) == 0xE2 && byte(1) == 0x82 && byte(2) == 0xAC ? 1 : 2;
}

size_t text_glyph_length(std::string_view text) {
    const size_t n = utf8_glyph_length(text, Utf8Rule::strict);
    if (n == 0) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (n == 1) return lead >= 0x20 && lead < 0x7F ? 1 : 0;
    // C2 9B is U+009B and is refused; C2 A0 is U+00A0, the first one past the controls.
    if (lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) return 0;  // C1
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

size_t utf8_bad_length(std::string_view rest) {
    // E6 88 at the end of the text counts as 2, but E6 88 followed by "b" counts as 1, so the "b"
    // is kept.
    if (size_t n = utf8_glyph_length(rest, Utf8Rule::strict)) return n;
    return utf8_cut_short(rest) ? rest.size() : 1;
}

}  // namespace bgz
