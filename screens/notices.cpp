// The two notice pages (游戏动态), read afresh each time the viewer opens.
// The files are GBK; the markup is parsed on their bytes and each piece
// converted for the console afterwards.
//
// They are looked for in strings/ beside the executable (the build folder,
// an unpacked archive), then in the installed share folder (bin/../share/
// bgz/strings), then in ./strings; the first folder that holds either file
// gives both.
#include <fstream>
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
        for (int n = 1; n <= 2; ++n)
            if (std::filesystem::is_regular_file(folder / notice_file(n), ec)) return folder;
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
    line(h, col::light_blue, "游戏动态");
    colorclear(h);
    line(h, col::light_red, "找不到公告文件(notice1.bgz和notice2.bgz),已查找的文件夹:");
    colorclear(h);
    for (const std::filesystem::path& folder : notice_folders()) h.write("  " + folder.u8string() + "\n");
    h.write("\n按任意键返回首页\n");
    pause(h);
}

}  // namespace

void notice(Console& h) {
    if (!notice_folder()) {
        no_notices(h);
        return;
    }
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
