// GBK conversions with the browser's own decoder (the Encoding Standard's
// "gbk"); the encoder's table is that decoder's, turned round once.
#include "text/encoding.h"

#include <emscripten.h>

#include <cstdlib>

namespace bgz {

namespace {

// The page's JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(char*, js_gbk_to_utf8, (const char* bytes, int length), {
    const text = new TextDecoder("gbk").decode(HEAPU8.subarray(bytes, bytes + length));
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The two GBK bytes of a code point (lead << 8 | trail), or -1.
EM_JS(int, js_gbk_pair, (int code_point), {
    if (!Module.bgzGbkPairs) {
        const pairs = new Map();
        const decoder = new TextDecoder("gbk");
        for (let lead = 0x81; lead <= 0xFE; ++lead) {
            for (let trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail === 0x7F) continue;
                const glyph = decoder.decode(new Uint8Array([lead, trail]));
                const cp = glyph.codePointAt(0);
                if (glyph.length === 1 && cp !== 0xFFFD && !pairs.has(cp)) pairs.set(cp, (lead << 8) | trail);
            }
        }
        Module.bgzGbkPairs = pairs;
    }
    const pair = Module.bgzGbkPairs.get(code_point);
    return pair === undefined ? -1 : pair;
});
// clang-format on

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
    if (gbk.empty()) return "";
    char* text = js_gbk_to_utf8(gbk.data(), static_cast<int>(gbk.size()));
    std::string out(text);
    std::free(text);
    return out;
}

void gbk_to_utf8(std::string_view gbk, std::string& utf8) { utf8 = gbk_to_utf8(gbk); }

std::string utf8_to_gbk(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const std::string_view rest = utf8.substr(i);
        const size_t n = utf8_glyph_length(rest, Utf8Rule::strict);
        if (n == 0) {
            // As the terminal's converter does.
            out += '?';
            i += utf8_bad_length(rest);
            continue;
        }
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (n == 1) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t cp = lead & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        int pair = cp == 0x20AC ? -2 : js_gbk_pair(static_cast<int>(cp));
        if (pair == -2) {
            out += '\x80';  // the euro sign: GBK's one single byte beyond ASCII
        } else if (pair < 0) {
            out += '?';
        } else {
            out += static_cast<char>(pair >> 8);
            out += static_cast<char>(pair & 0xFF);
        }
        i += n;
    }
    return out;
}

}  // namespace bgz
