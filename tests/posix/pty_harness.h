// Runs the real game binary in a pseudo-terminal, as a player's terminal
// would: keys in, output bytes back, the terminal's replies to the game's
// start-up queries, and the terminal settings before and after.
#pragma once

#include <fcntl.h>
#include <poll.h>
// openpty: <util.h> on macOS and the other BSDs, <libutil.h> on FreeBSD.
#if defined(__APPLE__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <util.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <pty.h>
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bgz::pty {

// How the simulated terminal answers the queries "CSI ? u" (keyboard
// protocol flags) and "CSI c" (device attributes).
enum class Replies {
    none,  // answers neither (a terminal that ignores both)
    da_only,  // answers the device attributes only, as xterm or tmux do
    kitty,  // a kitty-protocol terminal: flags first, then the attributes
};

inline long long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// True when two terminal settings are the same (what `stty -g` compares).
inline bool same_termios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// What setrlimit takes: an enum in glibc, an int elsewhere.
using Resource = decltype(RLIMIT_FSIZE);

struct Options {
    std::string binary = BGZ_BINARY;
    std::vector<std::string> args;  // after the program name
    std::vector<std::string> env;  // NAME=VALUE, before a minimal environment
    Replies replies = Replies::da_only;
    int cols = 100, rows = 40;
    // Run the game as a shell runs a job: in its own foreground process
    // group under a session leader that stays (so SIGTSTP can stop it).
    // wait_exit() then reports the leader's exit: the game's exit status,
    // or 128 + the signal that ended it.
    bool as_job = false;
    // Resource limits of the game's process (RLIMIT_FSIZE, RLIMIT_CORE...).
    std::vector<std::pair<Resource, rlim_t>> limits;
};

class Game {
public:
    explicit Game(const Options& options = Options{}) : replies_(options.replies) {
        std::random_device rd;
        dir_ =
            std::filesystem::temp_directory_path() / ("bgz-pty-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(options.cols);
        ws.ws_row = static_cast<unsigned short>(options.rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave_, F_SETFD, FD_CLOEXEC);
        tcgetattr(slave_, &before_);

        std::vector<std::string> args = {options.binary};
        args.insert(args.end(), options.args.begin(), options.args.end());
        // The test's variables first: they win over the defaults after them.
        std::vector<std::string> env = options.env;
        for (const char* d : {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}) env.push_back(d);
        env.push_back("HOME=" + dir_.string());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string dir = dir_.string();
        limits_ = options.limits;

        int pids[2] = {-1, -1};
        if (options.as_job && pipe(pids) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            if (options.as_job) {
                pid_t game = fork();
                if (game == 0) {
                    setpgid(0, 0);
                    signal(SIGTTOU, SIG_IGN);
                    tcsetpgrp(slave_, getpid());
                    signal(SIGTTOU, SIG_DFL);
                    exec_game(argv, envp, dir);
                }
                setpgid(game, game);
                ::write(pids[1], &game, sizeof game);
                for (;;) {
                    int st;
                    if (waitpid(game, &st, WUNTRACED) < 0) _exit(125);
                    if (WIFEXITED(st)) _exit(WEXITSTATUS(st));
                    if (WIFSIGNALED(st)) _exit(128 + WTERMSIG(st));
                }
            }
            exec_game(argv, envp, dir);
        }
        pid_ = child_;
        if (options.as_job) {
            close(pids[1]);
            if (::read(pids[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
            close(pids[0]);
        }
    }

    ~Game() {
        if (child_ > 0 && !status_) {
            if (pid_ > 0) kill(pid_, SIGKILL);
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Everything the game has written so far.
    const std::string& output() const { return out_; }
    // The output from a position on (positions are offsets into output()).
    std::string since(size_t pos) const { return pos < out_.size() ? out_.substr(pos) : std::string(); }

    void send(const std::string& bytes) {
        const char* p = bytes.data();
        size_t n = bytes.size();
        while (n > 0) {
            ssize_t r = ::write(master_, p, n);
            if (r <= 0) return;
            p += r;
            n -= static_cast<size_t>(r);
        }
    }

    // Writes size bytes made of pattern over and over, as a paste of that
    // size arrives, reading the game's output meanwhile so that neither
    // side waits for the other.
    void send_flood(const std::string& pattern, size_t size) {
        std::string block;
        while (block.size() < 64 * 1024) block += pattern;
        int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        size_t sent = 0, at = 0;
        while (sent < size) {
            pollfd p = {master_, POLLIN | POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
            if (p.revents & POLLIN) read_some(0);
            if (!(p.revents & POLLOUT)) continue;
            size_t n = std::min(block.size() - at, size - sent);
            ssize_t r = ::write(master_, block.data() + at, n);
            if (r <= 0) {
                if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                break;
            }
            sent += static_cast<size_t>(r);
            at = (at + static_cast<size_t>(r)) % block.size();
        }
        fcntl(master_, F_SETFL, flags);
    }

    // The most memory the game has held so far (VmHWM), in KiB; -1 unknown.
    long peak_rss_kib() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(f, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

    // Reads until the output from position from on holds needle, or until
    // timeout_ms has passed (a bound against hanging, not a measurement).
    bool read_until(const std::string& needle, size_t from = 0, int timeout_ms = 10000) {
        long long end = now_ms() + timeout_ms;
        for (;;) {
            if (out_.find(needle, from) != std::string::npos) return true;
            long long left = end - now_ms();
            if (left <= 0 || !read_some(static_cast<int>(left))) return out_.find(needle, from) != std::string::npos;
        }
    }

    // Reads whatever comes within ms.
    void read_for(int ms) {
        long long end = now_ms() + ms;
        for (long long left; (left = end - now_ms()) > 0;)
            if (!read_some(static_cast<int>(left))) break;
    }

    // The bytes after the first occurrence of marker, up to n bytes.
    std::string after(const std::string& marker, size_t n) const {
        size_t p = out_.find(marker);
        if (p == std::string::npos) return "";
        return out_.substr(p + marker.size(), n);
    }

    // Waits for the game to end, reading its output meanwhile; the wait
    // status (of the session leader for a job), or nothing if it is still
    // running after timeout_ms.
    std::optional<int> wait_exit(int timeout_ms = 10000) {
        long long end = now_ms() + timeout_ms;
        while (!status_) {
            int st;
            pid_t r = waitpid(child_, &st, WNOHANG);
            if (r == child_) {
                status_ = st;
                break;
            }
            long long left = end - now_ms();
            if (left <= 0) break;
            read_some(static_cast<int>(left < 20 ? left : 20));
        }
        read_for(50);  // what was written just before the end
        return status_;
    }

    // Fills the terminal's output queue, as a terminal that nobody reads
    // (a hung emulator, a dead SSH link) leaves it: a write of the game's
    // then waits until the output is read again.
    void fill_output() {
        int flags = fcntl(slave_, F_GETFL);
        fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, '.');
        while (::write(slave_, block.data(), block.size()) > 0) {}
        fcntl(slave_, F_SETFL, flags);
    }

    // wait_exit() without reading the game's output meanwhile.
    std::optional<int> wait_exit_unread(int timeout_ms = 10000) {
        long long end = now_ms() + timeout_ms;
        while (!status_ && now_ms() < end) {
            int st;
            if (waitpid(child_, &st, WNOHANG) == child_) {
                status_ = st;
                break;
            }
            // waitpid cannot wait with a time limit: look again in a moment.
            timespec moment = {0, 5 * 1000000};
            nanosleep(&moment, nullptr);
        }
        return status_;
    }

    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);  // the game gets SIGWINCH
    }

    // Closes the terminal as a closed window does.
    void hang_up() {
        close(master_);
        master_ = -1;
        close(slave_);
        slave_ = -1;
    }

    // The terminal settings when the game was started, and now.
    const termios& termios_before() const { return before_; }
    termios termios_now() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }

    std::string read_file(const std::string& name) const {
        std::ifstream f(dir_ / name, std::ios::binary);
        if (!f) return "<missing>";
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    [[noreturn]] void exec_game(std::vector<char*>& argv, std::vector<char*>& envp, const std::string& dir) {
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        // As a shell starts a program: every signal at its default action,
        // none blocked, whatever the test binary has set.
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [resource, value] : limits_) {
            struct rlimit limit = {value, value};
            if (setrlimit(resource, &limit) != 0) _exit(125);
        }
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    // One read with a time limit; false on timeout or when the terminal has
    // nothing more to give.
    bool read_some(int timeout_ms) {
        if (master_ < 0) return false;
        pollfd p = {master_, POLLIN, 0};
        int r = poll(&p, 1, timeout_ms);
        if (r <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, static_cast<size_t>(n));
        answer_queries();
        return true;
    }

    void answer_queries() {
        for (;;) {
            size_t q = out_.find("\x1b[?u", scanned_);
            size_t d = out_.find("\x1b[c", scanned_);
            size_t first = std::min(q, d);
            if (first == std::string::npos) break;
            if (first == q) {
                if (replies_ == Replies::kitty) send("\x1b[?0u");
                scanned_ = q + 4;
            } else {
                if (replies_ != Replies::none) send("\x1b[?62;22c");
                scanned_ = d + 3;
            }
        }
    }

    Replies replies_;
    std::vector<std::pair<Resource, rlim_t>> limits_;
    std::filesystem::path dir_;
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1;  // our child: the game, or the session leader of a job
    pid_t pid_ = -1;  // the game
    termios before_{};
    std::string out_;
    size_t scanned_ = 0;
    std::optional<int> status_;
};

inline const std::string new_code_label = "初始存档码:";
inline const std::string network_question = "是否允许游戏访问您的网络?(0否/1是)";
inline const std::string main_menu_title = "请选择想要游玩的章节:";

// The texts the login steps wait for, in one language.
struct LoginTexts {
    std::string new_code_label, network_question, main_menu_title;
};
inline const LoginTexts chinese_login{new_code_label, network_question, main_menu_title};
inline const LoginTexts english_login{"New game code: ", "May the game use your network? (0 no / 1 yes)",
                                      "Choose a chapter to play:"};

inline Options utf8(Replies replies = Replies::da_only, int cols = 100, int rows = 40) {
    Options o;
    o.args = {"--encoding", "utf-8"};
    o.replies = replies;
    o.cols = cols;
    o.rows = rows;
    return o;
}

// Logs in with the code of a new game, declines the network, and waits for
// the main menu. Returns the code; empty when a step never came, and then
// why holds what the game showed instead.
inline std::string try_log_in(Game& g, std::string* why = nullptr, const LoginTexts& texts = chinese_login) {
    auto failed = [&](const std::string& what) {
        if (why) *why = what;
        return std::string();
    };
    if (!g.read_until(texts.new_code_label)) return failed(g.output());
    g.read_until("\x1b[K", g.output().find(texts.new_code_label));  // the whole line
    std::string code = g.after(texts.new_code_label, 5);
    if (code.size() != 5) return failed("code: " + code);
    g.send(code + "\r");
    if (!g.read_until(texts.network_question)) return failed(g.output());
    size_t mark = g.output().size();
    g.send("0\r");
    if (!g.read_until(texts.main_menu_title, mark)) return failed(g.since(mark));
    return code;
}

// Kitty keyboard protocol key events (flags 11), as such a terminal sends
// them: code is the key's Unicode code point ('w' 119), 57442 left Ctrl.
// A program run to its end without a terminal: its exit status (-1 when it
// did not exit normally) and what it wrote.
struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs args[0] (a path) with an argument vector and the given environment,
// standard input empty, and collects its output.
inline Ran run_program(std::vector<std::string> args, std::vector<std::string> env = {}) {
    Ran r;
    int out[2], err[2];
    if (pipe(out) != 0) return r;
    if (pipe(err) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open_fds = 2; open_fds > 0;) {
        if (poll(p, 2, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !p[i].revents) continue;
            char buf[4096];
            ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            } else {
                close(p[i].fd);
                p[i].fd = -1;
                --open_fds;
            }
        }
    }
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
    return r;
}

inline std::string kitty_press(int code, int mods = 0) {
    return "\x1b[" + std::to_string(code) + (mods ? ";" + std::to_string(mods + 1) : "") + "u";
}
inline std::string kitty_repeat(int code, int mods = 0) {
    return "\x1b[" + std::to_string(code) + ";" + std::to_string(mods + 1) + ":2u";
}
inline std::string kitty_release(int code, int mods = 0) {
    return "\x1b[" + std::to_string(code) + ";" + std::to_string(mods + 1) + ":3u";
}

}  // namespace bgz::pty
