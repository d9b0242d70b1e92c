// The console in a web page, built with Emscripten. ASYNCIFY lets the
// game's blocking calls (wait_key, sleep_ms, line input, the notice box,
// the download) wait on the page's promises, so the game code stays as it
// is. While the game waits, the page calls the exports at the bottom of
// this file for every key event: the held set is exact at all times, and
// nothing polls.
#include "platform/web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/frame_hold.h"
#include "platform/held_keys.h"
#include "platform/key_decoder.h"
#include "platform/line_input.h"
#include "platform/process.h"
#include "platform/replay/recording.h"
#include "platform/system_console.h"
#include "platform/url.h"
#include "platform/vt_writer.h"
#include "platform/web/key_codes.h"
#include "platform/web/line_editor.h"

namespace bgz {

namespace {

// ---- The page (web/page.js) ------------------------------------------------

EM_JS(void, page_open, (int cols, int rows), { Module.bgzPage.open(cols, rows); });
EM_JS(void, page_write, (const char* bytes, int length), {
    Module.bgzPage.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, page_line_mode, (int on), { Module.bgzPage.lineMode(!!on); });
EM_JS(void, page_saved, (const char* code), { Module.bgzPage.saved(UTF8ToString(code)); });
EM_JS(void, page_open_url, (const char* url), { Module.bgzPage.openUrl(UTF8ToString(url)); });
// The game has ended: the page says so and offers a new one. The game's
// stack stays where it is for good (there is nothing to return to, and an
// exit would surface as an error on the page).
EM_ASYNC_JS(void, page_ended, (int status), {
    Module.bgzPage.ended(status);
    await new Promise(() => {});
});
// Resolves on the page's next input event (a key or typed text).
EM_ASYNC_JS(void, page_next_input, (), { await Module.bgzPage.nextInput(); });
// The same, or after ms when no input came first.
EM_ASYNC_JS(void, page_next_input_for, (double ms), { await Module.bgzPage.nextInput(ms); });
// The recording of the run, as it is made (the page keeps the last runs).
EM_JS(void, page_recorded, (const char* bytes, int length), {
    Module.bgzPage.recorded(HEAPU8.slice(bytes, bytes + length));
});
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.bgzPage.sleep(ms); });
EM_ASYNC_JS(void, page_notice, (const char* text, const char* caption), {
    await Module.bgzPage.notice(UTF8ToString(text), UTF8ToString(caption));
});
// Fetches at most the first max_bytes of url into out; the length, or -1
// when the request failed, was refused or timed out.
EM_ASYNC_JS(int, page_fetch, (const char* url, int timeout_ms, char* out, int max_bytes), {
    const body = await Module.bgzPage.fetchLimited(UTF8ToString(url), timeout_ms, max_bytes);
    if (!body) return -1;
    HEAPU8.set(body, out);
    return body.length;
});

long long now_ms() { return static_cast<long long>(emscripten_get_now()); }

// A sleep that begins this soon after the last one ended keeps its cadence:
// it ends a whole sleep after the last one's end, so the time a frame takes
// to draw and the browser's timer lateness do not add up (level 8 flies a
// frame every 50 ms, not every 50 ms plus the drawing).
constexpr double cadence_slack_ms = 10;

// The page's terminal: the classic console width, which holds the widest
// screen (the chapter menus need 65 columns), and the game's height.
constexpr int page_cols = min_window_cols > 80 ? min_window_cols : 80;
constexpr int page_rows = min_window_rows;

// The black screen the game draws on.
const char screen_setup[] = "\x1b[0;40m\x1b[2J\x1b[H";

// The save file the game writes; the page keeps its code in storage.
const char save_name[] = "userdata.txt";

class WebConsole;
WebConsole* g_console = nullptr;

class WebConsole final : public Console {
public:
    explicit WebConsole(int fetch_timeout_s)
        : writer_(TerminalEncoding::utf8, GlyphWidths::gbk),  // the page's width rule is the game's
          held_(HeldKeys::Mode::exact, 0),  // a page reports every release: no chord window
          line_input_([this](std::string& line) { return next_line(line); }),
          fetch_timeout_ms_(fetch_timeout_s * 1000) {
        writer_.set_size(page_cols, page_rows);
        page_open(page_cols, page_rows);
        send(screen_setup);
        g_console = this;
    }
    ~WebConsole() override { g_console = nullptr; }

