// What the downloads of every system share.
#include "drivers/process.h"

namespace bgz {

// Builds curl's argument vector. A timeout_s below 1 becomes "1", because curl takes 0 as no
// limit; -q has to stay first to be honoured.
std::vector<std::string> fetch_arguments(const std::string& url, int timeout_s) {
    return {"-q",
            "--silent",
            "--fail",
            "--location",
            "--max-redirs",
            "5",
            "--proto",
            "=http,https",
            "--proto-redir",
            "=http,https",
            "--max-time",
            std::to_string(timeout_s < 1 ? 1 : timeout_s),
            "--url",
            url};
}

}  // namespace bgz
