// The game's files that a player may replace without rebuilding it: the
// notices. They are looked for in ./strings (the folder the game runs in, so
// that a player's own notices win), then in strings/ beside the executable
// (the build folder, an unpacked archive), then in the installed share
// folder (bin/../share/bgz/strings); the first folder that holds any of
// them gives them all. In English each folder's en/, with the notices in
// English, comes before the folder itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/console.h"

namespace bgz {

// The folders looked in, in order.
std::vector<std::filesystem::path> notice_folders();
// The first of them (or of their en/ in English) that holds a notice file.
std::optional<std::filesystem::path> notice_folder();
// One of the files ("notice1.bgz", "notice2.bgz") from that folder, read
// afresh; nothing when it is not there.
std::optional<ResourceText> read_resource_file(const std::string& name);
// notice_folders() as text, for a page that says none was found.
std::vector<std::string> resource_folder_names();

}  // namespace bgz
