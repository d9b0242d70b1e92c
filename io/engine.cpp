#include "io/engine.h"

#include <algorithm>

namespace bgz {

Engine::Engine(Driver& driver, EngineOptions options)
    : driver_(driver),
      options_(std::move(options)),
      held_(driver.reports_releases() ? HeldKeys::Mode::exact : HeldKeys::Mode::fallback, options_.chord_window_ms),
      line_input_([this](std::string& line) {
          if (!in_line_input_) {
              release_grace();
              // Keys typed before the prompt are no part of the line.
              burst_.clear();
              in_line_input_ = true;
          }
          return driver_.read_line(line);
      }) {}

// ---- Display ----------------------------------------------------------------

void Engine::write(std::string_view utf8) {
    unseen_.wrote(utf8);
    driver_.write(utf8);
}

void Engine::clear() {
    if (unseen_.unseen()) {
        // A frame drawn and never shown stays up a moment first.
        present(Moment::hold, frame_hold_ms);
        held_.next_frame(driver_.now_ms());
        pass(frame_hold_ms);
    }
    unseen_.seen();
    driver_.clear();
}

void Engine::present(Moment why, int ms) {
    unseen_.seen();
    driver_.present(why, ms);
}

// ---- Input ------------------------------------------------------------------

bool Engine::fill(int timeout_ms) {
    scratch_.clear();
    bool came = driver_.poll(timeout_ms, scratch_);
    collect(scratch_);
    return came;
}

void Engine::collect(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.quit) throw Quit{130};
        if (e.type != InputEvent::Type::key && e.type != InputEvent::Type::focus_out) continue;
        if (burst_.size() >= max_burst_events) {
            // The older half goes. A lost focus still lets the keys go, and
            // with release events the held set still sees every press and
            // release, so that no key stays down.
            auto half = burst_.begin() + static_cast<std::ptrdiff_t>(burst_.size() / 2);
            std::vector<InputEvent> kept;
            for (auto it = burst_.begin(); it != half; ++it)
                if (it->type == InputEvent::Type::focus_out ||
                    (held_.mode() == HeldKeys::Mode::exact && it->escape_code))
                    kept.push_back(*it);
            if (!kept.empty()) feed(kept);
            burst_.erase(burst_.begin(), half);
        }
        burst_.push_back(e);
    }
}

std::vector<InputEvent> Engine::take() {
    std::vector<InputEvent> events;
    events.swap(burst_);
    held_.filter(events, driver_.now_ms());
    return events;
}

std::vector<InputEvent> Engine::wait_press(long long deadline) {
    auto presses = [](const std::vector<InputEvent>& events) {
        return std::any_of(events.begin(), events.end(), HeldKeys::ends_wait);
    };
    for (;;) {
        std::vector<InputEvent> events = take();
        bool pressed = presses(events);
        if (!pressed) {
            long long idle = deadline < 0 ? -1 : std::max(0LL, deadline - driver_.now_ms());
            if (idle == 0) {
                // No time left: one look at what has come (a replay's
                // zero-time answers must still let its keys in).
                if (fill(0)) {
                    std::vector<InputEvent> more = take();
                    events.insert(events.end(), more.begin(), more.end());
                }
                feed(events);
                return events;
            }
            if (fill(static_cast<int>(idle)) && held_.mode() == HeldKeys::Mode::fallback &&
                options_.chord_window_ms > 0) {
                // No release events: the keys pressed together with the
                // first one join it.
                long long end = driver_.now_ms() + options_.chord_window_ms;
                for (long long left; (left = end - driver_.now_ms()) > 0;)
                    if (!fill(static_cast<int>(left))) break;
            }
            std::vector<InputEvent> more = take();
            events.insert(events.end(), more.begin(), more.end());
            pressed = presses(more);
        }
        feed(events);
        if (pressed) return events;
    }
}

void Engine::wait_key() {
    present(Moment::wait);
    held_.begin_wait(driver_.now_ms());
    // Without releases, a press no test has seen yet ends the wait at once.
    if (!held_.press_untested()) wait_press();
    held_.wait_ended();
}

bool Engine::wait_key_for(int ms) {
    present(Moment::timed_wait, ms);
    held_.begin_wait(driver_.now_ms());
    bool pressed = held_.press_untested();
    if (!pressed) {
        std::vector<InputEvent> events = wait_press(driver_.now_ms() + ms);
        pressed = std::any_of(events.begin(), events.end(), HeldKeys::ends_wait);
    }
    if (pressed) held_.wait_ended();
    return pressed;
}

bool Engine::held(int vk) {
    fill(0);
    feed(take());
    return held_.held(vk, driver_.now_ms());
}

void Engine::pass(long long ms) {
    const long long end = driver_.now_ms() + ms;
    for (long long left; (left = end - driver_.now_ms()) > 0;) {
        fill(static_cast<int>(left));
        feed(take());
    }
}

void Engine::sleep_ms(int ms) {
    present(Moment::sleep, ms);
    long long now = driver_.now_ms();
    held_.next_frame(now);
    long long end = (now - sleep_end_ < cadence_slack_ms ? sleep_end_ : now) + ms;
    sleep_end_ = end;
    if (end > now) pass(end - now);
}

void Engine::release_grace() {
    const int grace = driver_.release_grace_ms();
    if (grace <= 0 || held_.mode() != HeldKeys::Mode::exact) return;
    // Let the keys still down be released while their codes can be read,
    // or their release would land in the typed line.
    const long long end = driver_.now_ms() + grace;
    for (;;) {
        fill(0);
        feed(take());
        bool down = false;
        for (int vk = 1; vk < 256; ++vk)
            if (vk != vk_control && held_.down(vk, driver_.now_ms())) down = true;
        long long left = end - driver_.now_ms();
        if (!down || left <= 0) return;
        fill(static_cast<int>(left));
    }
}

template <class F>
auto Engine::with_line_input(F f) {
    present(Moment::read);
    auto result = f();
    if (in_line_input_) {
        in_line_input_ = false;
        driver_.end_line_input();
        held_.release_all();  // keys let go while the line was typed
    }
    present(Moment::after_read);
    return result;
}

std::string Engine::read_token() {
    std::optional<std::string> token = with_line_input([&] { return line_input_.token(); });
    if (!token) throw Quit{0};  // the end of input: the player has gone
    return *token;
}

std::optional<long long> Engine::read_int() {
    LineInput::Int n = with_line_input([&] { return line_input_.integer(); });
    if (n.eof) throw Quit{0};
    return n.value;
}

// ---- World ------------------------------------------------------------------

void Engine::notice_box(std::string_view text, std::string_view caption) {
    present(Moment::notice);
    if (!driver_.notice_box(text, caption)) {
        // Closed like a message box's only button: Enter, Space or Escape.
        for (bool closed = false; !closed;) {
            for (const InputEvent& e : wait_press()) {
                if (!HeldKeys::ends_wait(e)) continue;
                if (e.vk == vk_return || e.vk == vk_space || e.vk == vk_escape) closed = true;
            }
        }
        driver_.redraw();  // the screen as it was
    }
    // The key that opened the box, and the one that closed it, have done
    // their work: a quick press must not count again on the screen after.
    const long long now = driver_.now_ms();
    held_.swallow(now);
    held_.begin_wait(now);
}

std::optional<std::string> Engine::fetch(const std::string& url) {
    present(Moment::outside);
    return driver_.fetch(url);
}

void Engine::open_url(const std::string& url) {
    present(Moment::outside);
    driver_.open_url(url);
}

void Engine::end(int status) {
    present(Moment::end);
    driver_.end(status);
}

}  // namespace bgz
