// GBK conversions with iconv (glibc, or the libiconv of macOS).
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// True when every byte is ASCII, which GBK and UTF-8 write alike; eight
// bytes at a time.
bool ascii(std::string_view s) {
    uint64_t any = 0;
    const char* p = s.data();
    for (size_t words = s.size() / 8; words > 0; --words, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, s.size() % 8);
    return ((any | tail) & 0x8080808080808080ull) == 0;
}

// Runs one conversion over the whole input into out, which then holds the
// result and nothing else; its room is reused, and grows from per_byte
// output bytes an input byte. An input position that cannot be converted
// becomes replacement; skip_bad says how many bytes it covers.
template <class SkipBad>
void convert(const Converter& converter, std::string_view in, size_t per_byte, std::string_view replacement,
             SkipBad skip_bad, std::string& out) {
    if (!converter.ok() || ascii(in)) {
        out.assign(in);
        return;
    }
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start, whatever came before
    out.resize(in.size() * per_byte);
    size_t pos = 0, used = 0;
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data() + pos);
        size_t src_left = in.size() - pos;
        char* dst = out.data() + used;
        size_t dst_left = out.size() - used;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        int err = errno;
        used = out.size() - dst_left;
        pos = in.size() - src_left;
        if (r != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (incomplete at the end): replace and move on.
        if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        pos += skip_bad(in.substr(pos));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    }
    out.resize(used);
}

// The largest conversion buffer kept between calls (a frame is far less).
constexpr size_t max_kept_buffer = 1 << 16;

// A conversion into a buffer kept for the next call; the result is then made
// in one piece, of its exact size.
template <class Convert>
std::string converted(std::string_view in, Convert into) {
    if (ascii(in)) return std::string(in);  // the same bytes, without a trip through the buffer
    static thread_local std::string out;
    into(out);
    std::string result = out;
    if (out.capacity() > max_kept_buffer) std::string().swap(out);  // a rare long text keeps nothing
    return result;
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

// How many bytes of UTF-8 one '?' stands for: a character GBK lacks is
// skipped whole, and so is a sequence cut off by the end of the text; a
// malformed byte alone.
size_t skip_bad_utf8(std::string_view rest) {
    size_t len = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(rest[0])));
    if (valid_utf8(rest, len)) return len;
    if (len > rest.size() && len > 1) {
        bool prefix = true;
        for (size_t i = 1; i < rest.size(); ++i)
            if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) prefix = false;
        if (prefix) return rest.size();
    }
    return 1;
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) {
    static thread_local const Converter to_gbk("GBK", "UTF-8");
    // A GBK character is never longer than its UTF-8 form.
    return converted(utf8, [&](std::string& out) { convert(to_gbk, utf8, 1, "?", skip_bad_utf8, out); });
}

void gbk_to_utf8(std::string_view gbk, std::string& utf8) {
    static thread_local const Converter from_gbk("UTF-8", "GBK");
    // At most three UTF-8 bytes for each GBK byte (the euro sign, U+FFFD).
    // A bad byte is one U+FFFD; the next byte is read afresh.
    convert(from_gbk, gbk, 3, "\xEF\xBF\xBD", [](std::string_view) -> size_t { return 1; }, utf8);
}

std::string gbk_to_utf8(std::string_view gbk) {
    return converted(gbk, [&](std::string& out) { gbk_to_utf8(gbk, out); });
}

}  // namespace bgz
