// Reads what the game needs from a terminal's compiled terminfo entry
// (the format of term(5), both the 16-bit and the 32-bit one). Pure: the
// entry's bytes come from the caller.
#pragma once

#include <string_view>

namespace bgz {

// Whether the terminal erases in the background colour in force (the
// boolean back_color_erase). False for bytes that are no entry.
bool terminfo_erases_in_background(std::string_view entry);

}  // namespace bgz
