// From a key to its frame: the real game in a pseudo-terminal against an
// echo program in one, both measured in the same run.
//
// The echo program is the reference: a child in raw mode that writes back
// each byte it reads, which is the least a key's round trip through a
// terminal can cost. The game runs with its console settings open, and each
// key turns the page (D forward, A back); the time runs from writing the key
// to reading the end of the frame's synchronized output. Three terminals:
// one with the kitty keyboard protocol (releases known, no chord window),
// one without it and the chord window off, one without it and the default
// window.
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "bench/bench_summary.h"
#include "tests/posix/pty_harness.h"

namespace {

using bgz::pty::Game;
using bgz::pty::Replies;

double seconds_since(long long start_ns) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec - start_ns) / 1e9;
}

long long now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A child in a pseudo-terminal in raw mode that echoes what it reads.
class Echo {
public:
    Echo() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        termios t;
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            char buf[64];
            for (ssize_t n; (n = ::read(slave_, buf, sizeof buf)) > 0;)
                if (::write(slave_, buf, static_cast<size_t>(n)) != n) break;
            _exit(0);
        }
    }
    ~Echo() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }
    bool ok() const { return pid_ > 0; }
    // Writes a byte and waits for it to come back.
    bool round_trip() {
        char c = 'd', back;
        if (::write(master_, &c, 1) != 1) return false;
        pollfd p = {master_, POLLIN, 0};
        return poll(&p, 1, 5000) == 1 && ::read(master_, &back, 1) == 1;
    }

private:
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
};

void BM_Echo(benchmark::State& state) {
    Echo echo;
    if (!echo.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        long long start = now_ns();
        if (!echo.round_trip()) {
            state.SkipWithError("the echo never came");
            return;
        }
        state.SetIterationTime(seconds_since(start));
    }
}

std::string key(Replies replies, char k) {
    return replies == Replies::kitty ? bgz::pty::kitty_press(k) + bgz::pty::kitty_release(k) : std::string(1, k);
}

void BM_Game(benchmark::State& state, Replies replies, const char* window) {
    bgz::pty::Options o = bgz::pty::utf8(replies);
    if (window) o.args.insert(o.args.end(), {"--chord-window", window});
    Game g(o);
    std::string why;
    if (!g.started() || bgz::pty::try_log_in(g, &why).empty()) {
        state.SkipWithError(("no main menu: " + why).c_str());
        return;
    }
    const std::string sync_off = "\x1b[?2026l";
    size_t mark = g.output().size();
    g.send(replies == Replies::kitty ? bgz::pty::kitty_press('e', 4) + bgz::pty::kitty_release('e', 4) : "\x05");
    if (!g.read_until("控制台(第1页)", mark) || !g.read_until(sync_off, g.output().find("控制台(第1页)", mark))) {
        state.SkipWithError("no console page");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        mark = g.output().size();
        long long start = now_ns();
        g.send(key(replies, turn++ % 2 ? 'a' : 'd'));
        if (!g.read_until(sync_off, mark)) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(seconds_since(start));
    }
}

struct Terminal {
    const char* name;
    Replies replies;
    const char* window;  // nullptr: the default
    int keys;
};
const Terminal terminals[] = {
    {"kitty", Replies::kitty, nullptr, 300},
    {"window0", Replies::da_only, "0", 300},
    {"default_window", Replies::da_only, nullptr, 60},
};

void summary(const bgz::bench::Results& r) {
    using bgz::bench::ratio;
    double echo = r.seconds("echo");
    std::printf("Key to frame in a pseudo-terminal against an echo program (means)\n");
    std::printf("%-15s %10s %10s %12s %10s\n", "terminal", "game ms", "echo ms", "game - echo", "game/echo");
    for (const Terminal& t : terminals) {
        std::string n = std::string("key_to_frame/") + t.name;
        if (!r.has(n)) continue;
        double game = r.seconds(n);
        std::printf("%-15s %10.3f %10.3f %9.3f ms %9.1fx\n", t.name, game * 1e3, echo * 1e3, (game - echo) * 1e3,
                    ratio(game, echo));
    }
    std::printf("(the default chord window is %d ms)\n", bgz::Settings{}.chord_window_ms);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("echo", BM_Echo)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
    for (const Terminal& t : terminals)
        benchmark::RegisterBenchmark((std::string("key_to_frame/") + t.name).c_str(), BM_Game, t.replies, t.window)
            ->UseManualTime()
            ->Iterations(t.keys)
            ->Unit(benchmark::kMicrosecond);
    return bgz::bench::run_with_summary(argc, argv, summary);
}
