// Replacing a small file whole: a reader sees the old bytes or the new
// ones, never a part, and success means the new bytes are on the disk.
// And opening a file to write a stream to, by the same rule.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "io/save_result.h"

namespace bgz {

// Writes bytes into a new file of a unique name beside name, flushes it to
// the disk and swaps it in for name. A symbolic link is written through
// (its target is replaced and the link stays) only when the player (or
// root, who may write anything anyway) owns the link; so is a link to a
// folder on the way. Anyone else's link, in a shared folder above all, may
// point at the player's own files, and is a failure, even when it points
// nowhere yet. A file that exists gets the new bytes only when the player
// may open it for writing (one read-only to the player is a failure), and
// keeps its permissions. failed, with name as it was and no temporary file left,
// when any step before the swap fails (name is a directory, the folder is
// read-only or gone, the disk is full). On Windows the links are reparse
// points (symbolic links, junctions), the player's when their owner is the
// player's account.
SaveResult replace_file(const std::string& name, std::string_view bytes);

// Opens name to be written from its start, by replace_file's rule for
// links: a new file, or a regular file of the player's own, reached only
// through links that replace_file follows. Anything else (anyone else's
// link or file, a FIFO, a device, a folder) is refused, and the open never
// waits. nullptr, with why in one line, when it is refused or fails.
std::FILE* open_own_file(const std::string& name, std::string& why);

}  // namespace bgz
