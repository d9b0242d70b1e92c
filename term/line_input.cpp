#include "term/line_input.h"

#include <climits>
#include <utility>

namespace bgz {

namespace {
bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f'; }
}  // namespace

LineInput::LineInput(std::function<bool(std::string&)> next_line) : next_line_(std::move(next_line)) {}

bool LineInput::fill() {
    while (pos_ >= buf_.size()) {
        std::string line;
        if (!next_line_(line)) return false;
        buf_ = std::move(line);
        buf_ += '\n';  // the line end is whitespace, as in a stream
        pos_ = 0;
    }
    return true;
}

void LineInput::skip_space() {
    for (;;) {
        while (pos_ < buf_.size() && is_space(buf_[pos_])) ++pos_;
        if (pos_ < buf_.size() || !fill()) return;
    }
}

std::optional<std::string> LineInput::token() {
    skip_space();
    if (pos_ >= buf_.size()) return std::nullopt;
    size_t start = pos_;
    while (pos_ < buf_.size() && !is_space(buf_[pos_])) ++pos_;
    return buf_.substr(start, pos_ - start);
}

LineInput::Int LineInput::integer() {
    Int result;
    skip_space();
    if (pos_ >= buf_.size()) {
        result.eof = true;
        return result;
    }
    size_t p = pos_;
    bool negative = false;
    if (buf_[p] == '+' || buf_[p] == '-') {
        negative = buf_[p] == '-';
        ++p;
    }
    long long value = 0;
    bool digits = false, overflow = false;
    while (p < buf_.size() && buf_[p] >= '0' && buf_[p] <= '9') {
        digits = true;
        if (!overflow) {
            value = value * 10 + (buf_[p] - '0');
            if (value > static_cast<long long>(INT_MAX) + 1) overflow = true;
        }
        ++p;
    }
    if (negative) value = -value;
    if (!digits || overflow || value > INT_MAX || value < INT_MIN) {
        // Not a number: drop the rest of this line, so that the next read
        // starts on fresh input instead of failing on the same text.
        buf_.clear();
        pos_ = 0;
        return result;
    }
    pos_ = p;
    result.value = value;
    return result;
}

}  // namespace bgz