    void write(std::string_view utf8) override { writer_.write(utf8); }
    void set_colour(int attr) override { writer_.set_colour(attr); }
    void clear() override {
        // A frame drawn and never presented is shown for a moment first.
        if (writer_.has_unpresented()) sleep_ms(frame_hold_ms);
        writer_.clear();
    }
    void show_cursor(bool visible) override { writer_.show_cursor(visible); }
    void present() override { send(writer_.present()); }

    void wait_key() override {
        settle();
        held_.begin_wait(now_ms());
        for (unsigned start = presses_; presses_ == start;) page_next_input();
    }
    bool wait_key_for(int ms) override {
        settle();
        held_.begin_wait(now_ms());
        double end = emscripten_get_now() + ms;
        unsigned start = presses_;
        // One turn of the browser at least, even for no time: a caller that
        // looks for keys without waiting still lets them (and the paint) in.
        do page_next_input_for(std::max(0.0, end - emscripten_get_now()));
        while (presses_ == start && emscripten_get_now() < end);
        return presses_ != start;
    }
    bool held(int vk) override { return held_.held(vk, now_ms()); }
    void swallow_held() override { held_.swallow(now_ms()); }
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override {
        settle();
        held_.next_frame(now_ms());
        double now = emscripten_get_now();
        double end = (now - sleep_end_ < cadence_slack_ms ? sleep_end_ : now) + ms;
        sleep_end_ = end;
        if (end > now) page_sleep(end - now);
    }
    void notice_box(std::string_view text, std::string_view caption) override {
        settle();
        page_notice(std::string(text).c_str(), std::string(caption).c_str());
        // The key that opened the box has done its work: a quick press of
        // it must not count again on the screen that follows.
        held_.swallow(now_ms());
        held_.begin_wait(now_ms());
    }
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    void open_url(const std::string& url) override {
        settle();
        if (valid_site(url)) page_open_url(url.c_str());
    }
    [[noreturn]] void quit(int status) override {
        settle();
        page_ended(status);
        std::abort();  // never reached: the page does not resume an ended game
    }

