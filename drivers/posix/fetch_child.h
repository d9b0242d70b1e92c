// The update download's curl, seen from a signal handler: a signal that
// ends the game ends the download with it.
#pragma once

namespace bgz::posix {

// Kills the curl of a download still running, if any. Async-signal-safe.
void stop_running_fetch();

}  // namespace bgz::posix
