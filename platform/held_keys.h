// The set of keys held at this moment, as the console's held() reports it.
// Pure: fed key events and the time in milliseconds.
//
// Exact mode (a terminal with the kitty keyboard protocol): press, repeat and
// release events keep the set exact; Ctrl comes from the Ctrl keys' own
// events. Fallback mode (no release events): the keys of a burst of bytes
// that arrived together are held together until newer input replaces them,
// the next wait for a key begins, or a short window after their last
// arrival ends (the terminal's key repeat refreshes that window).
#pragma once

#include <array>
#include <vector>

#include "platform/key_decoder.h"

namespace bgz {

class HeldKeys {
public:
    enum class Mode { exact, fallback };

    // A key seen once (a tap, or the first byte of a hold whose repeats have
    // not started) counts as held this long: about a real tap, so a tap of W
    // lifts the jet pack for two 50 ms frames as it does on a console. A
    // longer window would bridge the terminal's initial repeat delay
    // (250-660 ms), but then every tap would carry the jet pack 20 rows and
    // more, through the whole pipe; a held W rises, falls for the rest of
    // the delay, and rises again once the repeats come.
    static constexpr long long tap_hold_ms = 100;
    // Once the terminal repeats the key (one byte every 30-40 ms), each
    // repeat keeps it held this long: it bridges a late or dropped repeat,
    // and letting go shows within two or three frames.
    static constexpr long long repeat_hold_ms = 120;
    // Two arrivals of a key closer than this are its key repeat.
    static constexpr long long repeat_gap_ms = 100;
    // The longest wait of a terminal before it starts repeating a held key
    // (250-660 ms): the first repeat of a swallowed key may come this late.
    static constexpr long long repeat_delay_ms = 700;
    // Bytes that arrive within this time of each other are one burst: keys
    // pressed together ("ds" for a diagonal step) are held together.
    static constexpr long long burst_window_ms = 30;

    // Exact mode: a press counts as held for at least this long, even when
    // its release came with it (a quick tap, or both events in one packet
    // over a slow link), so the tests after the wait still see it.
    static constexpr long long min_press_ms = 50;

    explicit HeldKeys(Mode mode) : mode_(mode) {}
    Mode mode() const { return mode_; }

    // A wait for a key begins: in the fallback the keys seen so far stop
    // counting, so only the key that ends the wait (and what follows) does.
    void begin_wait();
    // Events that arrived together (one burst) at now_ms.
    void feed(const std::vector<InputEvent>& burst, long long now_ms);
    // Every key counts as released (the window lost the focus).
    void release_all();
    // The keys held now have done their work (they skipped a story): they
    // stop counting, and their repeats are dropped by filter(), until each
    // is let go and pressed anew. Without release events the key counts as
    // let go once its repeats stop coming. Ctrl is not swallowed: its
    // letter is.
    void swallow(long long now_ms);
    // Drops from events that arrived together at now_ms the repeats of
    // swallowed keys; call it before ends_wait() and feed() see them.
    void filter(std::vector<InputEvent>& burst, long long now_ms);
    bool held(int vk, long long now_ms) const;

    // True when the event ends a wait for a key: a press or repeat of a key
    // that is not a modifier.
    static bool ends_wait(const InputEvent& e);

private:
    struct Key {
        bool down = false;        // exact: between press and release
        long long last = -1;      // timed: last arrival, -1 none
        long long until = -1;     // timed: held before this moment
        bool swallowed = false;   // see swallow()
        bool repeating = false;   // swallowed, and its repeats have begun
    };
    void arrive(int vk, long long now_ms);

    Mode mode_;
    std::array<Key, 256> keys_{};
};

}  // namespace bgz
