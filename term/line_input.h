// Standard input as the game reads it: whitespace-delimited tokens and
// integers by formatted extraction, fed line by line by a backend.
// Pure: no I/O of its own, so every backend and the tests share it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bgz {

class LineInput {
public:
    // next_line fills one line (without its line ending) and returns false
    // at the end of input.
    explicit LineInput(std::function<bool(std::string&)> next_line);

    // The next token; nothing at the end of input.
    std::optional<std::string> token();

    struct Int {
        bool eof = false;  // input ended before a number
        std::optional<long long> value;  // nothing: not a number (line dropped)
    };
    // The next integer; a value outside the range of int counts as not a
    // number, as formatted extraction into an int fails on it.
    Int integer();

private:
    bool fill();  // ensures unread text or returns false at the end of input
    void skip_space();

    std::function<bool(std::string&)> next_line_;
    std::string buf_;
    size_t pos_ = 0;
};

}  // namespace bgz
