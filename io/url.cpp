#include "io/url.h"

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
    // Only what a host, a port and a path need: everything else (blanks,
    // quotes, $ ( ) ; & | < > * ? and the like) is refused.
    for (char ch : rest) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                     ch == '.' || ch == '_' || ch == '~' || ch == ':' || ch == '/';
        if (!plain) return false;
    }
    return true;
}

}  // namespace bgz
