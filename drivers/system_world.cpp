/*
 * Answers SystemWorld's requests without state of its own: saving passes back replace_file()'s
 * result unchanged, and the clock is std::time in whole seconds.
 */
#include <ctime>

#include "drivers/file_replace.h"
#include "drivers/resources.h"
#include "drivers/system_console.h"

namespace bgz {

SaveResult SystemWorld::save_file(const std::string& name, std::string_view bytes) { return replace_file(name, bytes); }

long long SystemWorld::clock_s() { return static_cast<long long>(std::time(nullptr)); }

std::optional<std::string> SystemWorld::read_resource(const std::string& name) { return read_resource_file(name); }

std::vector<std::string> SystemWorld::resource_folders() { return resource_folder_names(); }

}  // namespace bgz
