// Replacing a small file whole: a reader sees the old bytes or the new
// ones, never a part, and success means the new bytes are on the disk.
#pragma once

#include <string>
#include <string_view>

namespace bgz {

// What a replace did.
enum class SaveResult {
    saved,     // the file holds the new bytes, and they are on the disk
    failed,    // nothing was written: the file is as it was
    unsynced,  // the file holds the new bytes, but the disk may not keep them
};

// Writes bytes into a new file of a unique name beside name, flushes it to
// the disk and swaps it in for name. A symbolic link is written through:
// its target is replaced and the link stays. A file that exists keeps its
// permissions. failed, with name as it was and no temporary file left, when
// any step before the swap fails (name is a directory, the folder is read-only or gone,
// the disk is full).
SaveResult replace_file(const std::string& name, std::string_view bytes);

}  // namespace bgz
