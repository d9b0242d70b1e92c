// Child processes of the game: the download of the update file and the
// browser that opens the download page. Both are started with an argument
// vector, never through a command interpreter.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bgz {

// The most of a download that is read: the update file's first line is
// all that counts, so the rest of a long or endless answer is never read
// (the download is ended there) and never reaches the disk.
constexpr size_t fetch_max_bytes = 4096;

// curl's arguments (after the program's name) for a download of url, the
// same on every system: no configuration file of the player's (-q, which
// counts only as the first argument), silent, failing on an HTTP error
// (so that what it writes is the body of an answer that succeeded),
// following redirects within http and https, at most timeout_s.
std::vector<std::string> fetch_arguments(const std::string& url, int timeout_s);

// What else a download watches while it runs (POSIX: the terminal, for
// Ctrl+C). When fd has input, or has hung up, interrupted() is asked; true
// ends the download at once, curl stopped and gone, and brings nothing.
// The Windows console ends the game from its own event thread instead.
struct FetchWatch {
    int fd = -1;
    std::function<bool()> interrupted;
};

// Runs curl on url and waits at most timeout_s seconds for it. Returns
// its first fetch_max_bytes (curl is ended there), or all it brought when
// it exited with status 0 before that; else nothing. An address that
// valid_site refuses runs nothing.
std::optional<std::string> run_fetch(const std::string& url, int timeout_s, const FetchWatch& watch = {});

// Opens url in the system's web browser without waiting for it.
void run_open_url(const std::string& url);

}  // namespace bgz
