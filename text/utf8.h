// The one walker of UTF-8: how long the glyph that a text starts with is,
// under a rule of validity the caller chooses.
#pragma once

#include <cstddef>
#include <string_view>

namespace bgz {

enum class Utf8Rule {
    // The lead byte's length, with continuation bytes after it: the shape
    // of a glyph, as a screen lays text out.
    shape,
    // The shape, and no overlong form, no surrogate, nothing past
    // U+10FFFF: what a converter takes.
    strict,
};

// Length in bytes of the UTF-8 sequence that starts with this byte
// (1 for a stray continuation or invalid lead byte).
int utf8_sequence_length(unsigned char lead);

// The length of the well-formed glyph that s starts with (1 for any byte
// below 0x80); 0 when s is empty or starts with a malformed sequence or
// one cut short.
size_t utf8_glyph_length(std::string_view s, Utf8Rule rule);

// True when s is the start of a sequence of the shape that ends past it: a
// glyph cut short, whose rest may still come.
bool utf8_cut_short(std::string_view s);

// Calls f for each glyph: one well-formed sequence, or a single byte where
// the text is malformed.
template <class F>
void for_each_glyph(std::string_view s, F f, Utf8Rule rule = Utf8Rule::shape) {
    for (size_t i = 0; i < s.size();) {
        size_t n = utf8_glyph_length(s.substr(i), rule);
        if (n == 0) n = 1;
        f(s.substr(i, n));
        i += n;
    }
}

}  // namespace bgz
