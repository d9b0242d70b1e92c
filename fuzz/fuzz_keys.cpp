// Decodes arbitrary terminal input, whole and split into reads of the
// sizes the input's first byte picks: every event takes at least one byte
// and no more than there are, and the split changes no event.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using bgz::Decoded;

struct Taken {
    size_t length;
    bgz::InputEvent event;
};

bool same(const Taken& a, const Taken& b) {
    const bgz::InputEvent &x = a.event, &y = b.event;
    return a.length == b.length && x.type == y.type && x.vk == y.vk && x.action == y.action &&
           x.ctrl == y.ctrl && x.modifier == y.modifier && x.quit == y.quit && x.mods == y.mods &&
           x.escape_code == y.escape_code && x.flags == y.flags;
}

// Takes every event the buffer holds from pos on; with final, all of it.
void take(std::string_view buf, size_t& pos, bool final, std::vector<Taken>& out) {
    while (pos < buf.size()) {
        Decoded d = bgz::decode_input(buf.substr(pos), final);
        if (d.length > buf.size() - pos) std::abort();
        if (d.length == 0) {
            if (final) std::abort();  // with final, something is always taken
            return;
        }
        out.push_back({d.length, d.event});
        pos += d.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t chunk = (data[0] % 16) + 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<Taken> whole, split;
    size_t pos = 0;
    take(in, pos, false, whole);
    take(in, pos, true, whole);

    // As the terminal delivers them: reads of chunk bytes, decoded as they
    // come, the rest decoded once no more are coming.
    pos = 0;
    for (size_t end = 0; end < in.size();) {
        end = std::min(in.size(), end + chunk);
        take(in.substr(0, end), pos, false, split);
    }
    take(in, pos, true, split);

    if (whole.size() != split.size()) std::abort();
    for (size_t i = 0; i < whole.size(); ++i)
        if (!same(whole[i], split[i])) std::abort();
    return 0;
}
