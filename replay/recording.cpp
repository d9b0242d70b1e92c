/*
 * Turns a run's answers into a compact byte stream and back. The writer appends tagged entries to
 * one buffer, among them checks with a running CRC, and pending() hands out what is new. Right
 * guesses about held keys cost no bytes: tests_ counts them, and flips, checks and the end mark
 * carry the count. read_recording walks a file once to verify it and notes the range up to the
 * last good check; RecordedEvents decodes that range again through the same read_fields. A change
 * to an entry's layout must be made on both sides.
 */
#include "replay/recording.h"

#include <array>
#include <limits>

#include "lang/lang.h"
#include "text/encoding.h"

namespace bgz {

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Folds the sign into the lowest bit so that small numbers of either sign stay short as varints:
// 0, -1, 1, -2 become 0, 1, 2, 3, and -64 to 63 take one byte.
uint64_t zigzag(long long v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v < 0 ? -1 : 0); }
long long unzigzag(uint64_t v) { return static_cast<long long>(v >> 1) ^ -static_cast<long long>(v & 1); }

int save_code(SaveResult r) { return r == SaveResult::saved ? 0 : r == SaveResult::failed ? 1 : 2; }

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    const auto& t = crc_table();
    // Undoes the final inversion of the call before, so crc32(b, crc32(a)) equals the CRC of a and
    // b joined.
    crc = ~crc;
    for (char ch : bytes) crc = t[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// ---- writer

RecordingWriter::RecordingWriter(std::string_view game_version) {
    out_.append(recording_magic, sizeof recording_magic);
    varint(recording_format);
    string(game_version);
    // The reader wants a check right after the header and refuses a file that has another entry
    // there.
    check();
}

void RecordingWriter::tag(Answer::Kind t) { out_ += static_cast<char>(t); }

// Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02,
// and a 64-bit value takes at most ten bytes.
void RecordingWriter::varint(uint64_t v) {
    while (v >= 0x80) {
        out_ += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out_ += static_cast<char>(v);
}

void RecordingWriter::string(std::string_view s) {
    if (s.size() > recording_max_string) s = s.substr(0, recording_max_string);
    varint(s.size());
    out_.append(s.data(), s.size());
}

// Called once the entry is appended, when its size is known. On false the entry is gone, so the
// caller must leave tests_, guess_ and last_clock_ as they were, in step with the bytes kept.
// full_ is never cleared, so nothing is written after that.
bool RecordingWriter::fits(size_t before, size_t room_after) {
    if (out_.size() + room_after <= recording_max_bytes) return true;
    out_.resize(before);
    full_ = true;
    return false;
}

// Room an entry leaves for what must be able to follow it: a check, then
// the end mark and its check. Varints of at most 10 bytes, CRCs of 4.
constexpr size_t check_bytes = 1 + 10 + 4;
// This is 26 bytes, and a check 15, so an ordinary entry must leave 41 free.
constexpr size_t end_bytes = 1 + 10 + check_bytes;

void RecordingWriter::key(long long ms) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::key);
    varint(static_cast<uint64_t>(ms < 0 ? 0 : ms));
    if (!fits(before, check_bytes + end_bytes)) return;
    tests_ = 0;
    guess_.new_frame();
}

void RecordingWriter::held(int vk, bool answer) {
    if (!open()) return;
    // A right guess writes nothing. Five right ones and then a wrong one give a single flip with
    // count 5, standing for the sixth test.
    if (answer == guess_.guess(vk)) {
        ++tests_;
        return;
    }
    size_t before = out_.size();
    tag(Answer::flip);
    varint(static_cast<uint64_t>(tests_));
    if (!fits(before, check_bytes + end_bytes)) return;
    tests_ = 0;
    guess_.flip(vk);
}

void RecordingWriter::token(long long ms, const std::string& text) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::token);
    varint(static_cast<uint64_t>(ms < 0 ? 0 : ms));
    string(text);
    if (fits(before, check_bytes + end_bytes)) tests_ = 0;
}

