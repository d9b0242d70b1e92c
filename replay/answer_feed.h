// The answers a console gives the game when nobody plays it live: the
// scripted console's, written by a test, and a replay's, read from a
// recording. One queue of answers and the keys held between them. In order
// (a recording), each question the game asks must find an answer of its
// kind at the front, or the answers do not fit the game; out of order (a
// test's script), keys and lines are fed apart and taken by kind.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>

namespace bgz {

// One thing the game was told.
struct Answer {
    enum Kind : unsigned char {
        key = 1,  // a wait for a key ended after `ms`, with `held` down
        flip = 2,  // after `count` tests that answered as guessed, one that did not
        token = 3,  // a token was read after `ms`: `text`
        integer = 4,  // an integer was read after `ms`: `value`, or none (`present` false)
        fetch = 5,  // a download: `text`, or failed (`present` false)
        save = 6,  // a file replaced: `value` is the SaveResult (0 saved, 1 failed, 2 unsynced)
        clock = 7,  // the wall clock read: `value` seconds
        notice = 8,  // a notice closed after `ms`
        check = 9,  // (in a recording's bytes only) `count` tests since the last answer, then a CRC-32
        end = 10,  // the run ended after `count` more tests answered as guessed
        line = 11,  // (scripts only) a line typed at standard input: `text`
    };
    Answer(Kind k) : kind(k) {}
    Kind kind;
    long long ms = 0;
    long long count = 0;
    long long value = 0;
    bool present = true;
    std::string text;
    std::set<int> held;
};

// The keys taken as held: those of the last wait's answer (none in a
// recording), then each test that answered otherwise flips its key.
class HeldGuess {
public:
    bool guess(int vk) const { return held_.count(vk) > 0; }
    void flip(int vk) {
        if (!held_.erase(vk)) held_.insert(vk);
    }
    void new_frame(std::set<int> held = {}) { held_ = std::move(held); }
    // The held keys did their work (Console::swallow_held): only Ctrl stays.
    void swallow();

private:
    std::set<int> held_;
};

class AnswerFeed {
public:
    explicit AnswerFeed(bool ordered) : ordered_(ordered) {}

    void push(Answer a) { q_.push_back(std::move(a)); }
    // Answers drawn one at a time, as the game asks, after those pushed
    // (a replay's, read from the recording's bytes as it goes); the source
    // returns false when it has no more.
    void draw_from(std::function<bool(Answer&)> source) { source_ = std::move(source); }
    // Keys held as a function of the key code and the milliseconds since
    // the last wait ended, besides those of the wait's answer; empty
    // std::function removes it.
    void hold_pattern(std::function<bool(int vk, long long ms_since_wait)> p) { pattern_ = std::move(p); }

    // Why take() found nothing, or a test went past what is known.
    enum class Out {
        no,  // still answering
        ran_out,  // no answer of that kind left
        ended,  // the run ends here (its end mark)
        misfit,  // the game asked what the answers do not answer
    };
    Out out() const { return out_; }

    // The next answer of this kind, or nullptr; a key answer starts a frame
    // with its keys held.
    const Answer* take(Answer::Kind kind);
    // Whether the key counts as held now.
    bool held(int vk, long long ms_since_wait);
    void swallow() { guess_.swallow(); }
    size_t left(Answer::Kind kind) const;

private:
    // The front answer, drawn from the source when none is pushed; false
    // when there is none.
    bool fill();

    bool ordered_;
    std::deque<Answer> q_;
    std::function<bool(Answer&)> source_;
    Answer taken_{Answer::key};
    HeldGuess guess_;
    long long tests_ = 0;  // tests answered as guessed since the last answer
    std::function<bool(int, long long)> pattern_;
    Out out_ = Out::no;
};

}  // namespace bgz
