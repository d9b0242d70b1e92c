// The game's version, as the login screen and --version show it; the build
// defines it from the project's version.
#pragma once

namespace bgz {

constexpr const char* game_version = BGZ_VERSION;

}  // namespace bgz
