/*
 * Checks the lowercase scheme first, then every byte after it, the path included, against a list
 * of refused characters.
 */
#include "platform/url.h"

namespace bgz {

bool valid_site(std::string_view url) {
    std::string_view rest;
    if (url.substr(0, 7) == "http://")
        rest = url.substr(7);
    else if (url.substr(0, 8) == "https://")
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest[0] == '/') return false;
    for (unsigned char ch : rest) {
        // The bytes are unsigned, so those of UTF-8 text are 0x80 or more and refused.
        if (ch <= 0x20 || ch >= 0x7f) return false;
        if (ch == '"' || ch == '\'' || ch == '\\' || ch == '`' || ch == '<' || ch == '>' ||
            ch == '|' || ch == '^' || ch == '{' || ch == '}')
            return false;
    }
    return true;
}

}  // namespace bgz
