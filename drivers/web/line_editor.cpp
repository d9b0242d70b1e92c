#include "drivers/web/line_editor.h"

#include "term/key_decoder.h"
#include "text/encoding.h"

namespace bgz {

std::string LineEditor::feed(std::string_view typed) {
    std::string echo;
    for (size_t i = 0; i < typed.size();) {
        unsigned char b = static_cast<unsigned char>(typed[i]);
        if (b == '\r' || b == '\n') {
            // "\r\n" in pasted text is one line break.
            if (b == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
            ++i;
            if (queued_ + current_.size() + 1 <= line_editor_max_queued) {
                queued_ += current_.size() + 1;
                lines_.push_back(std::move(current_));
                echo += "\r\n";
            }
            current_.clear();
        } else if (b == 0x7F || b == '\b') {
            ++i;
            if (current_.empty()) continue;
            size_t start = current_.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(current_[start]) & 0xC0) == 0x80) --start;
            int width = gbk_width(std::string_view(current_).substr(start));
            current_.erase(start);
            for (int k = 0; k < width; ++k) echo += "\b \b";
        } else if (b == 0x1B) {
            // Arrow keys, function keys: not part of the line.
            Decoded d = decode_input(typed.substr(i), true);
            i += d.length;
        } else if (b < 0x20) {
            ++i;  // other control keys (Ctrl+C, Tab) type nothing
        } else {
            size_t n = text_glyph_length(typed.substr(i));
            if (n == 0) {
                ++i;  // a C1 control or a byte that starts no glyph
                continue;
            }
            std::string_view glyph = typed.substr(i, n);
            i += n;
            // A full line, or no room left for it to end: dropped.
            if (current_.size() + n > line_editor_max_line ||
                queued_ + current_.size() + n + 1 > line_editor_max_queued)
                continue;
            current_ += glyph;
            echo += glyph;
        }
    }
    return echo;
}

bool LineEditor::take_line(std::string& line) {
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    queued_ -= line.size() + 1;
    return true;
}

void LineEditor::reset() {
    current_.clear();
    lines_.clear();
    queued_ = 0;
}

}  // namespace bgz
