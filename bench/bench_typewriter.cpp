// The typewriter's pace: print() of a long story on the real terminal
// console in a pseudo-terminal, against 30 ms for every GBK byte of it.
// The story is level 7's intro (no '*' pauses in it); the child process owns
// the terminal, times print() itself and hands the time back through a pipe,
// while this process reads the terminal's output as a terminal would.
#include <poll.h>
#ifdef __APPLE__
#include <util.h>
#else
#include <pty.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_summary.h"
#include "drivers/system_console.h"
#include "game/core/toolkit.h"
#include "text/encoding.h"

namespace {

const char* const story =
    "你乘坐电梯来到了下一个矩阵 这个矩阵比其他的都大了很多,明显不对劲! 你拿起随身携带的装备 "
    "看来,今天肯定要打一场硬仗了...... 温馨提示:此关为boss关,会融合前面所有关卡的特性,请做好准备";
constexpr double ms_per_byte = 30;

// In the child: the terminal console, the story, the time in nanoseconds
// written to fd. Never returns.
[[noreturn]] void type_story(int fd) {
    bgz::ConsoleOptions options;
    options.encoding = bgz::OutputEncoding::utf8;
    std::unique_ptr<bgz::Driver> driver = bgz::make_system_driver(options);
    if (!driver) _exit(2);
    auto engine = std::make_unique<bgz::Engine>(*driver, bgz::engine_options(options));
    bgz::Console con(*engine, *engine, *engine);
    con.show_cursor(false);
    bgz::cls(con);
    con.sleep_ms(0);  // the cleared screen shown
    auto start = std::chrono::steady_clock::now();
    bgz::print(story, con);
    long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    engine->end(0);
    engine.reset();
    driver.reset();  // the terminal given back
    ssize_t written = ::write(fd, &ns, sizeof ns);
    _exit(written == sizeof ns ? 0 : 3);
}

// Reads the terminal until the child reports its time; -1 on failure.
long long run_child() {
    int result[2];
    if (pipe(result) != 0) return -1;
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 40;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        close(result[0]);
        type_story(result[1]);
    }
    close(result[1]);
    long long ns = -1;
    std::string seen;
    bool answered = false;
    for (bool done = false; !done;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {result[0], POLLIN, 0}};
        if (poll(fds, 2, 30000) <= 0) break;  // a bound against hanging
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0 && !answered) {
                // The device attributes query at start-up: answer as xterm.
                seen.append(buf, static_cast<size_t>(n));
                if (seen.find("\x1b[c") != std::string::npos) {
                    answered = write(master, "\x1b[?62;22c", 9) == 9;
                }
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            done = true;
            if (read(result[0], &ns, sizeof ns) != sizeof ns) ns = -1;
        }
    }
    close(result[0]);
    // Drain what is left so the child's restore never blocks, then reap it.
    for (pollfd p = {master, POLLIN, 0}; poll(&p, 1, 2000) > 0;) {
        char buf[4096];
        if (read(master, buf, sizeof buf) <= 0) break;
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return ns;
}

void BM_TypewriterPace(benchmark::State& state) {
    const double bytes = static_cast<double>(bgz::utf8_to_gbk(story).size());
    for (auto _ : state) {
        long long ns = run_child();
        if (ns < 0) {
            state.SkipWithError("the story did not run on the terminal");
            return;
        }
        double seconds = static_cast<double>(ns) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["gbk_bytes"] = bytes;
        state.counters["ms/byte"] = seconds * 1000 / bytes;
        state.counters["pace"] = seconds * 1000 / (bytes * ms_per_byte);
    }
}
BENCHMARK(BM_TypewriterPace)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void summary(const bgz::bench::Results& r) {
    const std::string name = "BM_TypewriterPace";
    if (!r.has(name)) return;
    double bytes = r.counter(name, "gbk_bytes");
    std::printf(
        "Typewriter on the terminal: %.0f GBK bytes in %.3f s against %.3f s at 30 ms a byte: "
        "%.4fx (%.3f ms a byte)\n",
        bytes, r.seconds(name), bytes * ms_per_byte / 1000, r.counter(name, "pace"), r.counter(name, "ms/byte"));
}

}  // namespace

int main(int argc, char** argv) { return bgz::bench::run_with_summary(argc, argv, summary); }
