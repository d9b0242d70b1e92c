// Replacing a small file whole: a reader sees the old bytes or the new
// ones, never a part, and success means the new bytes are on the disk.
#pragma once

#include <string>
#include <string_view>

namespace bgz {

// Writes bytes into a new file of a unique name beside name, flushes it to
// the disk and swaps it in for name. A symbolic link is written through:
// its target is replaced and the link stays. A file that exists keeps its
// permissions. False, with name as it was and no temporary file left, when
// any step fails (name is a directory, the folder is read-only or gone,
// the disk is full).
bool replace_file(const std::string& name, std::string_view bytes);

}  // namespace bgz
