// The console on a POSIX terminal: termios raw mode, VT output through
// VtWriter, keys through the key decoder and the held-key set.
//
// Start-up is all or nothing, and every mode it sets is one step of a fixed
// list that is undone in reverse order on every way out: the destructor,
// quit(), Ctrl+C, every signal whose default action ends the process
// (which then ends the game as it would have) and, as far as a signal
// handler can (write() and tcsetattr() only, neither ever waiting on the
// terminal), a crash. SIGTSTP (and SIGTTIN, SIGTTOU) undoes the steps,
// stops, and on SIGCONT sets them up again and redraws the frame.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/frame_hold.h"
#include "platform/held_keys.h"
#include "platform/key_decoder.h"
#include "platform/key_stream.h"
#include "platform/line_input.h"
#include "platform/posix/fetch_child.h"
#include "platform/posix/write_all.h"
#include "platform/process.h"
#include "platform/system_console.h"
#include "platform/vt_writer.h"

namespace bgz {

namespace {

// ---- Terminal state shared with the signal handlers ----------------------

enum Step { step_termios, step_alt_screen, step_screen_modes, step_kitty, step_count };

volatile sig_atomic_t g_active[step_count];
volatile sig_atomic_t g_line_mode;      // termios in force: 0 raw, 1 line input
volatile sig_atomic_t g_cursor_hidden;
volatile sig_atomic_t g_resized;
volatile sig_atomic_t g_redraw;
struct termios g_orig, g_raw, g_line;
bool g_exists = false;

const int g_in = 0, g_out = 1;

const char alt_screen_on[] = "\x1b[?1049h";
const char alt_screen_off[] = "\x1b[?1049l";
// Focus reports (a lost focus releases the held keys), a black background
// and an empty screen.
const char screen_modes_on[] = "\x1b[?1004h\x1b[0;40m\x1b[2J\x1b[H";
const char screen_modes_off[] = "\x1b[?1004l\x1b[0m\x1b[?25h";
const char hide_cursor[] = "\x1b[?25l";
const char kitty_push[] = "\x1b[>11u";  // disambiguate, event types, all keys as codes
const char kitty_pop[] = "\x1b[<u";
const char kitty_query[] = "\x1b[?u\x1b[c";  // flags, then device attributes

// Every signal whose default action ends the process (the crashes among
// them), besides the real-time ones: each gives the terminal back first.
const int ending_signals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGINT,    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGSYS,  SIGTRAP, SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO where the two are one; elsewhere SIGIO is ignored by default
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
// Ignored, so that the write that caused them fails and its failure path
// runs: a file past the file-size limit (the save fails, the game goes
// on), a pipe with no reader (the game writes into none of its own; an
// error message into a closed one is no reason to end).
const int ignored_signals[] = {SIGXFSZ, SIGPIPE};
// The stops: Ctrl+Z, and a stop for reading or writing the terminal from
// the background (sent by kill as well); each gives the terminal back first.
const int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
const int job_signals[] = {SIGCONT, SIGWINCH};

// All the signals the console handles, in one list.
struct Signals {
    int list[NSIG];
    int count = 0;
    Signals() {
        for (int s : ending_signals) list[count++] = s;
#ifdef SIGRTMIN
        for (int s = SIGRTMIN; s <= SIGRTMAX && count < NSIG; ++s) list[count++] = s;
#endif
        for (int s : ignored_signals) list[count++] = s;
        for (int s : stop_signals) list[count++] = s;
        for (int s : job_signals) list[count++] = s;
    }
    const int* begin() const { return list; }
    const int* end() const { return list + count; }
};
const Signals& handled_signals() {
    static const Signals signals;
    return signals;
}
struct sigaction g_old_actions[NSIG];

void save_signal_actions() {
    for (int s : handled_signals()) sigaction(s, nullptr, &g_old_actions[s]);
}
void restore_signal_actions() {
    for (int s : handled_signals()) sigaction(s, &g_old_actions[s], nullptr);
}

// Waits in the game's own time units.
constexpr int kitty_detect_ms = 300;   // a terminal that answers neither query
constexpr int release_grace_ms = 300;  // kitty: keys still down before line input

// Input is read in pieces of read_piece bytes and decoded as it comes. One
// look at the terminal reads at most max_look_bytes of what is waiting, so
// that a flood of bytes (a paste) never stops the frames for long.
constexpr size_t read_piece = 4096;
constexpr size_t max_look_bytes = 64 * 1024;
// Of the keys that arrived since the game last looked, the last this many
// count. More than that at once is no hand's typing but a paste, and the
// older ones were overtaken by newer input before the game could see them:
// a paste is dropped as it comes but for its last keys, and a key typed
// after it is answered at once instead of after every pasted one.
constexpr size_t max_burst_events = 64;

// The terminal may be gone: then there is nothing more to restore there.
void raw_write(const char* s, size_t n) { posix::write_all(g_out, s, n); }

template <size_t N>
void raw_write(const char (&s)[N]) {
    raw_write(s, N - 1);
}

void apply_step(int step) {
    switch (step) {
    case step_termios: tcsetattr(g_in, TCSANOW, g_line_mode ? &g_line : &g_raw); break;
    case step_alt_screen: raw_write(alt_screen_on); break;
    case step_screen_modes:
        raw_write(screen_modes_on);
        if (g_cursor_hidden) raw_write(hide_cursor);
        break;
    case step_kitty: raw_write(kitty_push); break;
    }
}

void undo_step(int step, int when) {
    switch (step) {
    case step_termios: tcsetattr(g_in, when, &g_orig); break;
    case step_alt_screen: raw_write(alt_screen_off); break;
    case step_screen_modes: raw_write(screen_modes_off); break;
    case step_kitty: raw_write(kitty_pop); break;
    }
}

// Undoes every active step, last first. Async-signal-safe. TCSAFLUSH drops
// input still on its way (key codes the shell should not see).
void restore_terminal(int when = TCSAFLUSH) {
    for (int i = step_count - 1; i >= 0; --i) {
        if (g_active[i]) {
            undo_step(i, when);
            g_active[i] = 0;
        }
    }
}

void restore_at_exit() { restore_terminal(); }

// The restore of a signal handler, which must never wait: a terminal that
// nobody reads (a hung emulator, a dead SSH link) would keep the game from
// ending. The writes take what the terminal takes now and give up on the
// rest; the modes are set at once (TCSANOW: TCSAFLUSH waits for the output
// to drain) and the input still on its way is dropped after.
void restore_terminal_without_waiting() {
    int flags = fcntl(g_out, F_GETFL);
    if (flags >= 0) fcntl(g_out, F_SETFL, flags | O_NONBLOCK);
    bool had_modes = g_active[step_termios];
    restore_terminal(TCSANOW);
    if (had_modes) tcflush(g_in, TCIFLUSH);
    // The descriptor is the shell's too: as it was.
    if (flags >= 0) fcntl(g_out, F_SETFL, flags);
}

void on_end_signal(int sig) {
    restore_terminal_without_waiting();
    posix::stop_running_fetch();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered once the handler returns: the default action
}

void on_suspend(int sig) {
    int saved_errno = errno;
    sig_atomic_t was[step_count];
    for (int i = 0; i < step_count; ++i) was[i] = g_active[i];
    restore_terminal_without_waiting();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);  // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &set, nullptr);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_suspend;
    sa.sa_flags = SA_RESTART;
    sigfillset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    for (int i = 0; i < step_count; ++i) {
        if (was[i]) {
            apply_step(i);
            g_active[i] = 1;
        }
    }
    g_redraw = 1;
    g_resized = 1;
    errno = saved_errno;
}

void on_continue(int) {
    // Also after a SIGSTOP, when the shell may have changed the modes.
    int saved_errno = errno;
    if (g_active[step_termios]) apply_step(step_termios);
    g_redraw = 1;
    g_resized = 1;
    errno = saved_errno;
}

void on_resize(int) { g_resized = 1; }

void handler_for(int sig, struct sigaction& sa) {
    std::memset(&sa, 0, sizeof sa);
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU)
        sa.sa_handler = on_suspend;
    else if (sig == SIGCONT)
        sa.sa_handler = on_continue;
    else if (sig == SIGWINCH)
        sa.sa_handler = on_resize;
    else if (sig == SIGXFSZ || sig == SIGPIPE)
        sa.sa_handler = SIG_IGN;
    else
        sa.sa_handler = on_end_signal;
}

