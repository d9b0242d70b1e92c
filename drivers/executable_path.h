// Where the running program is, so that it finds the files installed
// beside it wherever it was installed or unpacked.
#pragma once

#include <filesystem>

namespace bgz {

// The folder that holds the running executable, or an empty path when the
// system does not say.
std::filesystem::path executable_folder();

}  // namespace bgz