void RecordingWriter::integer(long long ms, std::optional<long long> value) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::integer);
    varint(static_cast<uint64_t>(ms < 0 ? 0 : ms));
    varint(value ? 1 : 0);
    if (value) varint(zigzag(*value));
    if (fits(before, check_bytes + end_bytes)) tests_ = 0;
}

void RecordingWriter::fetch(const std::optional<std::string>& body) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::fetch);
    varint(body ? 1 : 0);
    if (body) string(*body);
    if (fits(before, check_bytes + end_bytes)) tests_ = 0;
}

void RecordingWriter::save(SaveResult result) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::save);
    varint(static_cast<uint64_t>(save_code(result)));
    if (fits(before, check_bytes + end_bytes)) tests_ = 0;
}

void RecordingWriter::clock(long long seconds) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::clock);
    // Stored as the difference from the last kept reading, which starts at 0: readings of 1000 and
    // 1003 are stored as 1000 and 3, in zigzag 2000 and 6.
    varint(zigzag(seconds - last_clock_));
    if (!fits(before, check_bytes + end_bytes)) return;
    last_clock_ = seconds;
    tests_ = 0;
}

void RecordingWriter::notice(long long ms) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::notice);
    varint(static_cast<uint64_t>(ms < 0 ? 0 : ms));
    if (fits(before, check_bytes + end_bytes)) tests_ = 0;
}

// The 4 is this check's own CRC, not yet appended when fits() looks. An ordinary entry left 41
// bytes; the tag and count here take at most 11, and the remaining 30 are this CRC and the 26 for
// the end mark.
void RecordingWriter::check() { write_check(4 + end_bytes); }

void RecordingWriter::write_check(size_t room_after) {
    if (!open()) return;
    size_t before = out_.size();
    tag(Answer::check);
    // tests_ is not reset here, since a check is no event: after a check with count 3 and two more
    // right guesses, a flip says 5.
    varint(static_cast<uint64_t>(tests_));
    if (!fits(before, room_after)) return;
    crc_ = crc32(std::string_view(out_).substr(crc_upto_), crc_);
    // Set before the CRC is appended, so the next check covers these four bytes too; crc_from in
    // the reader moves the same way.
    crc_upto_ = out_.size();
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((crc_ >> (8 * i)) & 0xFF);
}

void RecordingWriter::end() {
    if (!open()) return;
    // Every entry left room for these two.
    tag(Answer::end);
    varint(static_cast<uint64_t>(tests_));
    write_check(4);
    // Set last, because write_check does nothing once open() is false.
    ended_ = true;
}

std::string RecordingWriter::pending() {
    // out_ itself is kept whole: the size bound and the CRC position count from its start.
    std::string out = out_.substr(taken_);
    taken_ = out_.size();
    return out;
}

// ---- reader

namespace {

class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    // Past the header, short_ means the bytes ran out, which read_recording takes for a file cut
    // short and may still play; bad means a value the format does not allow, and the whole file is
    // refused.
    enum class Got { ok, short_, bad };

