// GBK conversions with iconv (glibc, or the libiconv of macOS).
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace bgz {

namespace {

// One converter for one direction, opened at its first use and kept for
// the whole run: opening one costs far more than converting a line. Kept
// per thread (thread_local), as a converter carries a state of its own.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Runs one conversion over the whole input. on_bad is called for an input
// position that cannot be converted; it appends a replacement to out and
// returns how many input bytes to skip.
template <class OnBad>
std::string convert(const Converter& converter, std::string_view in, OnBad on_bad) {
    if (!converter.ok()) return std::string(in);
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start, whatever came before
    std::string out;
    out.reserve(in.size() * 2);
    char buf[1024];
    size_t pos = 0;
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data() + pos);
        size_t src_left = in.size() - pos;
        char* dst = buf;
        size_t dst_left = sizeof buf;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        int err = errno;
        out.append(buf, static_cast<size_t>(dst - buf));
        pos = in.size() - src_left;
        if (r != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) continue;
        // EILSEQ or EINVAL (incomplete at the end): replace and move on.
        size_t skip = on_bad(in.substr(pos), out);
        pos += skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    }
    return out;
}

// True when bytes start with a well-formed UTF-8 sequence of length len.
bool valid_utf8(std::string_view s, size_t len) {
    if (len < 2 || s.size() < len) return false;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    for (size_t i = 1; i < len; ++i)
        if ((b(i) & 0xC0) != 0x80) return false;
    if (b(0) == 0xE0 && b(1) < 0xA0) return false;  // overlong
    if (b(0) == 0xED && b(1) >= 0xA0) return false;  // surrogate
    if (b(0) == 0xF0 && b(1) < 0x90) return false;  // overlong
    if (b(0) == 0xF4 && b(1) >= 0x90) return false;  // above U+10FFFF
    return true;
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) {
    static thread_local const Converter to_gbk("GBK", "UTF-8");
    return convert(to_gbk, utf8, [](std::string_view rest, std::string& out) -> size_t {
        out += '?';
        size_t len = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(rest[0])));
        // A character GBK lacks is skipped whole, and so is a sequence cut
        // off by the end of the text; a malformed byte alone.
        if (valid_utf8(rest, len)) return len;
        if (len > rest.size() && len > 1) {
            bool prefix = true;
            for (size_t i = 1; i < rest.size(); ++i)
                if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) prefix = false;
            if (prefix) return rest.size();
        }
        return 1;
    });
}

std::string gbk_to_utf8(std::string_view gbk) {
    static thread_local const Converter from_gbk("UTF-8", "GBK");
    return convert(from_gbk, gbk, [](std::string_view, std::string& out) -> size_t {
        out += "\xEF\xBF\xBD";  // U+FFFD; the next byte is read afresh
        return 1;
    });
}

}  // namespace bgz
