// Decodes arbitrary terminal input, whole and split into reads of the
// sizes the input's first byte picks, with the decoder's state kept between
// reads as the console keeps it: every event takes at least one byte and no
// more than there are, the split changes no event, no typed text and the
// state at the end, and what waits for more bytes is a short sequence.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using bgz::Decoded;
using bgz::InputDecoder;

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

struct Reader {
    InputDecoder decoder;
    size_t pos = 0;
    std::vector<Taken> events;
    std::string text;

    // Takes every event the buffer holds from pos on; with final, all of it.
    void take(std::string_view buf, bool final) {
        while (pos < buf.size()) {
            Decoded d = decoder.decode(buf.substr(pos), final);
            if (d.length > buf.size() - pos) std::abort();
            if (d.length == 0) {
                if (final) std::abort();  // with final, something is always taken
                // Only a short partial sequence waits, never a control string.
                if (buf.size() - pos >= 64) std::abort();
                return;
            }
            if (d.text) text.append(buf.substr(pos, d.length));
            pos += d.length;
            if (d.event.type != bgz::InputEvent::Type::none) events.push_back({pos, d.event});
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t chunk = (data[0] % 16) + 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    Reader whole;
    whole.take(in, false);
    whole.take(in, true);

    // As the terminal delivers them: reads of chunk bytes, decoded as they
    // come, the rest decoded once no more are coming.
    Reader split;
    for (size_t end = 0; end < in.size();) {
        end = std::min(in.size(), end + chunk);
        split.take(in.substr(0, end), false);
    }
    split.take(in, true);

    if (whole.events.size() != split.events.size()) std::abort();
    for (size_t i = 0; i < whole.events.size(); ++i)
        if (!same(whole.events[i], split.events[i])) std::abort();
    if (whole.text != split.text || whole.decoder.state() != split.decoder.state()) std::abort();

    // The line input's filter takes the same text.
    InputDecoder lines;
    std::string text;
    if (lines.take_text(in, true, text) != in.size() || text != whole.text) std::abort();
    return 0;
}
