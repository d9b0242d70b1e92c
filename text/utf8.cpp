/*
 * Finds glyph boundaries in UTF-8 from the lead byte, then checks the bytes that follow. A length
 * of 0 means no whole glyph; the cut-short test tells a sequence that merely ran out from one that
 * is malformed.
 */
#include "text/utf8.h"

namespace bgz {

int utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // Stray continuation bytes, C0, C1 and F5 upwards also give 1, so a caller can step past them.
    return 1;
}

size_t utf8_glyph_length(std::string_view s, Utf8Rule rule) {
    if (s.empty()) return 0;
    const unsigned char lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return 1;
    const size_t n = static_cast<size_t>(utf8_sequence_length(lead));
    // ASCII has already returned, so a length of 1 here means a bad lead byte.
    if (n == 1 || s.size() < n) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 0;
    if (rule == Utf8Rule::strict) {
        const unsigned char second = static_cast<unsigned char>(s[1]);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        // ED A0 80 would decode to U+D800.
        if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
        if (lead == 0xF0 && second < 0x90) return 0;  // overlong
        if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
    }
    return n;
}

bool utf8_cut_short(std::string_view s) {
    if (s.empty()) return false;
    const size_t n = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(s[0])));
    if (n == 1 || s.size() >= n) return false;
    for (size_t k = 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace bgz
