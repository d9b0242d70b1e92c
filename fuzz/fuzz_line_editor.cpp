// The page's line editor fed arbitrary text, in pieces whose lengths the
// input's first byte picks (the terminal reports typing and pastes in
// pieces of any size). The echo holds well-formed UTF-8 glyphs and no
// control but the editor's own ("\r\n" ending a line, "\b \b" taking back a
// column); no C1 control in either; a taken line holds no control at all;
// and every line the game takes is the one the echo drew on the screen.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/web/line_editor.h"
#include "text/encoding.h"

namespace {

// The length of the well-formed UTF-8 sequence at the start of text that is
// no control, C0, DEL or C1; 0 when there is none.
size_t glyph(std::string_view text) {
    unsigned char b = static_cast<unsigned char>(text[0]);
    if (b < 0x20 || b == 0x7F) return 0;
    if (b < 0x80) return 1;
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || text.size() < n) return 0;
    unsigned cp = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(text[k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp >= 0x80 && cp <= 0x9F) return 0;
    return n;
}

// The screen's line as the echo draws it: a cell per column, the glyph in
// its first cell.
struct Line {
    std::vector<std::string> cells;
    std::string text() const {
        std::string s;
        for (const std::string& c : cells) s += c;
        return s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 32;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    bgz::LineEditor editor;
    Line screen;
    std::vector<std::string> drawn;  // lines the echo ended
    for (size_t at = 0; at < input.size(); at += piece) {
        std::string echo = editor.feed(input.substr(at, piece));
        std::string_view e(echo);
        for (size_t i = 0; i < e.size();) {
            if (e.substr(i, 2) == "\r\n") {
                drawn.push_back(screen.text());
                screen.cells.clear();
                i += 2;
            } else if (e.substr(i, 3) == "\b \b") {
                if (screen.cells.empty()) std::abort();  // back past the prompt
                screen.cells.pop_back();
                i += 3;
            } else {
                size_t n = glyph(e.substr(i));
                if (n == 0) std::abort();  // a control, C1 or a broken glyph
                std::string g(e.substr(i, n));
                int width = bgz::gbk_width(g);  // the page draws every glyph at its GBK width
                screen.cells.push_back(g);
                for (int k = 1; k < width; ++k) screen.cells.emplace_back();
                i += n;
            }
        }
    }
    std::vector<std::string> taken;
    for (std::string line; editor.take_line(line);) {
        for (size_t i = 0; i < line.size();) {
            size_t n = glyph(std::string_view(line).substr(i));
            if (n == 0) std::abort();
            i += n;
        }
        taken.push_back(line);
    }
    if (taken != drawn) std::abort();
    return 0;
}
