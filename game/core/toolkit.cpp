#include "game/core/toolkit.h"

#include "text/encoding.h"

namespace bgz {

void colorclear(Console& h) { h.set_colour(col::plain_white); }

void pause(Console& h) { h.wait_key(); }

void wait(Console& h, double seconds) { h.sleep_ms(static_cast<int>(seconds * 1000)); }

void cls(Console& h) { h.clear(); }

void qd(Console& h) { h.notice_box(tr("该功能暂未实现,敬请期待!"), tr("敬请期待")); }

void logo(Console& h) {
    put(h, col::yellow, tr("新"));
    colorclear(h);
    h.write("·");
    // The title in five pieces, one glyph each in Chinese, each in its
    // own colour; '|' parts them.
    static const int colours[] = {col::dark_red, col::dark_yellow, col::dark_green, col::dark_blue, col::dark_magenta};
    std::string_view title = tr("蹦|蹦|怪|盒|子");
    for (int i = 0; i < 5; ++i) {
        size_t bar = title.find('|');
        put(h, colours[i], title.substr(0, bar));
        title = bar == std::string_view::npos ? std::string_view() : title.substr(bar + 1);
    }
    h.write("\n");
    colorclear(h);
}

namespace {
bool chord(Console& h, char letter) { return h.held(vk_control) && h.held(letter); }
}  // namespace

bool Ctrl_E(Console& h) { return chord(h, 'E'); }
bool exit(Console& h) { return chord(h, 'Z'); }
bool GUN_W(Console& h) { return chord(h, 'W'); }
bool GUN_A(Console& h) { return chord(h, 'A'); }
bool GUN_S(Console& h) { return chord(h, 'S'); }
bool GUN_D(Console& h) { return chord(h, 'D'); }

void print(std::string text, Console& h) {
    h.set_colour(col::light_magenta);
    size_t i = 0;
    while (i < text.size()) {
        size_t len = utf8_glyph_length(std::string_view(text).substr(i), Utf8Rule::shape);
        if (len == 0) len = 1;  // a malformed byte alone
        std::string glyph = text.substr(i, len);
        i += len;
        // The story is timed by its GBK bytes: a glyph of two bytes shows
        // once both are out, after the first byte's wait.
        int bytes = gbk_width(glyph);
        for (int b = 0; b < bytes; ++b) {
            if (b == bytes - 1) {
                // Chinese breaks a story's lines at its spaces; a
                // language that spaces its words breaks them at line
                // breaks, written as they come.
                if (glyph == " " && !spaced_words())
                    h.write("\n");
                else if (glyph == "*")
                    wait(h, 2);
                else
                    h.write(glyph);
            }
            wait(h, 0.03);
            if (exit(h)) {
                // The skipping key answers nothing after the story.
                h.swallow_held();
                colorclear(h);
                return;
            }
        }
    }
    colorclear(h);
    h.write("\n");
}

void put(Console& h, int colour, std::string_view text) {
    h.set_colour(colour);
    h.write(text);
}

void line(Console& h, int colour, std::string_view text) {
    put(h, colour, text);
    h.write("\n");
}

}  // namespace bgz
