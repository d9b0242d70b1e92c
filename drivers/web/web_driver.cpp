// The driver of a web page, built with Emscripten: the game's output goes
// to the page's terminal (xterm.js) through VtWriter, keys come from the
// page's keydown and keyup events, the outside world (storage, fetch, new
// tabs, the notice modal) is the page's (web/page.js, Module.bgzPage).
// ASYNCIFY lets the engine's blocking waits wait on the page's promises.
// The page calls the exports at the bottom of this file for every key
// event; they wait in a queue for the engine, which every event wakes.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/process.h"
#include "drivers/system_console.h"
#include "drivers/web/key_codes.h"
#include "drivers/web/line_editor.h"
#include "io/driver.h"
#include "io/url.h"
#include "lang/lang.h"
#include "term/key_decoder.h"
#include "term/vt_writer.h"

namespace bgz {

namespace {

// The page's JavaScript, which clang-format would take for C++.
// clang-format off
// ---- The page (web/src/main.js) ---------------------------------------------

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
// Resolves after ms, whatever comes meanwhile (the keys wait in the queue).
EM_ASYNC_JS(void, page_sleep, (double ms), { await Module.bgzPage.sleep(ms); });
// The recording of the run, as it is made (the page keeps the last runs).
EM_JS(void, page_recorded, (const char* bytes, int length), {
    Module.bgzPage.recorded(HEAPU8.slice(bytes, bytes + length));
});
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
// clang-format on

// The page's terminal: the classic console width, which holds the widest
// screen (the chapter menus need 65 columns), and the game's height.
constexpr int page_cols = min_window_cols > 80 ? min_window_cols : 80;
constexpr int page_rows = min_window_rows;

// The black screen the game draws on.
const char screen_setup[] = "\x1b[0;40m\x1b[2J\x1b[H";

// The save file the game writes; the page keeps its code in storage.
const char save_name[] = "userdata.txt";

class WebDriver;
WebDriver* g_driver = nullptr;

class WebDriver final : public SystemDriver {
public:
    explicit WebDriver(int fetch_timeout_s)
        : writer_(TerminalEncoding::utf8, GlyphWidths::gbk),  // the page's width rule is the game's
          fetch_timeout_ms_(fetch_timeout_s * 1000) {
        writer_.set_size(page_cols, page_rows);
        page_open(page_cols, page_rows);
        send(screen_setup);
        g_driver = this;
    }
    ~WebDriver() override { g_driver = nullptr; }

    // ---- screen
    void write(std::string_view utf8) override { writer_.write(utf8); }
    void set_colour(int attr) override { writer_.set_colour(attr); }
    void clear() override { writer_.clear(); }
    void show_cursor(bool visible) override { writer_.show_cursor(visible); }
    void present(Moment why, int) override {
        sleeping_ = why == Moment::sleep || why == Moment::hold;
        yield_owed_ = why == Moment::timed_wait;
        // Line input shows the frame itself once the page echoes.
        if (why == Moment::read) return;
        send(writer_.present());
    }

    // ---- input: the page reports every press and release
    long long now_ms() override { return static_cast<long long>(emscripten_get_now()); }
    bool reports_releases() override { return true; }
    bool poll(int timeout_ms, std::vector<InputEvent>& events) override {
        if (timeout_ms > 0 && sleeping_)
            page_sleep(timeout_ms);
        else if (queue_.empty() && timeout_ms == 0 && yield_owed_)
            // A wait for a key gives the browser one turn at least, even for
            // no time: a replay that looks for keys without waiting still
            // lets them (and the paint) in.
            page_next_input_for(0);
        else if (queue_.empty() && timeout_ms < 0)
            page_next_input();
        else if (queue_.empty() && timeout_ms > 0)
            page_next_input_for(timeout_ms);
        yield_owed_ = false;
        bool came = !queue_.empty();
        events.insert(events.end(), queue_.begin(), queue_.end());
        queue_.clear();
        return came;
    }
    int release_grace_ms() override { return 0; }
    bool read_line(std::string& line) override;
    void end_line_input() override {
        if (!line_mode_) return;
        line_mode_ = false;
        page_line_mode(0);
    }