    Got varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= b_.size()) return Got::short_;
            auto byte = static_cast<unsigned char>(b_[pos_++]);
            // The tenth byte has room for one bit of the 64, so a larger value, or a byte that
            // asks for an eleventh, is bad.
            if (shift == 63 && byte > 1) return Got::bad;
            v |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return Got::ok;
        }
        return Got::bad;
    }
    // A count or a time: no more than a signed 64-bit number holds.
    Got number(long long& out) {
        uint64_t v;
        Got g = varint(v);
        if (g == Got::ok && v > static_cast<uint64_t>(std::numeric_limits<long long>::max())) return Got::bad;
        out = static_cast<long long>(v);
        return g;
    }
    Got string(std::string& s) {
        uint64_t n;
        if (Got g = varint(n); g != Got::ok) return g;
        // Tested before the bytes left: a length over the bound is damage, while one that merely
        // runs past the end reads as a cut file.
        if (n > recording_max_string) return Got::bad;
        if (b_.size() - pos_ < n) return Got::short_;
        s.assign(b_.substr(pos_, static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return Got::ok;
    }
    Got u32(uint32_t& v) {
        if (b_.size() - pos_ < 4) return Got::short_;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return Got::ok;
    }
    size_t pos() const { return pos_; }
    bool at_end() const { return pos_ == b_.size(); }

private:
    std::string_view b_;
    size_t pos_ = 0;
};

// Reads one event's fields after its tag.
Reader::Got read_fields(Reader& r, RecordedEvent& e, long long& clock) {
    using Got = Reader::Got;
    uint64_t flag = 0;
    switch (e.kind) {
    case Answer::key:
    case Answer::notice:
        return r.number(e.ms);
    case Answer::flip:
    case Answer::end:
        return r.number(e.count);
    case Answer::token: {
        Got g = r.number(e.ms);
        return g != Got::ok ? g : r.string(e.text);
    }
    case Answer::integer: {
        Got g = r.number(e.ms);
        if (g != Got::ok || (g = r.varint(flag)) != Got::ok) return g;
        if (flag > 1) return Got::bad;
        e.present = flag == 1;
        if (!e.present) return Got::ok;
        uint64_t v;
        if ((g = r.varint(v)) == Got::ok) e.value = unzigzag(v);
        return g;
    }
    case Answer::fetch: {
        Got g = r.varint(flag);
        if (g != Got::ok) return g;
        if (flag > 1) return Got::bad;
        e.present = flag == 1;
        return e.present ? r.string(e.text) : Got::ok;
    }
    case Answer::save: {
        Got g = r.varint(flag);
        if (g == Got::ok && flag > 2) return Got::bad;
        e.value = static_cast<long long>(flag);
        return g;
    }
    case Answer::clock: {
        // The file holds a difference and clock is the caller's running total, so entries must be
        // read in order from the first.
        uint64_t v;
        Got g = r.varint(v);
        if (g != Got::ok) return g;
        // A sum past what a 64-bit number holds is no clock: a damaged file.
        if (__builtin_add_overflow(clock, unzigzag(v), &clock)) return Got::bad;
        e.value = clock;
        return g;
    }
    case Answer::check:
        return r.number(e.count);
    case Answer::line:
        break;
    }
    return Got::bad;
}

ReadRecording failed(std::string why) {
    ReadRecording out;
    out.status = ReadRecording::bad;
    out.error = std::move(why);
    return out;
}

}  // namespace

