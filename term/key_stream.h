// Terminal input as it arrives: pieces of bytes at their times, decoded at
// once. Pure: fed bytes and the time in milliseconds, no I/O.
//
// Nothing is held back but a partial escape sequence, which is shorter than
// max_sequence (a longer one is dropped as it comes), and which waits for
// the rest of its bytes only escape_wait_ms: then it is taken as it stands
// (a lone ESC is the Escape key). A control string or an escape sequence
// whose bytes stopped coming idle_give_up_ms ago was no terminal's reply
// (those come in one go) but a chord that opens one, such as Alt+] in a
// terminal without the keyboard protocol: what comes next is keys again.
#pragma once

#include <string>
#include <string_view>

#include "term/key_decoder.h"

namespace bgz {

class KeyStream {
public:
    static constexpr long long escape_wait_ms = 50;
    static constexpr long long idle_give_up_ms = 1000;

    // Bytes that arrived at now_ms. Calls f(const Decoded&, std::string_view
    // bytes) for every event that they complete, in order.
    template <class F>
    void arrive(std::string_view bytes, long long now_ms, F&& f) {
        if (decoder_.state() != InputState::ground && now_ms - last_arrival_ >= idle_give_up_ms) decoder_.reset();
        last_arrival_ = now_ms;
        // A partial sequence that has waited its time is taken as it stands
        // once nothing completes it: these bytes decide.
        bool late = waiting() && now_ms - held_since_ >= escape_wait_ms;
        if (!waiting()) held_since_ = now_ms;
        held_.append(bytes);
        run(late, f);
    }

    // No bytes came up to now_ms: a partial sequence that has waited its
    // time is taken as it stands.
    template <class F>
    void settle(long long now_ms, F&& f) {
        if (waiting() && now_ms >= deadline()) run(true, f);
    }

    // No more bytes are coming: the partial sequence is taken at once.
    template <class F>
    void finish(F&& f) {
        run(true, f);
    }

    // A partial sequence waits for the rest of its bytes.
    bool waiting() const { return !held_.empty(); }
    // When settle() takes it; meaningless unless waiting().
    long long deadline() const { return held_since_ + escape_wait_ms; }
    size_t held_bytes() const { return held_.size(); }
    InputState state() const { return decoder_.state(); }

private:
    template <class F>
    void run(bool final, F& f) {
        size_t pos = 0;
        while (pos < held_.size()) {
            std::string_view rest = std::string_view(held_).substr(pos);
            Decoded d = decoder_.decode(rest, final);
            if (d.length == 0) break;
            f(static_cast<const Decoded&>(d), rest.substr(0, d.length));
            pos += d.length;
        }
        held_.erase(0, pos);
    }

    InputDecoder decoder_;
    std::string held_;  // a partial sequence, and briefly the piece being decoded
    long long held_since_ = 0;
    long long last_arrival_ = 0;
};

}  // namespace bgz
