// The two notice pages (游戏动态), read from ./strings each time the viewer
// opens. The files are GBK; the markup is parsed on their bytes and each
// piece converted for the console afterwards.
#include <fstream>
#include <string>
#include <vector>

#include "core/toolkit.h"
#include "platform/encoding.h"
#include "screens/notice_format.h"
#include "screens/screens.h"

namespace bgz {

std::vector<NoticePiece> parse_notice(std::string_view text) {
    std::vector<NoticePiece> pieces;
    size_t title = text.size() < notice_title_bytes ? text.size() : notice_title_bytes;
    pieces.push_back({NoticeKind::title, std::string(text.substr(0, title))});
    std::string run;
    auto markup = [&](NoticeKind kind, std::string bytes) {
        if (!run.empty()) pieces.push_back({NoticeKind::text, std::move(run)});
        run.clear();
        pieces.push_back({kind, std::move(bytes)});
    };
    for (size_t i = title; i < text.size(); ++i) {
        switch (text[i]) {
            case ' ': markup(NoticeKind::text, "\n"); break;
            case 'L': markup(NoticeKind::logo, ""); break;
            case 'D': markup(NoticeKind::text, std::string(54, ' ')); break;
            case 'E': markup(NoticeKind::text, std::string(49, ' ')); break;
            default: run += text[i];
        }
    }
    if (!run.empty()) pieces.push_back({NoticeKind::text, std::move(run)});
    return pieces;
}

std::string notice_in(int n) {
    std::ifstream in(n == 1 ? "./strings/notice1.bgz" : "./strings/notice2.bgz", std::ios::binary);
    std::string text, row;
    // Line by line, each line followed by a line feed; a CR before the
    // line feed goes, as text mode drops it on Windows.
    while (in && std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        text += row;
        text += '\n';
    }
    return text;
}

void notice(Console& h) {
    const std::vector<NoticePiece> pages[2] = {parse_notice(notice_in(1)), parse_notice(notice_in(2))};
    int page = 0;
    for (;;) {
        cls(h);
        for (const NoticePiece& piece : pages[page]) {
            switch (piece.kind) {
                case NoticeKind::title:
                    line(h, col::light_blue, gbk_to_utf8(piece.bytes));
                    colorclear(h);
                    break;
                case NoticeKind::text: h.write(gbk_to_utf8(piece.bytes)); break;
                case NoticeKind::logo: logo(h); break;
            }
        }
        h.write("\n<- A 上一页 | 下一页 D ->\n按任意键返回首页\n");
        pause(h);
        if (h.held('A') || h.held('D'))
            page = 1 - page;  // two pages: back and forth both wrap
        else
            return;
    }
}

}  // namespace bgz
