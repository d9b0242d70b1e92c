// The driver of a POSIX terminal: termios raw mode, VT output through
// VtWriter, the terminal's bytes decoded into key events.
//
// Start-up is all or nothing, and every mode it sets is one step of a fixed
// list that is undone in reverse order on every way out: the end of the
// game (Quit unwinds to main, which ends the driver), Ctrl+C, every signal whose default action ends the process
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
#include <fstream>
#include <string>
#include <vector>

#include "drivers/posix/fetch_child.h"
#include "drivers/posix/write_all.h"
#include "drivers/process.h"
#include "drivers/system_console.h"
#include "io/console.h"
#include "io/driver.h"
#include "term/key_decoder.h"
#include "term/key_stream.h"
#include "term/terminfo.h"
#include "term/vt_writer.h"
#include "text/encoding.h"

namespace bgz {

namespace {

// ---- Terminal state shared with the signal handlers ----------------------

enum Step { step_termios, step_alt_screen, step_screen_modes, step_kitty, step_count };

volatile sig_atomic_t g_active[step_count];
volatile sig_atomic_t g_line_mode;  // termios in force: 0 raw, 1 line input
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
    SIGTERM,   SIGHUP, SIGQUIT, SIGINT,  SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
    SIGXCPU,   SIGSYS, SIGTRAP, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,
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
constexpr int kitty_detect_ms = 300;  // a terminal that answers neither query
constexpr int kitty_release_grace_ms = 300;  // keys still down before line input

// Input is read in pieces of read_piece bytes and decoded as it comes. One
// look at the terminal reads at most max_look_bytes of what is waiting, so
// that a flood of bytes (a paste) never stops the frames for long.
constexpr size_t read_piece = 4096;
constexpr size_t max_look_bytes = 64 * 1024;

// The terminal may be gone: then there is nothing more to restore there.
void raw_write(const char* s, size_t n) { posix::write_all(g_out, s, n); }

template <size_t N>
void raw_write(const char (&s)[N]) {
    raw_write(s, N - 1);
}

void apply_step(int step) {
    switch (step) {
    case step_termios:
        tcsetattr(g_in, TCSANOW, g_line_mode ? &g_line : &g_raw);
        break;
    case step_alt_screen:
        raw_write(alt_screen_on);
        break;
    case step_screen_modes:
        raw_write(screen_modes_on);
        if (g_cursor_hidden) raw_write(hide_cursor);
        break;
    case step_kitty:
        raw_write(kitty_push);
        break;
    }
}

void undo_step(int step, int when) {
    switch (step) {
    case step_termios:
        tcsetattr(g_in, when, &g_orig);
        break;
    case step_alt_screen:
        raw_write(alt_screen_off);
        break;
    case step_screen_modes:
        raw_write(screen_modes_off);
        break;
    case step_kitty:
        raw_write(kitty_pop);
        break;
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

long long monotonic_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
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

// How the terminal that TERM names erases, from its terminfo entry, looked
// for where ncurses looks. A terminal without an entry is taken to erase
// in its own colour: blanks written show black on any terminal.
EraseColour terminal_erase_colour() {
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strchr(term, '/')) return EraseColour::terminal;
    std::vector<std::string> dirs;
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    const char* defaults[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo",
                              "/usr/local/share/terminfo"};
    if (!env("TERMINFO").empty()) dirs.push_back(env("TERMINFO"));
    if (!env("HOME").empty()) dirs.push_back(env("HOME") + "/.terminfo");
    std::string list = env("TERMINFO_DIRS");
    for (size_t at = 0; !list.empty() && at <= list.size();) {
        size_t colon = std::min(list.find(':', at), list.size());
        if (colon == at)  // an empty entry stands for the system's folders
            dirs.insert(dirs.end(), std::begin(defaults), std::end(defaults));
        else
            dirs.push_back(list.substr(at, colon - at));
        at = colon + 1;
    }
    dirs.insert(dirs.end(), std::begin(defaults), std::end(defaults));
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& dir : dirs)
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            std::ifstream in(dir + "/" + sub + "/" + term, std::ios::binary);
            if (!in) continue;
            std::string entry(32768, '\0');  // the largest entry there is
            in.read(entry.data(), static_cast<std::streamsize>(entry.size()));
            entry.resize(static_cast<size_t>(in.gcount()));
            return terminfo_erases_in_background(entry) ? EraseColour::background : EraseColour::terminal;
        }
    return EraseColour::terminal;
}

// ---- The driver ------------------------------------------------------------

class PosixDriver final : public SystemDriver {
public:
    PosixDriver(TerminalEncoding encoding, int fetch_timeout_s) : writer_(encoding), fetch_timeout_s_(fetch_timeout_s) {
        writer_.set_erase_colour(terminal_erase_colour());
    }

