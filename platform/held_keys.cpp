#include "platform/held_keys.h"

#include "platform/console.h"

namespace bgz {

namespace {
constexpr int mod_ctrl = 4;
}

bool HeldKeys::ends_wait(const InputEvent& e) {
    return e.type == InputEvent::Type::key && !e.modifier && e.action != KeyAction::release;
}

void HeldKeys::begin_wait() {
    for (Key& k : keys_) k.until = -1;
}

void HeldKeys::release_all() {
    for (Key& k : keys_) k = Key{};
}

void HeldKeys::swallow(long long now_ms) {
    for (size_t vk = 0; vk < keys_.size(); ++vk) {
        if (static_cast<int>(vk) == vk_control || !held(static_cast<int>(vk), now_ms)) continue;
        keys_[vk].swallowed = true;
        keys_[vk].repeating = false;
        keys_[vk].until = -1;
    }
    // Without releases Ctrl is known only from the byte that brought it.
    if (mode_ == Mode::fallback) keys_[vk_control].until = -1;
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
            } else if (now_ms - k.last < (k.repeating ? repeat_gap_ms : repeat_delay_ms)) {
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

void HeldKeys::arrive(int vk, long long now_ms) {
    Key& k = keys_[static_cast<size_t>(vk) & 0xFF];
    bool repeat = k.last >= 0 && now_ms - k.last < repeat_gap_ms;
    k.last = now_ms;
    k.until = now_ms + (repeat ? repeat_hold_ms : tap_hold_ms);
}

void HeldKeys::feed(const std::vector<InputEvent>& burst, long long now_ms) {
    // Keys without release events: a burst with keys in it is newer input,
    // and replaces what was held before.
    std::array<bool, 256> in_burst{};
    bool any = false;
    bool chord_in_burst = false;
    for (const InputEvent& e : burst) {
        if (e.type == InputEvent::Type::focus_out) release_all();
        if (e.type != InputEvent::Type::key) continue;
        bool exact = mode_ == Mode::exact && e.escape_code;
        if (exact) {
            if (e.vk != 0) {
                Key& k = keys_[static_cast<size_t>(e.vk)];
                k.down = e.action != KeyAction::release;
                if (e.action == KeyAction::press && !e.modifier) {
                    k.until = now_ms + min_press_ms;
                    // A chord tapped within one packet (Ctrl's press and
                    // release around the letter's) still reads as one.
                    if (e.mods >= 0 && (e.mods & mod_ctrl)) {
                        keys_[vk_control].until = now_ms + min_press_ms;
                        chord_in_burst = true;
                    }
                }
                if (e.vk == vk_control && e.action == KeyAction::release && !chord_in_burst)
                    k.until = -1;
            }
            // Ctrl follows its own keys; the modifier bits of another key
            // only mend a Ctrl press or release that never arrived.
            if (!e.modifier && e.mods >= 0) keys_[vk_control].down = (e.mods & mod_ctrl) != 0;
            continue;
        }
        any = true;
        if (e.vk != 0) in_burst[static_cast<size_t>(e.vk)] = true;
        if (e.ctrl) in_burst[vk_control] = true;
    }
    if (!any) return;
    for (size_t vk = 0; vk < keys_.size(); ++vk) {
        if (in_burst[vk])
            arrive(static_cast<int>(vk), now_ms);
        else if (now_ms - keys_[vk].last > burst_window_ms)
            keys_[vk].until = -1;
    }
}

bool HeldKeys::held(int vk, long long now_ms) const {
    if (vk < 0 || vk > 0xFF) return false;
    const Key& k = keys_[static_cast<size_t>(vk)];
    return !k.swallowed && (k.down || now_ms < k.until);
}

}  // namespace bgz
