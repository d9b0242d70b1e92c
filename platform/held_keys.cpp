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
    for (const InputEvent& e : burst) {
        if (e.type == InputEvent::Type::focus_out) release_all();
        if (e.type != InputEvent::Type::key) continue;
        bool exact = mode_ == Mode::exact && e.escape_code;
        if (exact) {
            if (e.vk != 0) {
                Key& k = keys_[static_cast<size_t>(e.vk)];
                k.down = e.action != KeyAction::release;
                if (e.action == KeyAction::press && !e.modifier) k.until = now_ms + min_press_ms;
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
    return k.down || now_ms < k.until;
}

}  // namespace bgz