// Keeps the handlers out while the main code changes the steps.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : handled_signals()) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

long long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

long long now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool is_gbk_codeset(const std::string& name) {
    std::string up;
    for (char ch : name)
        if (ch != '-' && ch != '_') up += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    return up == "GBK" || up == "GB2312" || up == "GB18030" || up == "CP936" || up == "EUCCN";
}

// The terminal's encoding as the locale names it: GBK for the Chinese code
// pages, UTF-8 for everything else.
TerminalEncoding locale_encoding() {
    std::string old;
    if (const char* o = std::setlocale(LC_CTYPE, nullptr)) old = o;
    bool known = std::setlocale(LC_CTYPE, "") != nullptr;
    std::string codeset = known ? nl_langinfo(CODESET) : "";
    std::setlocale(LC_CTYPE, old.empty() ? "C" : old.c_str());
    if (!known) {
        // A locale that is not installed still names its code set:
        // zh_CN.GBK, zh_CN.gb18030.
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(var);
            if (!v || !*v) continue;
            std::string value = v;
            size_t dot = value.find('.');
            if (dot != std::string::npos) codeset = value.substr(dot + 1, value.find('@') - dot - 1);
            break;
        }
    }
    return is_gbk_codeset(codeset) ? TerminalEncoding::gbk : TerminalEncoding::utf8;
}

