#include "replay/replayer.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "lang/lang.h"
#include "term/key_decoder.h"

namespace bgz {

namespace {

long long steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Replayer::Replayer(Console& viewer, const ReadRecording& rec)
    : viewer_(viewer), events_(rec), feed_(true), cut_short_(rec.status == ReadRecording::cut_short) {
    feed_.draw_from([this](Answer& a) { return events_.next(a); });
}

const Answer& Replayer::next(Answer::Kind kind) {
    const Answer* a = feed_.take(kind);
    if (!a) finish();
    return *a;
}

void Replayer::wait_key() { pace(std::min(next(Answer::key).ms, replay_longest_wait_ms)); }

bool Replayer::held(int vk) {
    bool v = feed_.held(vk, 0);
    if (feed_.out() != AnswerFeed::Out::no) finish();
    return v;
}

std::string Replayer::read_token() {
    const Answer& a = next(Answer::token);
    std::string text = a.text;
    pace(std::min(a.ms, replay_longest_wait_ms));
    // What the terminal echoed as the player typed it.
    viewer_.write(text + "\n");
    return text;
}

std::optional<long long> Replayer::read_int() {
    const Answer& a = next(Answer::integer);
    std::optional<long long> v;
    if (a.present) v = a.value;
    pace(std::min(a.ms, replay_longest_wait_ms));
    // What the terminal echoed as the player typed it.
    viewer_.write((v ? std::to_string(*v) : std::string()) + "\n");
    return v;
}

void Replayer::notice_box(std::string_view text, std::string_view caption) {
    long long ms = next(Answer::notice).ms;
    // Shown under the frame for as long as the player kept it open.
    viewer_.write("\n[" + std::string(caption) + "] " + std::string(text));
    pace(std::min(ms, replay_longest_wait_ms));
}

std::optional<std::string> Replayer::fetch(const std::string&) {
    const Answer& a = next(Answer::fetch);
    if (!a.present) return std::nullopt;
    return a.text;
}

SaveResult Replayer::save_file(const std::string&, std::string_view) {
    switch (next(Answer::save).value) {
    case 0:
        return SaveResult::saved;
    case 1:
        return SaveResult::failed;
    default:
        return SaveResult::unsynced;
    }
}

long long Replayer::clock_s() { return next(Answer::clock).value; }

int Replayer::game_ended() {
    feed_.take(Answer::end);  // never found: the game ends, or the recording does not fit
    return show_end();
}

void Replayer::pace(long long ms) {
    // The run's own time left, in microseconds, whatever the speed becomes.
    long long left_us = ms * 1000;
    for (;;) {
        while (paused_) {
            viewer_.wait_key();
            control(true);
        }
        long long start = steady_us();
        if (left_us <= 0) {
            // Answers that take no time, one after another: the keys are
            // still looked at now and then, without waiting.
            if (start - looked_us_ < replay_controls_every_ms * 1000) return;
            looked_us_ = start;
            // A key that went down meanwhile, while the run drew, counts too.
            if (!control(viewer_.wait_key_for(0))) return;
            continue;
        }
        long long wall_us = left_us * 4 / speeds[speed_];
        int wait_ms = static_cast<int>(std::min<long long>((wall_us + 999) / 1000, 1 << 30));
        bool key = viewer_.wait_key_for(wait_ms);
        looked_us_ = steady_us();
        long long spent = looked_us_ - start;
        left_us -= spent * speeds[speed_] / 4;
        if (!key) return;
        control(true);
    }
}

bool Replayer::control(bool pressed) {
    // Each control acts once for each time its key goes down: after a wait
    // that a press ended, whatever is held is that press.
    if (pressed) held_quit_ = held_pause_ = held_faster_ = held_slower_ = false;
    auto went_down = [](bool now, bool& was) {
        bool fresh = now && !was;
        was = now;
        return fresh;
    };
    bool acted = false;
    if (went_down(viewer_.held('Q'), held_quit_)) throw Quit{0};
    if (went_down(viewer_.held(vk_space), held_pause_)) {
        paused_ = !paused_;
        acted = true;
    }
    if (went_down(viewer_.held(vk_oem_plus) || viewer_.held(vk_add), held_faster_)) {
        if (speed_ + 1 < std::size(speeds)) ++speed_;
        acted = true;
    }
    if (went_down(viewer_.held(vk_oem_minus) || viewer_.held(vk_subtract), held_slower_)) {
        if (speed_ > 0) --speed_;
        acted = true;
    }
    return acted;
}

void Replayer::finish() { throw Quit{show_end()}; }

int Replayer::show_end() {
    AnswerFeed::Out why = feed_.out();
    viewer_.set_colour(colour_plain_white);
    if (why == AnswerFeed::Out::ended) {
        // The run's last frame as it was, then the word under it.
        viewer_.write(cut_short_ ? tr("\n录像到此为止,这一局在此之后还在继续,按任意键退出")
                                 : tr("\n录像播放完毕,按任意键退出"));
        viewer_.wait_key();
        return 0;
    }
    // The game asked what the recording does not answer: it was made by
    // another game, or damaged in a way its checks did not catch.
    viewer_.clear();
    viewer_.write(tr("bgz: 录像与游戏对不上(已损坏),无法继续播放\n"));
    return 2;
}

int show_replay(Console& viewer, const ReadRecording& rec, const std::function<void(Console&)>& play) {
    Replayer replayer(viewer, rec);
    Console con(viewer.display(), replayer, replayer);
    bool game_ended = false;
    int status = 0;
    try {
        play(con);
        game_ended = true;
    } catch (const Quit& q) {
        status = q.status;
        game_ended = q.by_game;
    }
    if (!game_ended) return status;
    try {
        return replayer.game_ended();
    } catch (const Quit& q) {
        return q.status;
    }
}

}  // namespace bgz