    ~PosixDriver() override {
        if (started_) {
            send(writer_.present());
            restore_terminal();
            restore_signal_actions();
        }
        g_exists = false;
    }

    bool start(std::string& error);

    // ---- screen
    void write(std::string_view utf8) override { writer_.write(utf8); }
    void set_colour(int attr) override { writer_.set_colour(attr); }
    void clear() override { writer_.clear(); }
    void show_cursor(bool visible) override {
        writer_.show_cursor(visible);
        g_cursor_hidden = visible ? 0 : 1;
    }
    void present(Moment why, int) override {
        // Line input shows the frame itself once the terminal echoes.
        if (why == Moment::read) return;
        send(writer_.present());
        service();
    }

    // ---- input
    long long now_ms() override { return monotonic_ms(); }
    bool reports_releases() override { return kitty_; }
    bool poll(int timeout_ms, std::vector<InputEvent>& events) override;
    int release_grace_ms() override { return kitty_ ? kitty_release_grace_ms : 0; }
    bool read_line(std::string& line) override;
    void end_line_input() override;

    // ---- world
    bool notice_box(std::string_view text, std::string_view caption) override {
        std::string out = writer_.present();
        out += writer_.notice_box(text, caption);
        send(out);
        return false;  // the engine waits for the key that closes it
    }
    void redraw() override {
        writer_.invalidate();
        send(writer_.present());
    }
    std::optional<std::string> fetch(const std::string& url) override;
    void open_url(const std::string& url) override { run_open_url(url); }
    void end(int status) override {
        send(writer_.present());
        restore_terminal();
        // A failure message stays readable on the normal screen.
        if (status != 0 && status != 130) send(writer_.plain_text());
    }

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
    void arrive(std::string_view bytes) {
        keys_.arrive(bytes, now_ms(), [this](const Decoded& d, std::string_view) { collect(d.event); });
    }
    bool detect_kitty();

