// The set of keys held at this moment, as the console's held() reports it.
// Pure: fed key events and the time in milliseconds.
//
// Exact mode (a terminal with the kitty keyboard protocol): press, repeat and
// release events keep the set exact; Ctrl comes from the Ctrl keys' own
// events. A press counts for at least one frame even when its release came
// before anyone asked, a key that neither repeats nor comes up for longer
// than the key repeat's initial delay counts as let go, and a terminal that
// shows that it loses releases (a second press with no release between)
// turns the set into the fallback for good.
//
// Fallback mode (no release events): the keys of a burst of bytes that
// arrived within the chord window of each other are held together until
// newer input replaces them, the next wait for a key begins, or a short time
// after their last arrival ends: a tap counts about as long as a real tap,
// and a repeating key about one and a half of the terminal's repeat
// intervals, learned from the bytes. A press that no test has seen yet
// counts until one has (through the frame of that test), however long the
// frame it came in took: a wait for a key that begins meanwhile ends at
// once (a press ends one wait at most). A terminal repeats only the last key pressed, so a press of another
// key ends the repeat of every earlier one: their next byte is a new press.
#pragma once

#include <array>
#include <vector>

#include "term/key_decoder.h"

namespace bgz {

class HeldKeys {
public:
    enum class Mode { exact, fallback };

    // A key seen once (a tap, or the first byte of a hold whose repeats have
    // not started) counts as held this long: about a real tap, so a tap of W
    // lifts the jet pack for two 50 ms frames as it does on a console. A
    // longer time would bridge the terminal's initial repeat delay
    // (250-660 ms), but then every tap would carry the jet pack 20 rows and
    // more, through the whole pipe; a held W rises, falls for the rest of
    // the delay, and rises again once the repeats come.
    static constexpr long long tap_hold_ms = 100;
    // Two arrivals of a key this far apart are its key repeat; closer ones
    // are one key's bytes split by the terminal, not a repeat.
    static constexpr long long repeat_gap_min_ms = 10;
    static constexpr long long repeat_gap_max_ms = 100;
    // A repeating key counts as held for this many halves of the repeat
    // interval after its last repeat: a late repeat is bridged, and letting
    // go shows within one 50 ms frame.
    static constexpr int repeat_hold_halves = 3;
    // Exact mode: a key down with neither a repeat nor a release for longer
    // than this counts as let go (its release was lost). Longer than the
    // usual initial repeat delays; a longer delay seen in this run raises it.
    static constexpr long long lost_release_ms = 700;

    HeldKeys(Mode mode, long long chord_window_ms) : mode_(mode), chord_window_ms_(chord_window_ms) {}
    Mode mode() const { return mode_; }

    // A frame ends (the game sleeps or waits): a press already seen by a
    // test, or left untested for a while, stops counting once it is up.
    void next_frame(long long now_ms);
    // A wait for a key begins: a frame ends, and in the fallback the keys
    // seen so far stop counting, so only the key that ends the wait (and
    // what follows) does.
    void begin_wait(long long now_ms);
    // Events that arrived together (one read, or one chord window) at now_ms.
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
    // Whether the key is held now; a test that sees a press marks it seen.
    bool held(int vk, long long now_ms);

    // Exact mode: whether the key is down between its press and release
    // (a press already let go does not count here).
    bool down(int vk, long long now_ms) const;

    // Fallback: a press of a key (not a modifier) that no test has seen yet
    // and that has ended no wait, which ends a wait for a key at once.
    bool press_untested() const;
    // A wait for a key ended: the presses so far have ended one.
    void wait_ended();

    // The terminal's key repeat interval as learned so far; 0 before any.
    long long repeat_interval_ms() const;

    // True when the event ends a wait for a key: a press or repeat of a key
    // that is not a modifier.
    static bool ends_wait(const InputEvent& e);

private:
    struct Key {
        // exact mode
        bool down = false;  // between press and release
        bool latched = false;  // pressed since the last frame ended
        bool seen = false;  // a test saw the latched press
        long long event = -1;  // last press or repeat
        long long pressed = -1;  // last press, -1 once it repeated
        // fallback
        long long last = -1;  // last arrival, -1 none (or its repeat ended)
        long long until = -1;  // held before this moment
        bool untested = false;  // arrived, and no test has seen it yet
        bool woke = false;  // untested, and it ended a wait already
        bool kept = false;  // first tested after its hold: held to the frame's end
        // both
        bool swallowed = false;  // see swallow()
        bool repeating = false;  // swallowed, and its repeats have begun
    };
    // The key's state, which a loop over all keys then visits.
    Key& touch(size_t vk);
    void arrive(int vk, long long now_ms);
    void feed_exact(const InputEvent& e, long long now_ms);
    void learn_gap(long long gap);
    // A recent repeat gap by rank: 0 the shortest, 8 the longest, 4 the median.
    long long recent_gap(size_t rank_of_8) const;

    Mode mode_;
    long long chord_window_ms_;
    std::array<Key, 256> keys_{};
    // The keys not in their first state, in the order they left it: the
    // loops over all keys visit these alone.
    std::array<bool, 256> active_{};
    std::vector<unsigned char> active_list_;
    long long lost_after_ms_ = lost_release_ms;
    // The last repeat gaps seen, for their median.
    std::array<long long, 7> gaps_{};
    size_t gap_count_ = 0, gap_next_ = 0;
};

}  // namespace bgz
