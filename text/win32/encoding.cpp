// Encodings through the Windows code-page API: GBK is code page 936.
#include "text/encoding.h"

#include "text/win32/windows_api.h"

#include <algorithm>

#include "text/win32/wide.h"

namespace bgz {

namespace {

constexpr UINT cp_gbk = 936;

bool is_high_surrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool is_low_surrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// Converts bytes of one code page; false when they are not valid in it.
bool to_wide(UINT cp, DWORD flags, std::string_view in, std::wstring& out) {
    out.clear();
    if (in.empty()) return true;
    int n = MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    return MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n) == n;
}

std::string from_wide(UINT cp, DWORD flags, std::wstring_view in, const char* fallback) {
    if (in.empty()) return "";
    int n = WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, fallback, nullptr);
    if (n <= 0) return "";
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n, fallback, nullptr);
    return out;
}

// Length of the GBK sequence at the start of in by its structure alone:
// ASCII and 0x80 are one byte, a lead 0x81..0xFE with a trail 0x40..0xFE
// (not 0x7F) two; 0 when the bytes cannot start a sequence.
size_t gbk_sequence(std::string_view in) {
    unsigned char lead = static_cast<unsigned char>(in[0]);
    if (lead <= 0x80) return 1;
    if (lead == 0xFF || in.size() < 2) return 0;
    unsigned char trail = static_cast<unsigned char>(in[1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return 0;
    return 2;
}

// Decodes well-formed GBK. Code page 936 gives the user-defined areas
// private-use characters; they are no characters of GBK proper and count as
// not GBK, as iconv's GBK sees them.
bool decode_gbk(std::string_view in, std::wstring& out) {
    if (!to_wide(cp_gbk, MB_ERR_INVALID_CHARS, in, out)) return false;
    for (wchar_t ch : out)
        if (ch >= 0xE000 && ch <= 0xF8FF) return false;
    return true;
}

}  // namespace

namespace win32 {

std::wstring widen(std::string_view utf8) {
    std::wstring out;
    // Without MB_ERR_INVALID_CHARS invalid sequences become U+FFFD.
    to_wide(CP_UTF8, 0, utf8, out);
    return out;
}

std::string narrow(std::wstring_view utf16) { return from_wide(CP_UTF8, 0, utf16, nullptr); }

}  // namespace win32

std::string utf8_to_gbk(std::string_view utf8) {
    std::wstring wide = win32::widen(utf8);
    // A character outside the basic plane is one character: one '?', not
    // one for each half of its surrogate pair.
    std::wstring bmp;
    bmp.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        wchar_t ch = wide[i];
        if (is_high_surrogate(ch) && i + 1 < wide.size() && is_low_surrogate(wide[i + 1])) {
            bmp += L'?';
            ++i;
        } else if (is_high_surrogate(ch) || is_low_surrogate(ch)) {
            bmp += L'?';
        } else {
            bmp += ch;
        }
    }
    // No best-fit: a character GBK lacks is '?', never a look-alike.
    return from_wide(cp_gbk, WC_NO_BEST_FIT_CHARS, bmp, "?");
}

std::string gbk_to_utf8(std::string_view gbk) {
    std::wstring out, part;
    size_t i = 0;
    while (i < gbk.size()) {
        // The longest run of well-formed sequences converts in one call.
        size_t end = i;
        while (end < gbk.size()) {
            size_t len = gbk_sequence(gbk.substr(end));
            if (len == 0) break;
            end += len;
        }
        if (end > i && decode_gbk(gbk.substr(i, end - i), part)) {
            out += part;
            i = end;
            continue;
        }
        // A byte that starts no sequence, or an unassigned code in the run:
        // sequence by sequence, each bad byte one U+FFFD, the next byte read
        // afresh (a bad pair's second byte may start a character).
        for (size_t stop = std::max(end, i + 1); i < stop;) {
            size_t len = gbk_sequence(gbk.substr(i));
            if (len > 0 && decode_gbk(gbk.substr(i, len), part)) {
                out += part;
                i += len;
            } else {
                out += L'\xFFFD';
                ++i;
            }
        }
    }
    return win32::narrow(out);
}

void gbk_to_utf8(std::string_view gbk, std::string& utf8) { utf8 = gbk_to_utf8(gbk); }

}  // namespace bgz