    VtWriter writer_;
    int fetch_timeout_s_;
    bool started_ = false;
    bool kitty_ = false;
    bool line_mode_ = false;
    // The terminal's bytes as they come: a control string or a long escape
    // sequence stays open across reads and modes.
    KeyStream keys_;
    std::vector<InputEvent> pending_;  // decoded and not handed to the engine yet
    bool flags_reply_ = false, attributes_reply_ = false;  // the start-up queries' answers
    bool fetching_ = false, quit_asked_ = false;  // Ctrl+C during a download
    std::string line_bytes_;  // typed text past the last line taken
};

bool PosixDriver::start(std::string& error) {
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
    update_size();
    kitty_ = detect_kitty();
    if (kitty_) {
        SignalBlock block;
        raw_write(kitty_push);
        g_active[step_kitty] = 1;
    }
    return true;
}

bool PosixDriver::detect_kitty() {
    raw_write(kitty_query);
    long long deadline = now_ms() + kitty_detect_ms;
    for (long long left; !attributes_reply_ && (left = deadline - now_ms()) > 0;)
        if (!fill(static_cast<int>(left))) break;
    pending_.clear();  // keys typed meanwhile are dropped
    return attributes_reply_ && flags_reply_;  // neither reply in time: no protocol
}

void PosixDriver::send(const std::string& bytes) {
    if (!bytes.empty()) raw_write(bytes.data(), bytes.size());
}

void PosixDriver::update_size() {
    struct winsize ws;
    if (ioctl(g_out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) writer_.set_size(ws.ws_col, ws.ws_row);
}

void PosixDriver::service() {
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

bool PosixDriver::fill(int timeout_ms) {
    long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (size_t taken = 0; taken < max_look_bytes;) {
        int wait = 0;
        if (taken == 0 && deadline >= 0) wait = static_cast<int>(std::max(0LL, deadline - now_ms()));
        if (taken == 0 && deadline < 0) wait = -1;
        struct pollfd p = {g_in, POLLIN, 0};
        int r = ::poll(&p, 1, wait);
        if (r < 0) {
            if (errno == EINTR) {
                service();
                continue;
            }
            throw Quit{1};
        }
        if (r == 0) return taken > 0;
        char buf[read_piece];
        ssize_t n = ::read(g_in, buf, sizeof buf);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            arrive(std::string_view(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        throw Quit{n == 0 ? 0 : 1};  // the terminal has gone: end cleanly
    }
    return true;
}

void PosixDriver::collect(const InputEvent& e) {
    // During a download the game ends once curl is stopped.
    if (e.quit && fetching_) {
        quit_asked_ = true;
        return;
    }
    if (e.type == InputEvent::Type::kitty_flags) flags_reply_ = true;
    if (e.type == InputEvent::Type::device_attributes) attributes_reply_ = true;
    pending_.push_back(e);
}

bool PosixDriver::poll(int timeout_ms, std::vector<InputEvent>& events) {
    service();
    // A partial sequence waits only a moment for the rest.
    int wait = timeout_ms;
    if (keys_.waiting()) {
        int rest = static_cast<int>(std::max(0LL, keys_.deadline() - now_ms()));
        wait = wait < 0 ? rest : std::min(wait, rest);
    }
    bool came = fill(wait);
    keys_.settle(now_ms(), [this](const Decoded& d, std::string_view) { collect(d.event); });
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
    return came;
}

std::optional<std::string> PosixDriver::fetch(const std::string& url) {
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
                         arrive(std::string_view(buf, static_cast<size_t>(n)));
                         if (quit_asked_) end_status = 130;
                         return end_status >= 0;
                     }};
    std::optional<std::string> answer = run_fetch(url, fetch_timeout_s_, watch);
    fetching_ = false;
    if (end_status >= 0) throw Quit{end_status};
    return answer;
}

bool PosixDriver::read_line(std::string& line) {
    if (!line_mode_) {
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
        pending_.clear();
        line_mode_ = true;
        send(writer_.present_for_input());
    }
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
        int r = ::poll(&pfd, 1, -1);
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

void PosixDriver::end_line_input() {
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
}

}  // namespace

std::unique_ptr<Driver> make_system_driver(const ConsoleOptions& options) {
    if (g_exists) {
        std::fputs("bgz: the terminal is already in use\n", stderr);
        return nullptr;
    }
    auto driver = std::make_unique<PosixDriver>(terminal_encoding(options.encoding), options.fetch_timeout_s);
    g_exists = true;
    std::string error;
    if (!driver->start(error)) {
        std::fprintf(stderr, "bgz: %s\n", error.c_str());
        return nullptr;
    }
    return driver;
}

std::function<void(std::string_view)> system_recorder() { return {}; }

void write_standard_output(std::string_view utf8, OutputEncoding encoding) {
    std::string bytes = terminal_encoding(encoding) == TerminalEncoding::gbk ? utf8_to_gbk(utf8) : std::string(utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace bgz