    // ---- world
    bool notice_box(std::string_view text, std::string_view caption) override {
        page_notice(std::string(text).c_str(), std::string(caption).c_str());
        return true;
    }
    void redraw() override {
        writer_.invalidate();
        send(writer_.present());
    }
    std::optional<std::string> fetch(const std::string& url) override;
    SaveResult save_file(const std::string& name, std::string_view bytes) override;
    void open_url(const std::string& url) override {
        if (valid_site(url)) page_open_url(url.c_str());
    }
    void end(int status) override {
        send(writer_.present());
        page_ended(status);
    }

    // ---- events from the page
    // A key by its KeyboardEvent.code; true when the game takes it (the page
    // then keeps the browser from acting on it).
    bool key(const char* code, bool down, bool repeat);
    void text(const char* typed);
    void release_all() {
        InputEvent lost;
        lost.type = InputEvent::Type::focus_out;  // the keys go up elsewhere
        queue_.push_back(lost);
        ctrl_sources_ = 0;
    }

private:
    void send(std::string_view bytes) {
        if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
    }

    VtWriter writer_;
    LineEditor editor_;
    int fetch_timeout_ms_;
    std::vector<InputEvent> queue_;  // from the page, not handed to the engine yet
    unsigned ctrl_sources_ = 0;  // keys down that count as Ctrl (bit per key)
    bool line_mode_ = false;
    bool sleeping_ = false;  // the game sleeps: time passes whatever comes
    bool yield_owed_ = false;  // a wait for a key with a time limit has not yielded yet
};

bool WebDriver::key(const char* code, bool down, bool repeat) {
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
    queue_.push_back(e);
    return !line_mode_ && (k.vk != 0 || k.modifier);
}

void WebDriver::text(const char* typed) {
    if (!line_mode_) return;  // keys outside line input are the game's, not text
    send(editor_.feed(typed));
}

bool WebDriver::read_line(std::string& line) {
    if (!line_mode_) {
        editor_.reset();  // nothing typed before the prompt counts
        line_mode_ = true;
        page_line_mode(1);
        send(writer_.present_for_input());
    }
    // A page's input never ends: the player can always type on.
    while (!editor_.take_line(line)) page_next_input();
    writer_.note_echo(line);
    return true;
}

SaveResult WebDriver::save_file(const std::string& name, std::string_view bytes) {
    SaveResult result = SystemDriver::save_file(name, bytes);
    // The page keeps the code in its storage, and shows it.
    if (result != SaveResult::failed && name == save_name) page_saved(std::string(bytes).c_str());
    return result;
}

std::optional<std::string> WebDriver::fetch(const std::string& url) {
    // As the terminal build's download: its first fetch_max_bytes; a
    // failed, cut-off or refused one brings nothing.
    std::vector<char> body(fetch_max_bytes);
    int n =
        valid_site(url) ? page_fetch(url.c_str(), fetch_timeout_ms_, body.data(), static_cast<int>(body.size())) : -1;
    if (n < 0) return std::nullopt;
    return std::string(body.data(), static_cast<size_t>(n));
}

}  // namespace

std::unique_ptr<Driver> make_system_driver(const ConsoleOptions& options) {
    if (g_driver) {
        std::fputs("bgz: the page already runs a game\n", stderr);
        return nullptr;
    }
    return std::make_unique<WebDriver>(options.fetch_timeout_s);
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
    return bgz::g_driver && bgz::g_driver->key(code, down != 0, repeat != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void bgz_text(const char* typed) {
    if (bgz::g_driver) bgz::g_driver->text(typed);
}

EMSCRIPTEN_KEEPALIVE void bgz_release_all() {
    if (bgz::g_driver) bgz::g_driver->release_all();
}

// The page's language switch: the next frame the game draws is in it.
EMSCRIPTEN_KEEPALIVE void bgz_set_language(int english) {
    bgz::set_language(english ? bgz::Language::en : bgz::Language::zh);
}

}  // extern "C"
