// Reads tokens and integers from arbitrary lines, in the order the input's
// first byte picks: a token is never empty and holds no blank, an integer
// fits an int, and every read ends (the input runs out, never loops).
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "term/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    unsigned pattern = data[0];
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t pos = 0, lines = 0;
    bgz::LineInput in([&](std::string& line) {
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        line.assign(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++lines;
        return true;
    });
    for (size_t reads = 0;; ++reads) {
        if (reads > text.size() + 2) std::abort();  // every read takes some input
        if ((pattern >> (reads % 8)) & 1) {
            std::optional<std::string> token = in.token();
            if (!token) break;
            if (token->empty()) std::abort();
            for (char ch : *token)
                if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f') std::abort();
        } else {
            bgz::LineInput::Int n = in.integer();
            if (n.eof) break;
            if (n.value && (*n.value < INT_MIN || *n.value > INT_MAX)) std::abort();
        }
    }
    if (pos < text.size()) std::abort();  // the end came before the input's end
    return 0;
}
