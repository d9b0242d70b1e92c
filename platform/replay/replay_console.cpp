#include "platform/replay/replay_console.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "platform/key_decoder.h"

namespace bgz {

namespace {

long long steady_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ReplayConsole::ReplayConsole(Console& screen, const ReadRecording& rec)
    : screen_(screen), events_(rec), feed_(true), cut_short_(rec.status == ReadRecording::cut_short) {
    feed_.draw_from([this](Answer& a) { return events_.next(a); });
}

const Answer& ReplayConsole::next(Answer::Kind kind) {
    const Answer* a = feed_.take(kind);
    if (!a) finish();
    return *a;
}

void ReplayConsole::wait_key() { pace(std::min(next(Answer::key).ms, replay_longest_wait_ms)); }

bool ReplayConsole::held(int vk) {
    bool v = feed_.held(vk, 0);
    if (feed_.out() != AnswerFeed::Out::no) finish();
    return v;
}

std::string ReplayConsole::read_token() {
    const Answer& a = next(Answer::token);
    std::string text = a.text;
    pace(std::min(a.ms, replay_longest_wait_ms));
    // What the terminal echoed as the player typed it.
    screen_.write(text + "\n");
    return text;
}

std::optional<long long> ReplayConsole::read_int() {
    const Answer& a = next(Answer::integer);
    std::optional<long long> v;
    if (a.present) v = a.value;
    pace(std::min(a.ms, replay_longest_wait_ms));
    // What the terminal echoed as the player typed it.
    screen_.write((v ? std::to_string(*v) : std::string()) + "\n");
    return v;
}

void ReplayConsole::notice_box(std::string_view text, std::string_view caption) {
    long long ms = next(Answer::notice).ms;
    // Shown under the frame for as long as the player kept it open.
    screen_.write("\n[" + std::string(caption) + "] " + std::string(text));
    pace(std::min(ms, replay_longest_wait_ms));
}

std::optional<std::string> ReplayConsole::fetch(const std::string&) {
    const Answer& a = next(Answer::fetch);
    if (!a.present) return std::nullopt;
    return a.text;
}

SaveResult ReplayConsole::save_file(const std::string&, std::string_view) {
    switch (next(Answer::save).value) {
    case 0: return SaveResult::saved;
    case 1: return SaveResult::failed;
    default: return SaveResult::unsynced;
    }
}

long long ReplayConsole::clock_s() { return next(Answer::clock).value; }

void ReplayConsole::quit(int) {
    feed_.take(Answer::end);  // never found: the game ends, or the recording does not fit
    finish();
}

void ReplayConsole::pace(long long ms) {
    screen_.present();
    // The run's own time left, in microseconds, whatever the speed becomes.
    long long left_us = ms * 1000;
    for (;;) {
        while (paused_) {
            screen_.wait_key();
            control();
        }
        long long start = steady_us();
        if (left_us <= 0) {
            // Answers that take no time, one after another: the keys are
            // still looked at now and then, without waiting.
            if (start - looked_us_ < replay_controls_every_ms * 1000) return;
            looked_us_ = start;
            if (!screen_.wait_key_for(0)) return;
            control();
            continue;
        }
        long long wall_us = left_us * 4 / speeds[speed_];
        int wait_ms = static_cast<int>(std::min<long long>((wall_us + 999) / 1000, 1 << 30));
        bool key = screen_.wait_key_for(wait_ms);
        looked_us_ = steady_us();
        long long spent = looked_us_ - start;
        left_us -= spent * speeds[speed_] / 4;
        if (!key) return;
        control();
    }
}

void ReplayConsole::control() {
    if (screen_.held('Q')) screen_.quit(0);
    if (screen_.held(vk_space)) paused_ = !paused_;
    if ((screen_.held(vk_oem_plus) || screen_.held(vk_add)) && speed_ + 1 < std::size(speeds)) ++speed_;
    if ((screen_.held(vk_oem_minus) || screen_.held(vk_subtract)) && speed_ > 0) --speed_;
}

void ReplayConsole::finish() {
    AnswerFeed::Out why = feed_.out();
    screen_.set_colour(colour_plain_white);
    if (why == AnswerFeed::Out::ended) {
        screen_.present();  // the run's last frame as it was, then the word under it
        screen_.write(cut_short_ ? "\n录像到此为止(之后的没有录下),按任意键退出"
                                 : "\n录像播放完毕,按任意键退出");
        screen_.wait_key();
        screen_.quit(0);
    }
    // The game asked what the recording does not answer: it was made by
    // another game, or damaged in a way its checks did not catch.
    screen_.clear();
    screen_.write("bgz: the recording does not fit the game (damaged): it cannot be played on\n");
    screen_.quit(2);
    std::abort();  // quit() does not return
}

}  // namespace bgz
