// Converts arbitrary bytes both ways: GBK to UTF-8 always gives valid
// UTF-8, UTF-8 to GBK gives GBK that converts back without a fault, and a
// glyph's width is its length in GBK bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace {

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        size_t n = static_cast<size_t>(bgz::utf8_sequence_length(b));
        if (n == 1 && b >= 0x80) return false;
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bgz;
    std::string_view in(reinterpret_cast<const char*>(data), size);

    std::string utf8 = gbk_to_utf8(in);
    if (!valid_utf8(utf8)) std::abort();

    std::string gbk = utf8_to_gbk(in);
    if (!valid_utf8(gbk_to_utf8(gbk))) std::abort();

    // Glyph by glyph through well-formed UTF-8: what GBK holds takes as
    // many bytes as the glyph has columns.
    for (size_t i = 0; i < utf8.size();) {
        size_t n = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(utf8[i])));
        std::string_view glyph(utf8.data() + i, n);
        std::string bytes = utf8_to_gbk(glyph);
        int width = gbk_width(glyph);
        if (width != 1 && width != 2) std::abort();
        if (bytes != "?" && static_cast<int>(bytes.size()) != width) std::abort();
        i += n;
    }
    return 0;
}
