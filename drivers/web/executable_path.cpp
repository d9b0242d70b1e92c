#include "drivers/executable_path.h"

namespace bgz {

// A page has no executable on disk: the bundled files are in the working
// folder.
std::filesystem::path executable_folder() { return {}; }

}  // namespace bgz
