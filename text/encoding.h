// Text encodings. The game's texts are UTF-8; terminals and the notice files
// on disk may speak GBK (code page 936). Each system converts with its own
// library (iconv on POSIX, the code-page API on Windows).
#pragma once

#include <string>
#include <string_view>

#include "text/utf8.h"

namespace bgz {

// Converts UTF-8 to GBK. A character GBK lacks becomes '?', and so does
// each malformed byte and a sequence cut off at the end of the text.
std::string utf8_to_gbk(std::string_view utf8);
// Converts GBK to UTF-8. A byte sequence that is not GBK becomes U+FFFD,
// one for each bad byte (a lead byte without its trail included); the byte
// after a bad one is read afresh.
std::string gbk_to_utf8(std::string_view gbk);
// The same into utf8, which then holds the result alone and keeps its room:
// for a caller that converts many texts one after the other.
void gbk_to_utf8(std::string_view gbk, std::string& utf8);

// Columns one glyph fills on a GBK console: 1 for ASCII and the euro sign
// (GBK's one single-byte glyph beyond ASCII), 2 for the rest.
// It is also the glyph's length in GBK bytes.
int gbk_width(std::string_view utf8_glyph);

// The length of the glyph that UTF-8 text starts with, when it is text: a
// printable ASCII character, or a whole, well-formed sequence that is no C1
// control (U+0080 to U+009F, which a terminal obeys: U+009B is CSI); 0 for
// a control character, a malformed byte, or nothing.
size_t text_glyph_length(std::string_view text);
// How many bytes of UTF-8 one '?' stands for where text goes to GBK: a
// character GBK lacks is skipped whole, and so is a sequence cut off by
// the end of the text; a malformed byte alone.
size_t utf8_bad_length(std::string_view rest);
// Text from outside (a setting, a file name) made safe to show in a
// terminal: every byte that is not part of a text glyph as \xNN.
std::string shown_safely(std::string_view text);

}  // namespace bgz
