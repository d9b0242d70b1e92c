// The notice file format: the raw bytes of a notice file, GBK text with a
// 17-byte title and four markup bytes in the body, turned into the pieces
// the viewer prints. Pure: no files, no console.
#pragma once

#include <string_view>
#include <vector>

namespace bgz {

enum class NoticeKind {
    title,  // the first 17 bytes (fewer when the text is shorter), unchanged
    text,  // GBK bytes to print as they are
    logo,  // the title logo
};

struct NoticePiece {
    NoticeKind kind;
    // A part of the parsed text, or the fixed output of a markup byte (empty
    // for the logo): valid as long as the parsed text is.
    std::string_view bytes;
    bool operator==(const NoticePiece& o) const { return kind == o.kind && bytes == o.bytes; }
};

constexpr size_t notice_title_bytes = 17;

// The markup of a notice file. The Chinese notices take single bytes; a
// language that spaces its words keeps its spaces and capitals, so its
// notices have the title on their first line and the markup in braces:
// "{L}" the logo, "{D}" 54 spaces and "{E}" 49 spaces.
enum class NoticeMarkup { bytes, braces };

// The title piece first (always present, possibly empty), then the body.
// In the body a space is a line break, 'L' the logo, 'D' 54 spaces and
// 'E' 49 spaces, at any byte position, also inside a double-byte
// character. A run of other bytes is one text piece, and every markup
// gives a piece of its own, so that a character split by a markup byte
// never swallows the markup's output when the run is converted.
std::vector<NoticePiece> parse_notice(std::string_view text, NoticeMarkup markup = NoticeMarkup::bytes);
// The same into pieces (cleared first), which keeps its room from call to
// call.
void parse_notice(std::string_view text, std::vector<NoticePiece>& pieces, NoticeMarkup markup = NoticeMarkup::bytes);

}  // namespace bgz