TerminalEncoding terminal_encoding(OutputEncoding chosen) {
    if (chosen == OutputEncoding::gbk) return TerminalEncoding::gbk;
    if (chosen == OutputEncoding::utf8) return TerminalEncoding::utf8;
    return locale_encoding();
}

// ---- The console -----------------------------------------------------------

class PosixConsole final : public Console {
public:
    PosixConsole(TerminalEncoding encoding, int fetch_timeout_s, int chord_window_ms)
        : writer_(encoding),
          held_(HeldKeys::Mode::fallback, chord_window_ms),
          line_input_([this](std::string& line) { return next_line(line); }),
          fetch_timeout_s_(fetch_timeout_s),
          chord_window_ms_(chord_window_ms) {}

    ~PosixConsole() override {
        if (started_) {
            send(writer_.present());
            restore_terminal();
            restore_signal_actions();
        }
        g_exists = false;
    }

    bool start(std::string& error);

    void write(std::string_view utf8) override { writer_.write(utf8); }
    void set_colour(int attr) override { writer_.set_colour(attr); }
    void clear() override {
        // A frame drawn and never presented is shown for a moment first.
        if (writer_.has_unpresented()) sleep_ms(frame_hold_ms);
        writer_.clear();
    }
    void show_cursor(bool visible) override {
        writer_.show_cursor(visible);
        g_cursor_hidden = visible ? 0 : 1;
    }
    void present() override { send(writer_.present()); }