// Moves events_to forward only at a check whose CRC matches, so bytes behind the last good one are
// not replayed. With a game version of three characters the header takes 4 + 1 + 4 = 9 bytes; the
// first check has its tag at 9, its count at 10 and its CRC at 11 to 14, and events_to becomes 15.
ReadRecording read_recording(std::string bytes_in, std::string_view game_version) {
    using Got = Reader::Got;
    if (bytes_in.size() > recording_max_bytes) return failed(tr("文件太大,不是录像"));
    if (bytes_in.empty()) return failed(tr("文件是空的,不是录像"));
    ReadRecording out;
    out.bytes = std::move(bytes_in);
    const std::string_view bytes = out.bytes;
    if (bytes.size() < sizeof recording_magic ||
        bytes.substr(0, sizeof recording_magic) != std::string_view(recording_magic, sizeof recording_magic))
        return failed(tr("不是蹦蹦怪盒子的录像"));
    // The header: after the magic, the format and the game's version.
    Reader h(bytes.substr(sizeof recording_magic));
    uint64_t format;
    Got g = h.varint(format);
    if (g != Got::ok) return failed(tr("文件头不完整"));
    if (format != recording_format) return failed(trf("录像格式为 %d,本游戏只能读格式 %d", format, recording_format));
    if ((g = h.string(out.game_version)) != Got::ok)
        return failed(g == Got::short_ ? tr("文件头不完整") : tr("文件头已损坏"));

    // Each check covers every byte before its CRC, from the file's first on.
    // Only the positions are kept: the replay reads the entries again.
    uint32_t crc = 0;
    size_t crc_from = 0, pos = sizeof recording_magic + h.pos();
    out.events_from = pos;
    bool header_checked = false, ended = false;
    long long clock = 0;
    RecordedEvent e{Answer::key};
    while (pos < bytes.size()) {
        auto tag = static_cast<unsigned char>(bytes[pos]);
        if (tag < Answer::key || tag > Answer::end)
            return failed(trf("已损坏(第 %d 字节是未知的记录)", static_cast<long long>(pos)));
        if (!header_checked && tag != Answer::check) return failed(tr("文件头已损坏"));
        Reader body(bytes.substr(pos + 1));
        e.kind = static_cast<Answer::Kind>(tag);
        g = read_fields(body, e, clock);
        // An entry cut off by the end of the file is what a stopped run can leave, so the part up
        // to the last check is kept.
        if (g == Got::short_) break;
        if (g == Got::bad) return failed(trf("已损坏(第 %d 字节的记录有误)", static_cast<long long>(pos)));
        size_t after = pos + 1 + body.pos();
        if (e.kind != Answer::check) {
            if (ended) return failed(tr("已损坏(结束标记之后还有数据)"));
            ended = e.kind == Answer::end;
            pos = after;
            continue;
        }
        uint32_t stored;
        Reader crc_field(bytes.substr(after));
        if (crc_field.u32(stored) != Got::ok) break;
        crc = crc32(bytes.substr(crc_from, after - crc_from), crc);
        crc_from = after;
        if (stored != crc)
            return failed(header_checked ? trf("已损坏(第 %d 字节的校验不符)", static_cast<long long>(pos))
                                         : tr("文件头已损坏(校验不符)"));
        // Compared once the CRC has matched, so a damaged version string is reported as damage and
        // not as another version.
        if (!header_checked && !game_version.empty() && out.game_version != game_version)
            return failed(trf("由 bgz %s 录制,这是 bgz %s,两者的游戏过程不同",
                              shown_safely(std::string_view(out.game_version).substr(0, 40)),
                              std::string(game_version)));
        header_checked = true;
        out.stop_count = e.count;
        pos = after + 4;
        out.events_to = pos;
        // A whole recording needs the end mark, a matching check behind it and not one byte more;
        // an end mark without its check leaves the run cut short.
        if (ended) {
            if (pos != bytes.size()) return failed(tr("已损坏(结束标记之后还有数据)"));
            out.status = ReadRecording::whole;
            return out;
        }
    }
    if (!header_checked) return failed(tr("文件头不完整"));
    // No end mark: the run stops where the last check vouches for it.
    out.status = ReadRecording::cut_short;
    return out;
}

RecordedEvents::RecordedEvents(const ReadRecording& rec) : rec_(rec), pos_(rec.events_from) {}

bool RecordedEvents::next(RecordedEvent& e) {
    const std::string_view bytes = rec_.bytes;
    while (!done_ && pos_ < rec_.events_to) {
        // A fresh event each time, so fields this kind does not read hold their defaults and not
        // the last answer's.
        e = RecordedEvent{static_cast<Answer::Kind>(bytes[pos_])};
        Reader body(bytes.substr(pos_ + 1, rec_.events_to - pos_ - 1));
        // Read once already, to the last check: these reads cannot fail.
        if (read_fields(body, e, clock_) != Reader::Got::ok) break;
        pos_ += 1 + body.pos();
        if (e.kind != Answer::check) return true;
        pos_ += 4;  // its CRC
    }
    // A whole recording has already given its end mark as an event, so here it just stops.
    if (done_ || rec_.status != ReadRecording::cut_short) {
        done_ = true;
        return false;
    }
    // The end event that stands for the missing end mark.
    done_ = true;
    e = RecordedEvent{Answer::end};
    e.count = rec_.stop_count;
    return true;
}

}  // namespace bgz
