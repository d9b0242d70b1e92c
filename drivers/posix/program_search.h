// Finding a program by its name in PATH, as the game's children are found.
// Private to platform/posix and its tests.
#pragma once

#include <string>

namespace bgz::posix {

// The program a name without a slash stands for: the first folder of path
// (a PATH value; nullptr for none, taken as /usr/bin:/bin) that holds it as
// an executable file; a name with a slash as it is. Only absolute folders
// count: an empty element or a relative one would make the working folder
// (a download folder, a shared /tmp) a place to look. Empty when there is
// none.
std::string program_in_path(const std::string& name, const char* path);

}  // namespace bgz::posix
