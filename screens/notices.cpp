// The two notice pages (游戏动态), read afresh each time the viewer opens.
// The files are GBK; the markup is parsed on their bytes and each piece
// converted for the console afterwards.
//
// They are looked for in strings/ beside the executable (the build folder,
// an unpacked archive), then in the installed share folder (bin/../share/
// bgz/strings), then in ./strings; the first folder that holds either file
// gives both. In English each folder's en/ comes first, with notices in
// English; a folder without it gives its Chinese ones.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/toolkit.h"
#include "platform/encoding.h"
#include "platform/executable_path.h"
#include "screens/notice_format.h"
#include "screens/screens.h"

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

std::vector<std::filesystem::path> notice_folders() {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path exe = executable_folder();
    if (!exe.empty()) {
        folders.push_back(exe / "strings");
        std::filesystem::path share = (exe / BGZ_NOTICES_FROM_BINARY).lexically_normal();
        if (share != folders.back().lexically_normal()) folders.push_back(share);
    }
    folders.push_back(std::filesystem::path(".") / "strings");
    return folders;
}

std::optional<std::filesystem::path> notice_folder() {
    for (const std::filesystem::path& folder : notice_folders()) {
        std::error_code ec;
        for (const std::filesystem::path& in : {folder / "en", folder}) {
            if (in != folder && language() != Language::en) continue;
            for (int n = 1; n <= 2; ++n)
                if (std::filesystem::is_regular_file(in / notice_file(n), ec)) return in;
        }
    }
    return std::nullopt;
}

std::string notice_in(int n) {
    std::optional<std::filesystem::path> folder = notice_folder();
    if (!folder) return "";
    std::ifstream in(*folder / notice_file(n), std::ios::binary);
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

namespace {

// No notice file anywhere: the page says where they were looked for.
void no_notices(Console& h) {
    cls(h);
    line(h, col::light_blue, tr("游戏动态"));
    colorclear(h);
    line(h, col::light_red, tr("找不到公告文件(notice1.bgz和notice2.bgz),已查找的文件夹:"));
    colorclear(h);
    for (const std::filesystem::path& folder : notice_folders()) h.write("  " + folder.u8string() + "\n");
    h.write(tr("\n按任意键返回首页\n"));
    pause(h);
}

}  // namespace

void notice(Console& h) {
    const std::optional<std::filesystem::path> folder = notice_folder();
    if (!folder) {
        no_notices(h);
        return;
    }
    const NoticeMarkup markup = folder->filename() == "en" ? NoticeMarkup::braces : NoticeMarkup::bytes;
    // The pieces point into the texts, which stay for as long.
    const std::string texts[2] = {notice_in(1), notice_in(2)};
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
                case NoticeKind::text: h.write(utf8); break;
                case NoticeKind::logo: logo(h); break;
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
