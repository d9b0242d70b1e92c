// Web addresses that are safe to hand to a child process (curl, the
// browser opener) and to the Windows command line.
#pragma once

#include <string_view>

namespace bgz {

// A plain http or https address: a host, an optional path, and nothing a
// command line could misread (no blanks, quotes or shell characters).
bool valid_site(std::string_view url);

}  // namespace bgz
