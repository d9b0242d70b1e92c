// Parses arbitrary notice bytes: the title is the first 17 bytes (or all
// of a shorter text), the logo carries nothing, and no markup byte leaks
// into the printed text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game/screens/notice_format.h"
#include "text/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bgz;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both kept from run to run, as they would be reallocated otherwise.
    static std::vector<NoticePiece> pieces;
    static std::string utf8;
    parse_notice(text, pieces);
    if (pieces.empty() || pieces[0].kind != NoticeKind::title) std::abort();
    size_t title = size < notice_title_bytes ? size : notice_title_bytes;
    if (pieces[0].bytes != text.substr(0, title)) std::abort();
    for (size_t i = 1; i < pieces.size(); ++i) {
        const NoticePiece& p = pieces[i];
        if (p.kind == NoticeKind::title) std::abort();
        if (p.kind == NoticeKind::logo && !p.bytes.empty()) std::abort();
        if (p.kind == NoticeKind::text) {
            // memchr, not a loop of our own: the check should not cost more
            // than the parse it checks.
            for (int markup : {'L', 'D', 'E'})
                if (std::memchr(p.bytes.data(), markup, p.bytes.size())) std::abort();
            gbk_to_utf8(p.bytes, utf8);  // every piece converts without fault
        }
    }
    return 0;
}
