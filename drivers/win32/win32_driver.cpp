// The driver of the Windows console: text attributes and the cursor
// through the console API, key events from the console's own key records,
// the notice as a message box.
//
// Output is gathered into a frame and drawn at once when the game stops to
// wait, by the ConsolePainter: only the runs of cells that changed since the
// frame shown, or the whole frame drawn over the old one without blanking
// it first, so that nothing flickers. Text goes to the console as UTF-16,
// so the glyphs are right whatever the code page; when standard output is
// a pipe or a file it goes there as bytes, GBK unless the options ask for
// UTF-8.
//
// Keys: ReadConsoleInput's key-down and key-up records keep the engine's
// held set exact. They reach only the console that has the focus (in conhost and in
// Windows Terminal alike), and Wine makes them from a pseudo-terminal's
// bytes, so the same code plays there.
#include "drivers/system_console.h"

#include "text/win32/windows_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/process.h"
#include "drivers/win32/console_calls.h"
#include "drivers/win32/write_all.h"
#include "io/driver.h"
#include "term/console_painter.h"
#include "term/key_decoder.h"
#include "text/encoding.h"
#include "text/win32/wide.h"

namespace bgz {

namespace {

constexpr UINT cp_gbk = 936;
// ENABLE_VIRTUAL_TERMINAL_INPUT, which older headers lack.
constexpr DWORD vt_input = 0x0200;

bool console_mode(HANDLE h, DWORD& mode) { return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode); }

// Keys that do not end a wait on their own, as with "pause".
bool is_modifier(WORD vk) {
    switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// A console key record as a key event. The record says whether the key
// went down or up, so the held set is exact; an auto-repeat comes as one
// more key-down, which ends a wait as a press does.
InputEvent key_event(const KEY_EVENT_RECORD& k) {
    InputEvent e;
    e.type = InputEvent::Type::key;
    e.escape_code = true;  // carries its event type, as a kitty key code does
    e.action = k.bKeyDown ? KeyAction::press : KeyAction::release;
    WORD vk = k.wVirtualKeyCode;
    e.modifier = is_modifier(vk);
    if (vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL)
        e.vk = vk_control;
    else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_RETURN || vk == VK_SPACE ||
             vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
        e.vk = vk;
    e.mods = (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) ? 4 : 0;
    return e;
}

HWND notice_owner() {
    HWND console = GetConsoleWindow();
    if (!console) return nullptr;
    HWND root = GetAncestor(console, GA_ROOTOWNER);
    return root ? root : console;
}

// Standard input that is no console (a pipe, a file), read on a thread of
// its own so that the engine can wait for it with a time limit, as for a
// terminal's bytes.
class PipeReader {
public:
    explicit PipeReader(HANDLE in) : in_(in) {
        InitializeCriticalSection(&lock_);
        arrived_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (!thread_) ended_ = true;
    }
    // The thread may be blocked in a read that never returns: it is left to
    // end with the process.
    ~PipeReader() {
        if (thread_) CloseHandle(thread_);
    }

    // Waits up to timeout_ms (INFINITE: no limit) for bytes, then moves
    // those that came into out; false when none did. ended() tells why.
    bool take(DWORD timeout_ms, std::string& out) {
        WaitForSingleObject(arrived_, timeout_ms);
        EnterCriticalSection(&lock_);
        bool any = !bytes_.empty();
        out += bytes_;
        bytes_.clear();
        if (!ended_) ResetEvent(arrived_);
        LeaveCriticalSection(&lock_);
        return any;
    }
    bool ended() {
        EnterCriticalSection(&lock_);
        bool e = ended_ && bytes_.empty();
        LeaveCriticalSection(&lock_);
        return e;
    }

private:
    static DWORD WINAPI run(void* self) {
        auto* r = static_cast<PipeReader*>(self);
        for (;;) {
            char buf[4096];
            DWORD n = 0;
            bool ok =
                r->in_ && r->in_ != INVALID_HANDLE_VALUE && ReadFile(r->in_, buf, sizeof buf, &n, nullptr) && n > 0;
            EnterCriticalSection(&r->lock_);
            if (ok)
                r->bytes_.append(buf, n);
            else
                r->ended_ = true;
            SetEvent(r->arrived_);
            LeaveCriticalSection(&r->lock_);
            if (!ok) return 0;
        }
    }

    HANDLE in_;
    HANDLE thread_ = nullptr;
    HANDLE arrived_ = nullptr;
    CRITICAL_SECTION lock_;
    std::string bytes_;
    bool ended_ = false;
};

class WinDriver;
WinDriver* active_driver = nullptr;
BOOL WINAPI on_console_event(DWORD event);

class WinDriver final : public SystemDriver {
public:
    explicit WinDriver(const ConsoleOptions& options) : options_(options) { InitializeCriticalSection(&lock_); }

    ~WinDriver() override {
        show();
        restore();
        SetConsoleCtrlHandler(on_console_event, FALSE);
        active_driver = nullptr;
        DeleteCriticalSection(&lock_);
    }

    // Takes the standard handles and puts the console into the game's
    // modes; every change pushes its own undo.
    bool start() {
        out_ = GetStdHandle(STD_OUTPUT_HANDLE);
        in_ = GetStdHandle(STD_INPUT_HANDLE);
        if (!out_ || out_ == INVALID_HANDLE_VALUE) {
            std::fputs("bgz: no console and no standard output\n", stderr);
            return false;
        }
        gbk_bytes_ = options_.encoding != OutputEncoding::utf8;
        DWORD mode = 0;
        out_console_ = console_mode(out_, mode);
        calls_.set_handle(out_);
        in_console_ = console_mode(in_, in_mode_);
        // Bytes from a pipe carry no releases: they are read as they come.
        if (!in_console_) pipe_ = std::make_unique<PipeReader>(in_);

        if (out_console_) {
            CONSOLE_SCREEN_BUFFER_INFO info;
            if (GetConsoleScreenBufferInfo(out_, &info)) {
                WORD attr = info.wAttributes;
                undo_.push_back([this, attr] { SetConsoleTextAttribute(out_, attr); });
                // Nothing of the old screen is known: the first frame
                // erases the whole buffer, as "cls" did.
                painter_.start(info.dwSize.Y);
            }
            if (GetConsoleCursorInfo(out_, &cursor_)) {
                CONSOLE_CURSOR_INFO old = cursor_;
                cursor_shown_ = old.bVisible != FALSE;
                undo_.push_back([this, old] { SetConsoleCursorInfo(out_, &old); });
            }
            DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
            if (wanted != mode && SetConsoleMode(out_, wanted))
                undo_.push_back([this, mode] { SetConsoleMode(out_, mode); });
            // Code page 936 makes the console give every Chinese glyph two
            // columns, as the game lays out its screens.
            UINT old_cp = GetConsoleOutputCP();
            if (old_cp != cp_gbk && SetConsoleOutputCP(cp_gbk))
                undo_.push_back([old_cp] { SetConsoleOutputCP(old_cp); });
        }
        if (in_console_) {
            DWORD old = in_mode_;
            // Line input with echo for the prompts, Ctrl+C as a signal, keys
            // as key events rather than escape sequences, and no quick-edit
            // selection that would freeze the game on a click.
            DWORD wanted =
                (old | ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS) &
                ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | vt_input);
            if (SetConsoleMode(in_, wanted))
                // The quick-edit bit counts only together with the extended flag.
                undo_.push_back([this, old] { SetConsoleMode(in_, old | ENABLE_EXTENDED_FLAGS); });
            UINT old_cp = GetConsoleCP();
            if (old_cp != cp_gbk && SetConsoleCP(cp_gbk)) undo_.push_back([old_cp] { SetConsoleCP(old_cp); });
        }
        active_driver = this;
        SetConsoleCtrlHandler(on_console_event, TRUE);
        return true;
    }

    // Gives back every mode the game changed, in reverse order. Safe to
    // call more than once and from the console's event thread.
    void restore() {
        EnterCriticalSection(&lock_);
        if (!restored_) {
            restored_ = true;
            for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
            undo_.clear();
        }
        LeaveCriticalSection(&lock_);
    }

    // ---- screen
    void write(std::string_view utf8) override {
        if (utf8.empty()) return;
        if (out_console_)
            painter_.write(colour_, utf8);
        else
            stream_ += utf8;
    }
    void set_colour(int attr) override { colour_ = attr; }
    void clear() override {
        // A pipe or a file keeps everything; a console drops what the
        // clear would have wiped anyway.
        if (out_console_) painter_.clear();
    }
    void show_cursor(bool visible) override { cursor_wanted_ = visible; }
    void present(Moment why, int) override {
        if (why == Moment::wait || why == Moment::timed_wait) last_read_was_key_ = true;
        sleeping_ = why == Moment::sleep || why == Moment::hold;
        show();
    }

    // ---- input
    long long now_ms() override { return static_cast<long long>(GetTickCount64()); }
    bool reports_releases() override { return in_console_; }
    bool poll(int timeout_ms, std::vector<InputEvent>& events) override {
        DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
        if (in_console_) return take_records(wait, events);
        // Piped bytes are no typing: they are read when the game asks for
        // a key or a line, so that a script of keys plays a wait at a time.
        if (sleeping_ && timeout_ms > 0) {
            Sleep(wait);
            return false;
        }
        return take_bytes(wait, events);
    }
    int release_grace_ms() override { return 0; }
    bool read_line(std::string& line) override {
        bool ok = in_console_ ? read_console_line(line) : read_byte_line(line);
        last_read_was_key_ = false;
        return ok;
    }
    void end_line_input() override {}

    // ---- world
    bool notice_box(std::string_view text, std::string_view caption) override {
        MessageBoxW(notice_owner(), win32::widen(text).c_str(), win32::widen(caption).c_str(), MB_OK | MB_ICONERROR);
        return true;
    }
    void redraw() override {
        painter_.invalidate();
        show();
    }
    std::optional<std::string> fetch(const std::string& url) override {
        return run_fetch(url, options_.fetch_timeout_s);
    }
    void open_url(const std::string& url) override { run_open_url(url); }
    void end(int) override {
        show();
        restore();
    }

private:
    void show() {
        EnterCriticalSection(&lock_);
        if (!restored_) {
            if (out_console_)
                draw();
            else
                write_bytes();
        }
        LeaveCriticalSection(&lock_);
    }

    // Waits up to timeout_ms for console input, then appends every key
    // record that has arrived. True when any came.
    bool take_records(DWORD timeout_ms, std::vector<InputEvent>& events) {
        DWORD r = WaitForSingleObject(in_, timeout_ms);
        if (r == WAIT_FAILED) throw Quit{0};
        if (r != WAIT_OBJECT_0) return false;
        bool any = false;
        for (;;) {
            DWORD waiting = 0;
            if (!GetNumberOfConsoleInputEvents(in_, &waiting)) throw Quit{0};
            if (waiting == 0) break;
            INPUT_RECORD recs[64];
            DWORD n = 0;
            if (!ReadConsoleInputW(in_, recs, std::min<DWORD>(waiting, 64), &n)) throw Quit{0};
            for (DWORD i = 0; i < n; ++i) {
                if (recs[i].EventType == KEY_EVENT) {
                    events.push_back(key_event(recs[i].Event.KeyEvent));
                    any = true;
                } else if (recs[i].EventType == FOCUS_EVENT && !recs[i].Event.FocusEvent.bSetFocus) {
                    InputEvent lost;
                    lost.type = InputEvent::Type::focus_out;  // the keys go up elsewhere
                    events.push_back(lost);
                    any = true;
                }
            }
        }
        return any;
    }

    // Piped bytes mean what a terminal's would (one byte one key, without
    // releases): what one read brought is all there is of a sequence, and
    // a control string is no key, however it came. The end of the input
    // ends the game as closing its window would.
    bool take_bytes(DWORD timeout_ms, std::vector<InputEvent>& events) {
        bool left = byte_pos_ < bytes_.size();  // after a line read from the same piece
        bool any = pipe_->take(left ? 0 : timeout_ms, bytes_) || left;
        if (!any && pipe_->ended()) {
            // Only a wait for a key ends the game there; time still passes.
            if (timeout_ms == INFINITE) throw Quit{0};
            Sleep(timeout_ms);
            return false;
        }
        while (byte_pos_ < bytes_.size()) {
            Decoded d = decoder_.decode(std::string_view(bytes_).substr(byte_pos_), true);
            byte_pos_ += d.length;
            events.push_back(d.event);
        }
        bytes_.clear();
        byte_pos_ = 0;
        return any;
    }

    void set_cursor_visible(bool visible) {
        if (cursor_shown_ == visible || cursor_.dwSize == 0) return;
        CONSOLE_CURSOR_INFO info = cursor_;
        info.bVisible = visible ? TRUE : FALSE;
        if (SetConsoleCursorInfo(out_, &info)) cursor_shown_ = visible;
    }

    void draw() {
        // The cursor would run across the frame as it is drawn.
        if (painter_.pending()) set_cursor_visible(false);
        painter_.present(colour_);
        set_cursor_visible(cursor_wanted_);
    }

    void write_bytes() {
        if (!stream_.empty()) win32::write_all(out_, gbk_bytes_ ? utf8_to_gbk(stream_) : stream_);
        stream_.clear();
    }

    bool read_console_line(std::string& line) {
        // Keys pressed in play (and their repeats) are no answer to the
        // prompt that follows them.
        if (last_read_was_key_) FlushConsoleInputBuffer(in_);
        std::wstring text;
        size_t nl;
        while ((nl = wide_rest_.find(L'\n')) == std::wstring::npos) {
            wchar_t buf[256];
            DWORD n = 0;
            if (!ReadConsoleW(in_, buf, 256, &n, nullptr)) {
                // Ctrl+C interrupts the read; the event handler ends the game.
                if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
                return false;
            }
            if (n == 0) return false;
            wide_rest_.append(buf, n);
        }
        text = wide_rest_.substr(0, nl);
        wide_rest_.erase(0, nl + 1);
        // The echo moved the cursor down.
        painter_.note_echo();
        // Ctrl+Z at the start of a line is the end of input, as in text mode.
        if (!text.empty() && text[0] == L'\x1A') return false;
        if (!text.empty() && text.back() == L'\r') text.pop_back();
        line = win32::narrow(text);
        return true;
    }

    // A line of piped bytes; escape sequences and control strings in it are
    // no typed text. Only the line is taken: the bytes after it may be keys.
    bool read_byte_line(std::string& line) {
        std::string raw;
        bool any = false;
        for (;;) {
            if (byte_pos_ >= bytes_.size()) {
                bytes_.clear();
                byte_pos_ = 0;
                while (!pipe_->take(INFINITE, bytes_))
                    if (pipe_->ended()) break;
                if (bytes_.empty()) break;
            }
            any = true;
            std::string_view rest = std::string_view(bytes_).substr(byte_pos_);
            Decoded d = decoder_.decode(rest, true);
            byte_pos_ += d.length;
            if (!d.text) continue;
            if (rest[0] == '\n') break;
            raw.append(rest.substr(0, d.length));
        }
        if (!any) return false;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        line = gbk_bytes_ ? gbk_to_utf8(raw) : raw;
        return true;
    }

    ConsoleOptions options_;
    HANDLE out_ = nullptr, in_ = nullptr;
    bool out_console_ = false, in_console_ = false;
    bool gbk_bytes_ = true;
    DWORD in_mode_ = 0;
    std::vector<std::function<void()>> undo_;
    bool restored_ = false;
    CRITICAL_SECTION lock_;

    std::string stream_;  // output for a pipe or a file, not yet written
    int colour_ = colour_plain_white;
    win32::ConsoleApiCalls calls_{nullptr};
    ConsolePainter painter_{calls_};
    CONSOLE_CURSOR_INFO cursor_{};
    bool cursor_wanted_ = true, cursor_shown_ = true;

    bool last_read_was_key_ = false;
    bool sleeping_ = false;  // the game sleeps or holds a frame
    std::wstring wide_rest_;
    std::unique_ptr<PipeReader> pipe_;  // standard input when it is no console
    std::string bytes_;  // piped input read and not decoded yet
    size_t byte_pos_ = 0;
    InputDecoder decoder_;  // where the piped bytes stand
};

// Ctrl+C, Ctrl+Break and closing the window: give the console back, then
// end as the system would have.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (active_driver) active_driver->restore();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    default:
        return FALSE;
    }
}

}  // namespace

std::unique_ptr<Driver> make_system_driver(const ConsoleOptions& options) {
    auto driver = std::make_unique<WinDriver>(options);
    if (!driver->start()) return nullptr;
    return driver;
}

std::function<void(std::string_view)> system_recorder() { return {}; }

void write_standard_output(std::string_view utf8, OutputEncoding encoding) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (console_mode(out, mode)) {
        std::wstring text = win32::widen(utf8);
        win32::write_console(out, text.data(), text.size());
    } else if (out && out != INVALID_HANDLE_VALUE) {
        win32::write_all(out, encoding == OutputEncoding::utf8 ? std::string(utf8) : utf8_to_gbk(utf8));
    }
}

}  // namespace bgz