    // ---- events from the page
    // A key by its KeyboardEvent.code; true when the game takes it (the page
    // then keeps the browser from acting on it).
    bool key(const char* code, bool down, bool repeat);
    void text(const char* typed);
    void release_all() {
        held_.release_all();
        ctrl_sources_ = 0;
    }

private:
    void send(std::string_view bytes) {
        if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Before the game stops to wait: the frame is shown.
    void settle() { present(); }
    bool next_line(std::string& line);
    template <class F>
    auto with_line_input(F f) {
        auto result = f();
        if (line_mode_) {
            line_mode_ = false;
            page_line_mode(0);
        }
        present();
        return result;
    }

    VtWriter writer_;
    HeldKeys held_;
    LineInput line_input_;
    LineEditor editor_;
    int fetch_timeout_ms_;
    unsigned presses_ = 0;     // key presses that end a wait, so far
    unsigned ctrl_sources_ = 0;  // keys down that count as Ctrl (bit per key)
    bool line_mode_ = false;
    double sleep_end_ = -1e9;  // when the last sleep was due to end
};

bool WebConsole::key(const char* code, bool down, bool repeat) {
    // Keys typed into a line are text (the terminal's): only their releases
    // reach the held set, for keys that were down before.
    if (line_mode_ && down) return false;
    PageKey k = page_key(code);
    InputEvent e;
    e.type = InputEvent::Type::key;
    e.escape_code = true;  // a page reports presses and releases exactly
    e.vk = k.vk;
    e.modifier = k.modifier;
    e.action = !down ? KeyAction::release : repeat ? KeyAction::repeat : KeyAction::press;
    if (k.ctrl_source) {
        // Either Ctrl key or the stand-in: Ctrl is up once all are up.
        unsigned bit = 1u << k.ctrl_source;
        unsigned before = ctrl_sources_;
        ctrl_sources_ = down ? ctrl_sources_ | bit : ctrl_sources_ & ~bit;
        if ((before != 0) == (ctrl_sources_ != 0) && !repeat) return !line_mode_;
        if (ctrl_sources_ != 0) e.action = before != 0 ? KeyAction::repeat : KeyAction::press;
    }
    std::vector<InputEvent> events{e};
    long long now = now_ms();
    held_.filter(events, now);  // the repeats of a key that has done its work
    for (const InputEvent& ev : events)
        if (HeldKeys::ends_wait(ev)) ++presses_;
    held_.feed(events, now);
    return !line_mode_ && (k.vk != 0 || k.modifier);
}

void WebConsole::text(const char* typed) {
    if (!line_mode_) return;  // keys outside line input are the game's, not text
    send(editor_.feed(typed));
}

bool WebConsole::next_line(std::string& line) {
    if (!line_mode_) {
        editor_.reset();  // nothing typed before the prompt counts
        line_mode_ = true;
        page_line_mode(1);
        send(writer_.present_for_input());
    }
    while (!editor_.take_line(line)) page_next_input();
    writer_.note_echo(line);
    return true;
}

std::string WebConsole::read_token() {
    // A page's input never ends: the player can always type on.
    return with_line_input([&] { return line_input_.token(); }).value_or("");
}

std::optional<long long> WebConsole::read_int() {
    return with_line_input([&] { return line_input_.integer(); }).value;
}

SaveResult WebConsole::save_file(const std::string& name, std::string_view bytes) {
    SaveResult result = replace_file(name, bytes);
    // The page keeps the code in its storage, and shows it.
    if (result != SaveResult::failed && name == save_name) page_saved(std::string(bytes).c_str());
    return result;
}

std::optional<std::string> WebConsole::fetch(const std::string& url) {
    settle();
    // As the terminal build's download: its first fetch_max_bytes; a
    // failed, cut-off or refused one brings nothing.
    std::vector<char> body(fetch_max_bytes);
    int n = valid_site(url) ? page_fetch(url.c_str(), fetch_timeout_ms_, body.data(), static_cast<int>(body.size())) : -1;
    if (n < 0) return std::nullopt;
    return std::string(body.data(), static_cast<size_t>(n));
}

}  // namespace

std::unique_ptr<Console> make_web_console(int fetch_timeout_s) {
    if (g_console) {
        std::fputs("bgz: the page already runs a game\n", stderr);
        return nullptr;
    }
    return std::make_unique<WebConsole>(fetch_timeout_s);
}

std::unique_ptr<Console> make_system_console(const ConsoleOptions& options) {
    return make_web_console(options.fetch_timeout_s);
}

std::function<void(std::string_view)> system_recorder() {
    return [](std::string_view bytes) { page_recorded(bytes.data(), static_cast<int>(bytes.size())); };
}

void write_standard_output(std::string_view utf8, OutputEncoding) {
    // The page's console: UTF-8 whatever the setting.
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

}  // namespace bgz

// ---- Called by the page ----------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE int bgz_key(const char* code, int down, int repeat) {
    return bgz::g_console && bgz::g_console->key(code, down != 0, repeat != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void bgz_text(const char* typed) {
    if (bgz::g_console) bgz::g_console->text(typed);
}

EMSCRIPTEN_KEEPALIVE void bgz_release_all() {
    if (bgz::g_console) bgz::g_console->release_all();
}

// Why the page cannot play these bytes as a recording (the reader's one
// line), or "" when it can.
EMSCRIPTEN_KEEPALIVE const char* bgz_recording_error(const char* bytes, int length) {
    static std::string error;
    bgz::ReadRecording r = bgz::read_recording(std::string(bytes, static_cast<size_t>(length)));
    error = r.status == bgz::ReadRecording::bad ? r.error : std::string();
    return error.c_str();
}

}  // extern "C"
