// Feeds the held-key set arbitrary events in any order and at any times,
// with frames, waits, swallows and lost focus between them, as the input's
// bytes pick, in either mode. After every step no key counts as held
// without a reason: a press or repeat within the longest timed hold (no
// releases), a key down since an exact press or repeat within its
// time-out (a release ends it), or a press no frame has ended yet (timed
// presses too: a test that sees one keeps it to its frame's end).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "io/console.h"
#include "term/held_keys.h"

namespace {

using bgz::HeldKeys;
using bgz::InputEvent;
using bgz::KeyAction;

// The keys the game tests, one it has no code for, and Ctrl.
constexpr int keys[] = {'W', 'A', 'S', 'D', 'Z', 'E', '1', bgz::vk_return, bgz::vk_control};
constexpr size_t key_count = sizeof keys / sizeof keys[0];

// The longest a key counts as held after it arrived, without releases.
constexpr long long timed_hold_ms =
    std::max(HeldKeys::tap_hold_ms, HeldKeys::repeat_gap_max_ms* HeldKeys::repeat_hold_halves / 2);

// Where a key of keys[] is in it.
size_t slot(int vk) {
    for (size_t i = 0; i < key_count; ++i)
        if (keys[i] == vk) return i;
    std::abort();  // every event made here carries one of them
}

// What the events fed so far allow, per key.
struct Reason {
    long long arrived = -1;  // last press or repeat, any kind
    long long exact = -1;  // last exact press or repeat, -1 after an exact release
    long long event = -1;  // last exact press or repeat
    bool latched = false;  // an exact press that no frame has ended yet
    bool timed = false;  // a timed press that no frame has ended yet
    long long pressed = -1;  // exact press not repeated yet
};

// Events come only with the keys of keys[]: those alone have a reason.
struct Model {
    std::array<Reason, key_count> keys{};
    long long longest_first_repeat = 0;

    void release_all() {
        for (Reason& r : keys) r = Reason{};
    }
    void frame_ends(long long now) {
        for (Reason& r : keys) {
            if (r.latched && now - r.event >= HeldKeys::tap_hold_ms) r.latched = false;
            r.timed = false;  // every key is tested after every step
        }
    }
    // A burst fed at now. Exact events count in their order, timed ones
    // once the whole burst is in, as the set takes them.
    void burst(const std::vector<InputEvent>& events, bool exact_mode, long long now) {
        for (const InputEvent& e : events) {
            if (e.type == InputEvent::Type::focus_out) release_all();
            if (exact_mode && e.escape_code) exact_event(e, now);
        }
        for (const InputEvent& e : events)
            if (!(exact_mode && e.escape_code) && e.type == InputEvent::Type::key && e.vk > 0 && e.vk < 256 &&
                e.action != KeyAction::release && !e.modifier) {
                keys[slot(e.vk)].arrived = now;
                keys[slot(e.vk)].timed = true;
            }
    }
    void exact_event(const InputEvent& e, long long now) {
        if (e.type != InputEvent::Type::key || e.vk <= 0 || e.vk > 255) return;
        Reason& r = keys[slot(e.vk)];
        if (e.action == KeyAction::release) {
            r.exact = -1;
            return;
        }
        if (e.action == KeyAction::press) {
            r.latched = true;
            r.pressed = now;
        } else if (r.pressed >= 0) {
            longest_first_repeat = std::max(longest_first_repeat, now - r.pressed);
            r.pressed = -1;
        }
        r.exact = r.event = now;
    }
    bool may_hold(size_t key, bool exact_mode, long long now) const {
        const Reason& r = keys[key];
        if (r.timed || (r.arrived >= 0 && now - r.arrived <= timed_hold_ms)) return true;
        if (!exact_mode) return false;
        long long lost_after = std::max(HeldKeys::lost_release_ms, longest_first_repeat * 3 / 2);
        return r.latched || (r.exact >= 0 && now - r.exact <= lost_after);
    }
};

struct Bytes {
    const uint8_t* p;
    size_t n;
    bool more() const { return n > 0; }
    unsigned next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

InputEvent make_event(Bytes& in) {
    unsigned a = in.next(), b = in.next();
    InputEvent e;
    if (a % 16 == 15) {
        e.type = InputEvent::Type::focus_out;
        return e;
    }
    e.type = InputEvent::Type::key;
    e.vk = keys[(a / 16) % key_count];
    e.modifier = e.vk == bgz::vk_control;
    switch (a % 4) {
    case 0:
        e.ctrl = (b & 1) != 0;
        break;  // a legacy byte
    case 1:
        e.escape_code = true;
        e.action = KeyAction::press;
        break;
    case 2:
        e.escape_code = true;
        e.action = KeyAction::repeat;
        break;
    default:
        e.escape_code = true;
        e.action = KeyAction::release;
        break;
    }
    if (e.escape_code && (b & 2)) e.mods = (b & 4) ? 4 : 0;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    unsigned setup = in.next();
    HeldKeys held(setup & 1 ? HeldKeys::Mode::exact : HeldKeys::Mode::fallback, (setup >> 1) % 64);
    Model model;
    long long now = 1000000;
    while (in.more()) {
        unsigned op = in.next();
        switch (op % 8) {
        case 0:
        case 1: {
            // A burst: the events that arrived together, filtered as the
            // console filters them.
            static std::vector<InputEvent> burst;  // keeps its room from burst to burst
            burst.clear();
            for (unsigned i = 0, count = op / 8 % 6 + 1; i < count; ++i) burst.push_back(make_event(in));
            held.filter(burst, now);
            bool was_exact = held.mode() == HeldKeys::Mode::exact;
            held.feed(burst, now);
            if (was_exact && held.mode() == HeldKeys::Mode::fallback) {
                // The set saw that releases get lost and times its keys
                // from now on: every key of the burst may count as timed.
                model.release_all();
                was_exact = false;
            }
            model.burst(burst, was_exact, now);
            break;
        }
        case 2:
            now += in.next();
            break;
        case 3:
            now += static_cast<long long>(in.next()) * 16;
            break;
        case 4:
            held.next_frame(now);
            model.frame_ends(now);
            break;
        case 5:
            held.begin_wait(now);
            model.frame_ends(now);
            break;
        case 6:
            held.swallow(now);
            break;
        default:
            held.release_all();
            model.release_all();
            break;
        }
        bool exact = held.mode() == HeldKeys::Mode::exact;
        for (size_t k = 0; k < key_count; ++k) {
            if (keys[k] == bgz::vk_control) continue;  // other keys' modifier bits mend it: no time-out
            if (held.held(keys[k], now) && !model.may_hold(k, exact, now)) std::abort();
        }
        if (held.repeat_interval_ms() < 0 || held.repeat_interval_ms() >= HeldKeys::repeat_gap_max_ms) std::abort();
    }
    return 0;
}
