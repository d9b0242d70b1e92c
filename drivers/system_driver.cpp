/*
 * Forwards SystemDriver's saving and notice lookups to the file helpers and reads the clock in
 * whole seconds. engine_options() copies just the site and the chord window; the encoding and the
 * download's time limit do not reach the engine through it.
 */
#include <ctime>

#include "drivers/file_replace.h"
#include "drivers/resources.h"
#include "drivers/system_console.h"

namespace bgz {

SaveResult SystemDriver::save_file(const std::string& name, std::string_view bytes) {
    return replace_file(name, bytes);
}

long long SystemDriver::clock_s() { return static_cast<long long>(std::time(nullptr)); }

std::optional<ResourceText> SystemDriver::read_resource(const std::string& name) { return read_resource_file(name); }

std::vector<std::string> SystemDriver::resource_folders() { return resource_folder_names(); }

EngineOptions engine_options(const ConsoleOptions& options) {
    EngineOptions o;
    o.site = options.site;
    o.chord_window_ms = options.chord_window_ms;
    return o;
}

}  // namespace bgz
