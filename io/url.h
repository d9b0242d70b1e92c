// Web addresses that are safe to hand to a child process (curl, the
// browser opener) and to the Windows command line.
#pragma once

#include <string_view>

namespace bgz {

// A plain http or https address: a host, an optional port and path, made
// of letters, digits and - . _ ~ : / alone, so that nothing in it means
// anything to a shell or a command line (no blanks, quotes or shell
// characters such as $ ( ) ; & |).
bool valid_site(std::string_view url);

}  // namespace bgz