    void wait_key() override;
    bool wait_key_for(int ms) override;
    bool held(int vk) override;
    void swallow_held() override { held_.swallow(now_ms()); }
    std::string read_token() override;
    std::optional<long long> read_int() override;
    void sleep_ms(int ms) override;
    void notice_box(std::string_view text, std::string_view caption) override;
    std::optional<std::string> fetch(const std::string& url) override;
    void open_url(const std::string& url) override {
        present();
        run_open_url(url);
    }
    [[noreturn]] void quit(int status) override;

private:
    void send(const std::string& bytes);
    void service();
    void update_size();
    // Waits up to timeout_ms (-1: no limit) for input, then reads and
    // decodes what is waiting (up to max_look_bytes); false on timeout.
    // The end of the terminal ends the game.
    bool fill(int timeout_ms);
    // An event decoded from the terminal's bytes.
    void collect(const InputEvent& e);
    // The keys collected since the last call, repeats of swallowed keys
    // dropped; a partial sequence that has waited its time is taken first.
    std::vector<InputEvent> take();
    // What is waiting now, without waiting for more.
    std::vector<InputEvent> drain();
    // Blocks until a key press ends the wait, or until the deadline (now_ms;
    // -1 none) has passed; the events go to the held set.
    std::vector<InputEvent> wait_press(long long deadline = -1);
    void feed(const std::vector<InputEvent>& events) { held_.feed(events, now_ms()); }

    bool detect_kitty();
    void enter_line_mode();
    void leave_line_mode();
    bool next_line(std::string& line);
    template <class F>
    auto with_line_input(F f);

    VtWriter writer_;
    HeldKeys held_;
    LineInput line_input_;
    int fetch_timeout_s_;
    int chord_window_ms_;  // without release events: the wait for keys pressed together
    bool started_ = false;
    bool kitty_ = false;
    bool line_mode_ = false;
    // The terminal's bytes as they come: a control string or a long escape
    // sequence stays open across reads and modes.
    KeyStream keys_;
    std::vector<InputEvent> burst_;  // keys collected and not taken yet: the last max_burst_events
    bool flags_reply_ = false, attributes_reply_ = false;  // the start-up queries' answers
    bool fetching_ = false, quit_asked_ = false;  // Ctrl+C during a download
    std::string line_bytes_;      // typed text past the last line taken
};

bool PosixConsole::start(std::string& error) {
    auto fail = [&](const char* why) {
        error = why;
        restore_terminal();
        restore_signal_actions();
        return false;
    };
    if (!isatty(g_in)) {
        error = "standard input is not a terminal";
        return false;
    }
    if (!isatty(g_out)) {
        error = "standard output is not a terminal";
        return false;
    }
    if (tcgetattr(g_in, &g_orig) != 0) {
        error = "cannot read the terminal settings";
        return false;
    }
    save_signal_actions();
    {
        SignalBlock block;
        for (int s : handled_signals()) {
            struct sigaction sa;
            handler_for(s, sa);
            if (sigaction(s, &sa, nullptr) != 0) return fail("cannot install the signal handlers");
        }

        g_raw = g_orig;
        // Ctrl+C/Z/S/Q and the rest reach the game as keys; OPOST stays, so
        // that "\n" still starts a line.
        g_raw.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO | IEXTEN));
        g_raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
        g_raw.c_cc[VMIN] = 1;
        g_raw.c_cc[VTIME] = 0;
        g_line = g_orig;
        g_line.c_lflag |= ICANON | ECHO | ISIG;
        g_line.c_iflag |= ICRNL;
        g_line.c_iflag &= static_cast<tcflag_t>(~(INLCR | IGNCR));
        g_line_mode = 0;
        if (tcsetattr(g_in, TCSAFLUSH, &g_raw) != 0) return fail("cannot set the terminal to raw mode");
        g_active[step_termios] = 1;
        raw_write(alt_screen_on);
        g_active[step_alt_screen] = 1;
        raw_write(screen_modes_on);
        g_active[step_screen_modes] = 1;
    }
    started_ = true;
    static bool at_exit = false;
    if (!at_exit) {
        std::atexit(restore_at_exit);
        at_exit = true;
    }
    update_size();
    kitty_ = detect_kitty();
    if (kitty_) {
        SignalBlock block;
        raw_write(kitty_push);
        g_active[step_kitty] = 1;
        held_ = HeldKeys(HeldKeys::Mode::exact, chord_window_ms_);
    }
    return true;
}

bool PosixConsole::detect_kitty() {
    raw_write(kitty_query);
    long long deadline = now_ms() + kitty_detect_ms;
    for (long long left; !attributes_reply_ && (left = deadline - now_ms()) > 0;)
        if (!fill(static_cast<int>(left))) break;
    burst_.clear();  // keys typed meanwhile are dropped
    return attributes_reply_ && flags_reply_;  // neither reply in time: no protocol
}

