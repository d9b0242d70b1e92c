// GBK conversions with iconv (glibc, or the libiconv of macOS).
#include "text/encoding.h"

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

// Runs one conversion over the whole input into buf from its start, growing
// it from per_byte output bytes an input byte, and returns how many bytes it
// wrote; the rest of buf is room for the next call. An input position that
// cannot be converted becomes replacement; skip_bad says how many bytes it
// covers.
template <class SkipBad>
size_t convert(const Converter& converter, std::string_view in, size_t per_byte, std::string_view replacement,
               SkipBad skip_bad, std::string& buf) {
    if (!converter.ok()) {
        buf.assign(in);
        return in.size();
    }
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start, whatever came before
    if (buf.size() < in.size() * per_byte) buf.resize(in.size() * per_byte);
    size_t pos = 0, used = 0;
    while (pos < in.size()) {
        char* src = const_cast<char*>(in.data() + pos);
        size_t src_left = in.size() - pos;
        char* dst = buf.data() + used;
        size_t dst_left = buf.size() - used;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        int err = errno;
        used = buf.size() - dst_left;
        pos = in.size() - src_left;
        if (r != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) {
            buf.resize(buf.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (incomplete at the end): replace and move on.
        if (buf.size() - used < replacement.size()) buf.resize(buf.size() * 2 + replacement.size());
        buf.replace(used, replacement.size(), replacement);
        used += replacement.size();
        pos += skip_bad(in.substr(pos));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    }
    return used;
}

// The largest conversion buffer kept between calls (a frame is far less).
constexpr size_t max_kept_buffer = 1 << 16;

// A conversion through a buffer kept for the next call (run converts into it
// and says how many bytes it wrote); the result is then made in one piece, of
// its exact size. ASCII needs none, being the same in both encodings.
template <class Run>
std::string converted(std::string_view in, Run run) {
    if (ascii(in)) return std::string(in);
    static thread_local std::string buf;
    const size_t used = run(buf);
    std::string result(buf, 0, used);
    if (buf.size() > max_kept_buffer) std::string().swap(buf);  // a rare long text keeps nothing
    return result;
}

// At most three UTF-8 bytes for each GBK byte (the euro sign, U+FFFD). A
// bad byte is one U+FFFD; the next byte is read afresh.
size_t from_gbk(std::string_view gbk, std::string& buf) {
    static thread_local const Converter converter("UTF-8", "GBK");
    return convert(
        converter, gbk, 3, "\xEF\xBF\xBD", [](std::string_view) -> size_t { return 1; }, buf);
}

}  // namespace

std::string utf8_to_gbk(std::string_view utf8) {
    static thread_local const Converter to_gbk("GBK", "UTF-8");
    // A GBK character is never longer than its UTF-8 form.
    return converted(utf8, [&](std::string& buf) { return convert(to_gbk, utf8, 1, "?", utf8_bad_length, buf); });
}

std::string gbk_to_utf8(std::string_view gbk) {
    return converted(gbk, [&](std::string& buf) { return from_gbk(gbk, buf); });
}

void gbk_to_utf8(std::string_view gbk, std::string& utf8) {
    if (ascii(gbk))
        utf8.assign(gbk);
    else
        utf8.resize(from_gbk(gbk, utf8));
}

}  // namespace bgz
