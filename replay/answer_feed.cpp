/*
 * Answers the game from one queue, which fill() tops up from the source only when it is empty. In
 * order, take() accepts only the front answer, or leaves it there and sets out_; out of order it
 * searches by kind. held() weighs the tests counted since the last answer against the front one,
 * so take() and a flip restart the count.
 */
#include "replay/answer_feed.h"

#include <algorithm>

#include "io/console.h"

namespace bgz {

void HeldGuess::swallow() {
    bool ctrl = guess(vk_control);
    held_.clear();
    if (ctrl) held_.insert(vk_control);
}

bool AnswerFeed::fill() {
    if (!q_.empty()) return true;
    if (!source_) return false;
    Answer a{Answer::key};
    if (!source_(a)) return false;
    q_.push_back(std::move(a));
    return true;
}

const Answer* AnswerFeed::take(Answer::Kind kind) {
    if (ordered_) fill();
    auto it = q_.begin();
    if (ordered_) {
        if (it == q_.end()) {
            out_ = Out::ran_out;
            return nullptr;
        }
        if (it->kind == Answer::end) {
            out_ = Out::ended;
            return nullptr;
        }
        if (it->kind != kind) {
            out_ = Out::misfit;
            return nullptr;
        }
    } else {
        it = std::find_if(q_.begin(), q_.end(), [&](const Answer& a) { return a.kind == kind; });
        if (it == q_.end()) {
            out_ = Out::ran_out;
            return nullptr;
        }
    }
    // Moved out before the erase, so the returned pointer holds until the next successful take().
    taken_ = std::move(*it);
    q_.erase(it);
    tests_ = 0;
    if (kind == Answer::key) guess_.new_frame(taken_.held);
    return &taken_;
}

bool AnswerFeed::held(int vk, long long ms_since_wait) {
    bool v = guess_.guess(vk);
    if (ordered_ && out_ == Out::no) {
        const Answer* next = fill() ? &q_.front() : nullptr;
        // With a count of 2, two tests answer as guessed and the third is flipped, for later tests
        // too.
        if (next && next->kind == Answer::flip && next->count == tests_) {
            q_.pop_front();
            guess_.flip(vk);
            v = !v;
            tests_ = 0;
        } else if (!next || (next->kind == Answer::end && tests_ >= next->count)) {
            out_ = next ? Out::ended : Out::ran_out;
        } else {
            ++tests_;
        }
    }
    // The pattern can only add a held key, never release one.
    if (!v && pattern_) v = pattern_(vk, ms_since_wait);
    return v;
}

size_t AnswerFeed::left(Answer::Kind kind) const {
    return static_cast<size_t>(std::count_if(q_.begin(), q_.end(), [&](const Answer& a) { return a.kind == kind; }));
}

}  // namespace bgz
