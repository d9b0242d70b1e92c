// The POSIX replace with the folder's sync as a parameter, so that a test
// can make the one step after the swap fail. Private to drivers/posix and
// its tests.
#pragma once

#include <string>
#include <string_view>

#include "drivers/file_replace.h"

namespace bgz::posix {

// Syncs the open folder fd as fsync does: 0, or -1 with errno.
using SyncFolder = int (*)(int fd);

SaveResult replace_file(const std::string& name, std::string_view bytes, SyncFolder sync_folder);

}  // namespace bgz::posix
