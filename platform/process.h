// Child processes of the game: the download of the update file and the
// browser that opens the download page. Both are started with an argument
// vector, never through a command interpreter.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bgz {

// The most a download may bring: the update file is one short line, so an
// endless or huge answer is cut off here instead of filling the disk.
constexpr size_t fetch_max_bytes = 4096;

// curl's arguments (after the program's name) for a download of url, the
// same on every system: silent, failing on an HTTP error, following
// redirects within http and https, at most fetch_max_bytes and timeout_s.
std::vector<std::string> fetch_arguments(const std::string& url, int timeout_s);

// Runs curl on url and waits at most timeout_s seconds for it. Returns
// what it brought when curl ran and exited with status 0 within
// fetch_max_bytes, else nothing. An address that valid_site refuses runs
// nothing.
std::optional<std::string> run_fetch(const std::string& url, int timeout_s);

// Opens url in the system's web browser without waiting for it.
void run_open_url(const std::string& url);

}  // namespace bgz
