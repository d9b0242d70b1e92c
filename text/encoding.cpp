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

}  // namespace bgz
