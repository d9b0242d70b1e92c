/*
 * Finds one flag by offset arithmetic, checking the header before using its counts; a short or
 * mismatched entry yields false.
 */
#include "term/terminfo.h"

namespace bgz {

namespace {

constexpr int magic_16bit = 0432;
constexpr int magic_32bit = 01036;
constexpr int header_bytes = 12;  // six little-endian 16-bit numbers
constexpr int back_color_erase = 28;  // its index among the booleans

// The caller ensures i + 1 is inside entry; unsigned casts keep bytes from 0x80 up from
// sign-extending.
int number_at(std::string_view entry, size_t i) {
    return static_cast<unsigned char>(entry[i]) | (static_cast<unsigned char>(entry[i + 1]) << 8);
}

}  // namespace

bool terminfo_erases_in_background(std::string_view entry) {
    if (entry.size() < header_bytes) return false;
    int magic = number_at(entry, 0);
    if (magic != magic_16bit && magic != magic_32bit) return false;
    int names = number_at(entry, 2), booleans = number_at(entry, 4);
    // Index 28 exists only when at least 29 booleans are stored.
    if (names > 0x7FFF || booleans > 0x7FFF || booleans <= back_color_erase) return false;
    // With 20 name bytes: 12 + 20 + 28 = 60.
    size_t at = header_bytes + static_cast<size_t>(names) + back_color_erase;
    return at < entry.size() && entry[at] == 1;
}

}  // namespace bgz
