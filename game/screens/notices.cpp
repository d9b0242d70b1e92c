// The two notice pages (游戏动态), read afresh each time the viewer opens.
// The files are GBK; the markup is parsed on their bytes and each piece
// converted for the console afterwards.
// The console's world finds them (the working folder's first; in English
// each folder's en/ before its Chinese files).
#include <optional>
#include <string>
#include <vector>

#include "game/core/toolkit.h"
#include "game/screens/notice_format.h"
#include "game/screens/screens.h"
#include "text/encoding.h"

namespace bgz {

namespace {

// The markup of a notice body and what each prints.
struct Markup {
    std::string_view token;
    NoticeKind kind;
    std::string_view bytes;
};

const std::string spaces(54, ' ');
const Markup byte_markups[] = {
    {" ", NoticeKind::text, "\n"},
    {"L", NoticeKind::logo, ""},
    {"D", NoticeKind::text, spaces},
    {"E", NoticeKind::text, std::string_view(spaces).substr(0, 49)},
};
const Markup brace_markups[] = {
    {"{L}", NoticeKind::logo, ""},
    {"{D}", NoticeKind::text, spaces},
    {"{E}", NoticeKind::text, std::string_view(spaces).substr(0, 49)},
};
constexpr size_t max_markups = sizeof byte_markups / sizeof byte_markups[0];

}  // namespace

void parse_notice(std::string_view text, std::vector<NoticePiece>& pieces, NoticeMarkup markup) {
    pieces.clear();
    const bool braces = markup == NoticeMarkup::braces;
    const Markup* markups = braces ? brace_markups : byte_markups;
    const size_t markup_count = braces ? std::size(brace_markups) : std::size(byte_markups);
    // The title: 17 bytes, or the first line (its line break goes on as text).
    size_t title = braces ? std::min(text.find('\n'), text.size()) : std::min(text.size(), notice_title_bytes);
    pieces.push_back({NoticeKind::title, text.substr(0, title)});
    // The next position of each markup, found with find (memchr) rather
    // than by a test on every byte; a body holds far fewer markup bytes than
    // text bytes. npos, the largest size_t, when there is none further on.
    size_t next[max_markups];
    for (size_t k = 0; k < markup_count; ++k) next[k] = text.find(markups[k].token, title);
    for (size_t from = title;;) {
        size_t k = 0;
        for (size_t j = 1; j < markup_count; ++j)
            if (next[j] < next[k]) k = j;
        const size_t at = next[k] < text.size() ? next[k] : text.size();
        if (at > from) pieces.push_back({NoticeKind::text, text.substr(from, at - from)});
        if (at == text.size()) return;
        pieces.push_back({markups[k].kind, markups[k].bytes});
        from = at + markups[k].token.size();
        next[k] = text.find(markups[k].token, from);
    }
}

std::vector<NoticePiece> parse_notice(std::string_view text, NoticeMarkup markup) {
    std::vector<NoticePiece> pieces;
    parse_notice(text, pieces, markup);
    return pieces;
}

namespace {

const char* notice_file(int n) { return n == 1 ? "notice1.bgz" : "notice2.bgz"; }

}  // namespace

std::string notice_in(Console& h, int n) {
    const std::optional<ResourceText> file = h.read_resource(notice_file(n));
    const std::string bytes = file ? file->bytes : std::string();
    std::string text;
    // Line by line, each line followed by a line feed; a CR before the
    // line feed goes, as text mode drops it on Windows.
    for (size_t from = 0; from < bytes.size();) {
        size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        size_t stop = end > from && bytes[end - 1] == '\r' ? end - 1 : end;
        text.append(bytes, from, stop - from);
        text += '\n';
        from = end + 1;
    }
    return text;
}

namespace {

// No notice file anywhere: the page says where they were looked for.
void no_notices(Console& h) {
    cls(h);
    line(h, col::light_blue, tr("游戏动态"));
    colorclear(h);
    line(h, col::light_red, tr("找不到公告文件(notice1.bgz和notice2.bgz),已查找的文件夹:"));
    colorclear(h);
    for (const std::string& folder : h.resource_folders()) h.write("  " + folder + "\n");
    h.write(tr("\n按任意键返回首页\n"));
    pause(h);
}

}  // namespace

void notice(Console& h) {
    std::optional<ResourceText> found = h.read_resource(notice_file(1));
    if (!found) found = h.read_resource(notice_file(2));
    if (!found) {
        no_notices(h);
        return;
    }
    const NoticeMarkup markup = found->english ? NoticeMarkup::braces : NoticeMarkup::bytes;
    // The pieces point into the texts, which stay for as long.
    const std::string texts[2] = {notice_in(h, 1), notice_in(h, 2)};
    const std::vector<NoticePiece> pages[2] = {parse_notice(texts[0], markup), parse_notice(texts[1], markup)};
    int page = 0;
    std::string utf8;  // each piece converted, in one buffer
    for (;;) {
        cls(h);
        for (const NoticePiece& piece : pages[page]) {
            if (piece.kind != NoticeKind::logo) gbk_to_utf8(piece.bytes, utf8);
            switch (piece.kind) {
            case NoticeKind::title:
                line(h, col::light_blue, utf8);
                colorclear(h);
                break;
            case NoticeKind::text:
                h.write(utf8);
                break;
            case NoticeKind::logo:
                logo(h);
                break;
            }
        }
        h.write(tr("\n<- A 上一页 | 下一页 D ->\n按任意键返回首页\n"));
        pause(h);
        if (h.held('A') || h.held('D'))
            page = 1 - page;  // two pages: back and forth both wrap
        else
            return;
    }
}

}  // namespace bgz
