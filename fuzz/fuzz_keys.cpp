// Decodes arbitrary terminal input as the console reads it: in reads of the
// size the input's first byte picks, with pauses between them that its
// second byte picks (none, short, past the wait for the rest of an escape
// sequence, past the give-up of an open control string). Every event takes
// at least one byte; what waits for more bytes is a short sequence, and
// never past its wait; input that all comes within that wait decodes as
// it does whole; after a pause past the give-up, what came before changes
// nothing; and the line input's filter takes the same text as the keys.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "term/key_stream.h"

namespace {

using bgz::Decoded;
using bgz::KeyStream;

// An event that means something, and where its bytes end. The bytes that
// mean nothing (a control string dropped as it comes) may go in other
// pieces when the reads are split otherwise.
struct Taken {
    size_t end;
    bgz::InputEvent event;
};

bool same(const Taken& a, const Taken& b) {
    const bgz::InputEvent &x = a.event, &y = b.event;
    return a.end == b.end && x.type == y.type && x.vk == y.vk && x.action == y.action && x.ctrl == y.ctrl &&
           x.modifier == y.modifier && x.quit == y.quit && x.mods == y.mods && x.escape_code == y.escape_code &&
           x.flags == y.flags;
}

struct Piece {
    std::string_view bytes;
    long long at;  // when it arrives, in milliseconds
};

// One for each way of reading, kept from input to input: its stream,
// events and text keep their room, and start() empties them.
struct Reader {
    KeyStream stream;
    size_t used = 0;  // bytes decoded, from the first piece given on
    std::vector<Taken> events;
    std::string text;

    void start() {
        stream = KeyStream{};
        used = 0;
        events.clear();
        text.clear();
    }

    void operator()(const Decoded& d, std::string_view bytes) {
        if (d.length == 0 || d.length != bytes.size()) std::abort();
        used += d.length;
        if (d.text) text.append(bytes);
        if (d.event.type != bgz::InputEvent::Type::none) events.push_back({used, d.event});
    }

    // The pieces as the console takes them: its wait for the rest of a
    // sequence ends before the next piece comes, then the piece arrives.
    void read(const Piece* first, const Piece* end) {
        start();
        for (const Piece* p = first; p != end; ++p) {
            stream.settle(p->at, *this);
            if (stream.waiting() && p->at >= stream.deadline()) std::abort();
            stream.arrive(p->bytes, p->at, *this);
            if (stream.held_bytes() >= bgz::max_sequence) std::abort();
        }
        stream.finish(*this);
        if (stream.waiting()) std::abort();
    }
};

bool same_events(const std::vector<Taken>& a, size_t from_a, const std::vector<Taken>& b, size_t offset) {
    if (a.size() - from_a != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        Taken shifted = b[i];
        shifted.end += offset;
        if (!same(a[from_a + i], shifted)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t chunk = (data[0] % 16) + 1;
    unsigned pauses = data[1];
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);

    // Two bits of the second byte for each read in turn.
    const long long pause_ms[] = {0, 20, KeyStream::escape_wait_ms + 10, KeyStream::idle_give_up_ms + 10};
    static std::vector<Piece> pieces;
    static std::vector<size_t> starts;  // where each piece starts in the input
    pieces.clear();
    starts.clear();
    long long now = 1000000;
    for (size_t pos = 0; pos < in.size(); pos += chunk) {
        if (!pieces.empty()) now += pause_ms[(pauses >> (2 * (pieces.size() % 4))) & 3];
        pieces.push_back({in.substr(pos, chunk), now});
        starts.push_back(pos);
    }
    const Piece* const end = pieces.data() + pieces.size();

    static Reader split, whole, fresh;
    split.read(pieces.data(), end);
    if (split.used != in.size()) std::abort();

    const Piece at_once{in, 0};
    whole.read(&at_once, &at_once + 1);
    if (whole.used != in.size()) std::abort();
    // All within the wait for the rest of a sequence: as if it came whole.
    if (!pieces.empty() && now - pieces[0].at < KeyStream::escape_wait_ms) {
        if (!same_events(split.events, 0, whole.events, 0) || split.text != whole.text ||
            split.stream.state() != whole.stream.state())
            std::abort();
    }

    // After the first pause past the give-up, the rest decodes as if
    // nothing had come before it.
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].at - pieces[i - 1].at < KeyStream::idle_give_up_ms) continue;
        fresh.read(pieces.data() + i, end);
        size_t first = 0;
        while (first < split.events.size() && split.events[first].end <= starts[i]) ++first;
        if (!same_events(split.events, first, fresh.events, starts[i])) std::abort();
        break;
    }

    // The line input's filter takes the same text.
    bgz::InputDecoder lines;
    static std::string text;
    text.clear();
    if (lines.take_text(in, true, text) != in.size() || text != whole.text) std::abort();
    return 0;
}