void PosixConsole::send(const std::string& bytes) {
    if (!bytes.empty()) raw_write(bytes.data(), bytes.size());
}

void PosixConsole::update_size() {
    struct winsize ws;
    if (ioctl(g_out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        writer_.set_size(ws.ws_col, ws.ws_row);
}

void PosixConsole::service() {
    bool changed = false;
    if (g_resized) {
        g_resized = 0;
        update_size();
        changed = true;
    }
    if (g_redraw) {
        g_redraw = 0;
        writer_.invalidate();
        changed = true;
    }
    if (changed) send(line_mode_ ? writer_.present_for_input() : writer_.present());
}

bool PosixConsole::fill(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (size_t taken = 0; taken < max_look_bytes;) {
        int wait = 0;
        if (taken == 0 && deadline >= 0) wait = static_cast<int>(std::max(0LL, deadline - now_ms()));
        if (taken == 0 && deadline < 0) wait = -1;
        struct pollfd p = {g_in, POLLIN, 0};
        int r = poll(&p, 1, wait);
        if (r < 0) {
            if (errno == EINTR) {
                service();
                continue;
            }
            quit(1);
        }
        if (r == 0) return taken > 0;
        char buf[read_piece];
        ssize_t n = ::read(g_in, buf, sizeof buf);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            keys_.arrive(std::string_view(buf, static_cast<size_t>(n)), now_ms(),
                         [this](const Decoded& d, std::string_view) { collect(d.event); });
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        quit(n == 0 ? 0 : 1);  // the terminal has gone: end cleanly
    }
    return true;
}

void PosixConsole::collect(const InputEvent& e) {
    if (e.quit) {
        // During a download the game ends once curl is stopped.
        if (fetching_) {
            quit_asked_ = true;
            return;
        }
        quit(130);
    }
    if (e.type == InputEvent::Type::kitty_flags) flags_reply_ = true;
    if (e.type == InputEvent::Type::device_attributes) attributes_reply_ = true;
    if (e.type != InputEvent::Type::key && e.type != InputEvent::Type::focus_out) return;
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

std::vector<InputEvent> PosixConsole::take() {
    long long now = now_ms();
    keys_.settle(now, [this](const Decoded& d, std::string_view) { collect(d.event); });
    std::vector<InputEvent> events;
    events.swap(burst_);
    held_.filter(events, now);
    return events;
}

std::vector<InputEvent> PosixConsole::drain() {
    fill(0);
    return take();
}

std::vector<InputEvent> PosixConsole::wait_press(long long deadline) {
    auto presses = [](const std::vector<InputEvent>& events) {
        return std::any_of(events.begin(), events.end(), HeldKeys::ends_wait);
    };
    for (;;) {
        std::vector<InputEvent> events = take();
        bool pressed = presses(events);
        if (!pressed) {
            // A partial sequence waits only a moment for the rest.
            int idle = deadline < 0 ? -1 : static_cast<int>(std::max(0LL, deadline - now_ms()));
            if (idle == 0) {
                // No time left: one look at what the terminal holds now (a
                // partial sequence stays for the next look).
                if (fill(0)) {
                    std::vector<InputEvent> more = take();
                    events.insert(events.end(), more.begin(), more.end());
                }
                feed(events);
                return events;
            }
            int wait = idle;
            if (keys_.waiting()) {
                int rest = static_cast<int>(std::max(0LL, keys_.deadline() - now_ms()));
                wait = idle < 0 ? rest : std::min(idle, rest);
            }
            if (fill(wait) && held_.mode() == HeldKeys::Mode::fallback && chord_window_ms_ > 0) {
                // No release events: collect the keys pressed together with
                // the first one.
                long long end = now_ms() + chord_window_ms_;
                for (long long left; (left = end - now_ms()) > 0;)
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

void PosixConsole::wait_key() {
    present();
    service();
    held_.begin_wait(now_ms());
    if (!held_.press_untested()) wait_press();
    held_.wait_ended();
}

bool PosixConsole::wait_key_for(int ms) {
    present();
    service();
    held_.begin_wait(now_ms());
    bool pressed = held_.press_untested();
    if (!pressed) {
        std::vector<InputEvent> events = wait_press(now_ms() + ms);
        pressed = std::any_of(events.begin(), events.end(), HeldKeys::ends_wait);
    }
    if (pressed) held_.wait_ended();
    return pressed;
}

bool PosixConsole::held(int vk) {
    service();
    feed(drain());
    return held_.held(vk, now_ms());
}

void PosixConsole::sleep_ms(int ms) {
    present();
    held_.next_frame(now_ms());
    long long deadline = now_ns() + static_cast<long long>(ms) * 1000000LL;
    for (;;) {
        service();
        long long left = deadline - now_ns();
        if (left <= 0) return;
        if (left < 1000000LL) {
            // The last fraction of a millisecond, which poll cannot wait.
            timespec ts = {0, static_cast<long>(left)};
            nanosleep(&ts, nullptr);
            continue;
        }
        // Keys typed meanwhile are taken as they come: Ctrl+C ends the game
        // at once and the held set sees every arrival at its time.
        int wait = static_cast<int>(left / 1000000LL);
        if (keys_.waiting()) wait = static_cast<int>(std::clamp(keys_.deadline() - now_ms(), 0LL, wait * 1LL));
        fill(wait);
        feed(take());
    }
}

std::optional<std::string> PosixConsole::fetch(const std::string& url) {
    present();
    // The terminal is watched while curl runs: Ctrl+C (0x03, or the
    // keyboard protocol's code) ends the download and the game at once,
    // curl first. Every other key is kept for the game, as at any time.
    int end_status = -1;  // the game ends with it: 130 Ctrl+C, else the terminal has gone
    fetching_ = true;
    FetchWatch watch{g_in, [&] {
        char buf[read_piece];
        ssize_t n = ::read(g_in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        if (n <= 0) {
            end_status = n == 0 ? 0 : 1;
            return true;
        }
        keys_.arrive(std::string_view(buf, static_cast<size_t>(n)), now_ms(),
                     [this](const Decoded& d, std::string_view) { collect(d.event); });
        if (quit_asked_) end_status = 130;
        return end_status >= 0;
    }};
    std::optional<std::string> answer = run_fetch(url, fetch_timeout_s_, watch);
    fetching_ = false;
    if (end_status >= 0) quit(end_status);
    return answer;
}

void PosixConsole::notice_box(std::string_view text, std::string_view caption) {
    std::string out = writer_.present();
    out += writer_.notice_box(text, caption);
    send(out);
    // Closed like a message box's only button: Enter, Space or Escape.
    for (bool closed = false; !closed;) {
        for (const InputEvent& e : wait_press()) {
            if (!HeldKeys::ends_wait(e)) continue;
            if (e.vk == vk_return || e.vk == vk_space || e.vk == vk_escape) closed = true;
        }
    }
    held_.begin_wait(now_ms());  // the box swallowed its key
    present();  // the screen as it was
}

void PosixConsole::enter_line_mode() {
    if (line_mode_) return;
    std::string out;
    if (kitty_ && held_.mode() == HeldKeys::Mode::exact) {
        // Let the keys still down be released while their codes can be
        // read, or their release would land in the typed line.
        long long end = now_ms() + release_grace_ms;
        for (;;) {
            feed(drain());
            bool down = false;
            for (int vk = 1; vk < 256; ++vk)
                if (vk != vk_control && held_.down(vk, now_ms())) down = true;
            long long left = end - now_ms();
            if (!down || left <= 0) break;
            fill(static_cast<int>(left));
        }
    }
    {
        SignalBlock block;
        if (kitty_) {
            raw_write(kitty_pop);
            g_active[step_kitty] = 0;
        }
        g_line_mode = 1;
        tcsetattr(g_in, TCSANOW, &g_line);
    }
    // Keys typed before the switch are no part of the line; a partial
    // sequence stays, to be completed by the bytes that follow.
    burst_.clear();
    line_mode_ = true;
    send(writer_.present_for_input());
}

void PosixConsole::leave_line_mode() {
    if (!line_mode_) return;
    {
        SignalBlock block;
        g_line_mode = 0;
        tcsetattr(g_in, TCSANOW, &g_raw);
        if (kitty_) {
            raw_write(kitty_push);
            g_active[step_kitty] = 1;
        }
    }
    line_mode_ = false;
    held_.release_all();
}

bool PosixConsole::next_line(std::string& line) {
    enter_line_mode();
    std::string raw;
    for (;;) {
        size_t p = line_bytes_.find_first_of("\r\n");
        if (p != std::string::npos) {
            raw = line_bytes_.substr(0, p);
            size_t skip = p + 1;
            if (line_bytes_[p] == '\r' && skip < line_bytes_.size() && line_bytes_[skip] == '\n') ++skip;
            line_bytes_.erase(0, skip);
            break;
        }
        struct pollfd pfd = {g_in, POLLIN, 0};
        int r = poll(&pfd, 1, -1);
        if (r < 0) {
            if (errno == EINTR) {
                service();
                continue;
            }
            return false;
        }
        char buf[read_piece];
        ssize_t n = ::read(g_in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        bool end = n <= 0;
        // Escape sequences (a key code sent just before the switch, however
        // long) and control strings (a terminal's reply, however long and
        // however it was split) are not part of what the player typed.
        auto typed = [this](const Decoded& d, std::string_view bytes) {
            if (d.text) line_bytes_.append(bytes);
        };
        if (end)
            keys_.finish(typed);
        else
            keys_.arrive(std::string_view(buf, static_cast<size_t>(n)), now_ms(), typed);
        if (end) {
            // End of input: a last line without its line break still counts.
            if (line_bytes_.empty()) return false;
            raw.swap(line_bytes_);
            break;
        }
    }
    line = writer_.encoding() == TerminalEncoding::gbk ? gbk_to_utf8(raw) : raw;
    writer_.note_echo(line);
    return true;
}

// Runs a read of LineInput; a line is read from the terminal (in line mode,
// with the prompt shown only once the terminal echoes) when the rest of the
// last one does not serve.
template <class F>
auto PosixConsole::with_line_input(F f) {
    auto result = f();
    leave_line_mode();
    present();
    return result;
}

std::string PosixConsole::read_token() {
    std::optional<std::string> token = with_line_input([&] { return line_input_.token(); });
    if (!token) quit(0);  // end of input: the player has gone
    return *token;
}

std::optional<long long> PosixConsole::read_int() {
    LineInput::Int n = with_line_input([&] { return line_input_.integer(); });
    if (n.eof) quit(0);
    return n.value;
}

void PosixConsole::quit(int status) {
    send(writer_.present());
    restore_terminal();
    // A failure message stays readable on the normal screen.
    if (status != 0 && status != 130) send(writer_.plain_text());
    std::exit(status);
}

}  // namespace

std::unique_ptr<Console> make_system_console(const ConsoleOptions& options) {
    if (g_exists) {
        std::fputs("bgz: the terminal is already in use\n", stderr);
        return nullptr;
    }
    auto console = std::make_unique<PosixConsole>(terminal_encoding(options.encoding), options.fetch_timeout_s,
                                                  options.chord_window_ms);
    g_exists = true;
    std::string error;
    if (!console->start(error)) {
        std::fprintf(stderr, "bgz: %s\n", error.c_str());
        return nullptr;
    }
    return console;
}

std::function<void(std::string_view)> system_recorder() { return {}; }

void write_standard_output(std::string_view utf8, OutputEncoding encoding) {
    std::string bytes = terminal_encoding(encoding) == TerminalEncoding::gbk ? utf8_to_gbk(utf8) : std::string(utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace bgz
