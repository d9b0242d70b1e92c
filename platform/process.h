// Child processes of the game: the download of the update file and the
// browser that opens the download page. Both are started with an argument
// vector, never through a command interpreter.
#pragma once

#include <string>

namespace bgz {

// Runs curl silently on url with its output going to file (created or
// emptied first), and waits at most timeout_s seconds for it.
// Returns true when curl ran and exited with status 0.
bool run_fetch(const std::string& url, const std::string& file, int timeout_s);

// Opens url in the system's web browser without waiting for it.
void run_open_url(const std::string& url);

}  // namespace bgz
