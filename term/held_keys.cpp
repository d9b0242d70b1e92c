#include "term/held_keys.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <tuple>

#include "term/codes.h"

namespace bgz {

namespace {
constexpr int mod_ctrl = 4;
}

bool HeldKeys::ends_wait(const InputEvent& e) {
    return e.type == InputEvent::Type::key && !e.modifier && e.action != KeyAction::release;
}

HeldKeys::Key& HeldKeys::touch(size_t vk) {
    vk &= 0xFF;
    if (!active_[vk]) {
        active_[vk] = true;
        active_list_.push_back(static_cast<unsigned char>(vk));
    }
    return keys_[vk];
}

void HeldKeys::next_frame(long long now_ms) {
    for (unsigned char vk : active_list_) {
        Key& k = keys_[vk];
        // A press counts until a test has seen it, or for a tap's time; a
        // key that repeats has been down for many frames already, and
        // counts as long as it stays down, no longer.
        bool counted = k.seen || k.pressed < 0 || now_ms - k.pressed >= tap_hold_ms;
        if (k.latched && counted) k.latched = false;
        k.seen = false;
        k.kept = false;
    }
}

void HeldKeys::begin_wait(long long now_ms) {
    next_frame(now_ms);
    for (unsigned char vk : active_list_) {
        Key& k = keys_[vk];
        k.until = -1;
        // A press that ended the last wait had the frame after it.
        if (k.woke) k.untested = k.woke = false;
    }
}

void HeldKeys::release_all() {
    for (unsigned char vk : active_list_) {
        keys_[vk] = Key{};
        active_[vk] = false;
    }
    active_list_.clear();
}

void HeldKeys::swallow(long long now_ms) {
    for (unsigned char vk : active_list_) {
        Key& k = keys_[vk];
        if (vk == vk_control) continue;
        if (!k.latched && !k.untested && !k.kept && !down(static_cast<int>(vk), now_ms) && now_ms >= k.until) continue;
        k.swallowed = true;
        k.repeating = false;
        k.latched = false;
        k.untested = false;
        k.kept = false;
        k.until = -1;
    }
    // Without releases Ctrl is known only from the byte that brought it.
    if (mode_ == Mode::fallback) {
        Key& ctrl = touch(vk_control);
        ctrl.until = -1;
        ctrl.untested = ctrl.kept = false;
    }
}

void HeldKeys::filter(std::vector<InputEvent>& burst, long long now_ms) {
    size_t kept = 0;
    for (const InputEvent& e : burst) {
        bool drop = false;
        if (e.type == InputEvent::Type::key && e.vk > 0 && e.vk < 256 && keys_[static_cast<size_t>(e.vk)].swallowed) {
            Key& k = keys_[static_cast<size_t>(e.vk)];
            if (mode_ == Mode::exact && e.escape_code) {
                // Down again while still down is a repeat of the same press.
                if (e.action == KeyAction::repeat || (e.action == KeyAction::press && k.down))
                    drop = true;
                else
                    k.swallowed = false;
            } else if (k.last >= 0 && now_ms - k.last < (k.repeating ? repeat_gap_max_ms : lost_after_ms_)) {
                k.last = now_ms;  // the key repeat goes on
                k.repeating = true;
                drop = true;
            } else {
                k.swallowed = false;
            }
        }
        if (!drop) burst[kept++] = e;
    }
    burst.resize(kept);
}

long long HeldKeys::recent_gap(size_t rank_of_8) const {
    if (gap_count_ == 0) return 0;
    // A few numbers, sorted in place on the stack: this runs at every key.
    std::array<long long, std::tuple_size<decltype(gaps_)>::value> sorted;
    sorted.fill(std::numeric_limits<long long>::max());  // past the gaps seen
    std::copy(gaps_.begin(), gaps_.begin() + static_cast<std::ptrdiff_t>(gap_count_), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    return sorted[(gap_count_ - 1) * rank_of_8 / 8];
}

long long HeldKeys::repeat_interval_ms() const { return recent_gap(4); }

void HeldKeys::learn_gap(long long gap) {
    gaps_[gap_next_] = gap;
    gap_next_ = (gap_next_ + 1) % gaps_.size();
    gap_count_ = std::min(gap_count_ + 1, gaps_.size());
}

void HeldKeys::arrive(int vk, long long now_ms) {
    Key& k = touch(static_cast<size_t>(vk));
    long long gap = k.last >= 0 ? now_ms - k.last : -1;
    bool split = gap >= 0 && gap < repeat_gap_min_ms;  // the same press, read in two parts
    bool repeat = !split && gap >= 0 && gap < repeat_gap_max_ms;
    if (repeat) learn_gap(gap);
    if (!split) k.last = now_ms;
    // The hold bridges the longer of the recent gaps, so that a repeat
    // delivered a little late does not let the key go.
    long long hold = repeat ? std::max(repeat_gap_min_ms, recent_gap(6) * repeat_hold_halves / 2) : tap_hold_ms;
    k.until = split ? std::max(k.until, now_ms + hold) : now_ms + hold;
    k.untested = true;
    k.woke = false;
}

void HeldKeys::feed_exact(const InputEvent& e, long long now_ms) {
    if (e.vk != 0) {
        Key& k = touch(static_cast<size_t>(e.vk));
        if (e.action == KeyAction::press && k.down && !e.modifier) {
            // A second press with no release between: this terminal loses
            // releases, so from now on keys are timed as without them.
            mode_ = Mode::fallback;
            release_all();
            arrive(e.vk, now_ms);
            return;
        }
        if (e.action == KeyAction::release) {
            k.down = false;
            if (k.seen) k.latched = false;  // a press already seen ends with its release
        } else {
            if (e.action == KeyAction::press) {
                k.latched = true;
                k.seen = false;
                k.pressed = now_ms;
            } else if (k.pressed >= 0) {
                // The first repeat shows the initial repeat delay.
                lost_after_ms_ = std::max(lost_after_ms_, (now_ms - k.pressed) * 3 / 2);
                k.pressed = -1;
            }
            k.down = true;
            k.event = now_ms;
        }
    }
    // Ctrl follows its own keys; the modifier bits of another key only mend
    // a Ctrl press or release that never arrived.
    if (!e.modifier && e.mods >= 0) {
        Key& ctrl = touch(vk_control);
        ctrl.down = (e.mods & mod_ctrl) != 0;
        if (ctrl.down)
            ctrl.event = now_ms;
        else
            ctrl.latched = false;
    }
}

void HeldKeys::feed(const std::vector<InputEvent>& burst, long long now_ms) {
    // Keys without release events: a burst with keys in it is newer input,
    // and replaces what was held before.
    std::array<bool, 256> in_burst{};
    std::array<unsigned char, 256> burst_keys;  // the codes in it, each once
    size_t burst_count = 0;
    bool any = false;
    for (const InputEvent& e : burst) {
        if (e.type == InputEvent::Type::focus_out) release_all();
        if (e.type != InputEvent::Type::key) continue;
        if (mode_ == Mode::exact && e.escape_code) {
            feed_exact(e, now_ms);
            continue;
        }
        // Timed: a release says nothing here, and a modifier of its own is
        // no key; its bits with another key are.
        if (e.action == KeyAction::release || e.modifier) continue;
        any = true;
        auto add = [&](size_t vk) {
            if (in_burst[vk]) return;
            in_burst[vk] = true;
            burst_keys[burst_count++] = static_cast<unsigned char>(vk);
        };
        if (e.vk != 0) add(static_cast<size_t>(e.vk) & 0xFF);
        if (e.ctrl || (e.mods >= 0 && (e.mods & mod_ctrl))) add(vk_control);
    }
    if (!any) return;
    // In order of their codes, as one burst's keys arrive together.
    std::sort(burst_keys.begin(), burst_keys.begin() + static_cast<std::ptrdiff_t>(burst_count));
    for (size_t i = 0; i < burst_count; ++i) arrive(burst_keys[i], now_ms);
    for (unsigned char vk : active_list_) {
        Key& k = keys_[vk];
        if (in_burst[vk]) continue;
        if (now_ms - k.last > chord_window_ms_) {
            // Replaced by newer input, and no longer repeating.
            k.until = -1;
            k.untested = k.kept = false;
            if (k.last >= 0) k.last = -1;
        }
    }
}

bool HeldKeys::press_untested() const {
    for (unsigned char vk : active_list_)
        if (vk != vk_control && keys_[vk].untested && !keys_[vk].woke && !keys_[vk].swallowed) return true;
    return false;
}

void HeldKeys::wait_ended() {
    for (unsigned char vk : active_list_)
        if (keys_[vk].untested) keys_[vk].woke = true;
}

bool HeldKeys::down(int vk, long long now_ms) const {
    if (vk < 0 || vk > 0xFF) return false;
    const Key& k = keys_[static_cast<size_t>(vk)];
    // Ctrl never times out: other keys' modifier bits mend it.
    bool lost = vk != vk_control && now_ms - k.event > lost_after_ms_;
    return k.down && !lost;
}

bool HeldKeys::held(int vk, long long now_ms) {
    if (vk < 0 || vk > 0xFF) return false;
    Key& k = keys_[static_cast<size_t>(vk)];
    if (k.swallowed) return false;
    bool first_look = k.untested;
    k.untested = false;
    if (k.latched) {
        k.seen = true;
        return true;
    }
    // Its hold ran out (or a wait began) before any test saw it.
    if (first_look && now_ms >= k.until) k.kept = true;
    return k.kept || down(vk, now_ms) || now_ms < k.until;
}

}  // namespace bgz
