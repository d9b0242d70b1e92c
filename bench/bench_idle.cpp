// CPU time the game uses while it waits for a key: the real binary in a
// pseudo-terminal, logged in with a new game's code and left at the main
// menu for two seconds. A game that blocks in the kernel uses none; a
// polling loop shows up as CPU time and as wake-ups. Ctrl+C ends it.
//
// CPU time is the sum over the game's threads of the run time the kernel
// counts in nanoseconds (/proc/<pid>/task/<tid>/schedstat); wake-ups are
// their context switches (/proc/<pid>/task/<tid>/status).
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_summary.h"
#include "game/state/player.h"
#include "tests/posix/pty_harness.h"

namespace {

constexpr int idle_ms = 2000;

struct Usage {
    long long cpu_ns = 0;
    long long switches = 0;
    bool ok = false;
};

Usage usage(pid_t pid) {
    Usage u;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(tasks.c_str());
    if (!d) return u;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string task = tasks + "/" + e->d_name;
        std::ifstream sched(task + "/schedstat");
        long long run_ns = 0;
        if (sched >> run_ns) {
            u.cpu_ns += run_ns;
            u.ok = true;
        }
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream in(line);
            std::string key;
            long long n = 0;
            if (in >> key >> n && (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:"))
                u.switches += n;
        }
    }
    closedir(d);
    return u;
}

void BM_IdleAtMainMenu(benchmark::State& state) {
    // The meter is Linux's /proc: elsewhere (macOS, the BSDs) there is
    // nothing to read, and the run says so before it starts the game.
    if (!usage(getpid()).ok) {
        state.SkipWithError("no /proc/<pid>/task/<tid>/schedstat on this system");
        return;
    }
    for (auto _ : state) {
        bgz::pty::Options options;
        options.args = {"--encoding", "utf-8"};
        bgz::pty::Game game(options);
        if (!game.started()) {
            state.SkipWithError("the game did not start");
            return;
        }
        // The login: the new game's code, then no network.
        bool ok = game.read_until("初始存档码:");
        game.send(bgz::new_game_code() + "\r");
        ok = ok && game.read_until("是否允许游戏访问您的网络?(0否/1是)");
        size_t mark = game.output().size();
        game.send("0\r");
        ok = ok && game.read_until("请选择想要游玩的章节:", mark);
        if (!ok) {
            state.SkipWithError("the main menu did not come");
            return;
        }
        game.read_for(100);  // the rest of the menu's frame

        Usage before = usage(game.pid());
        long long start = bgz::pty::now_ms();
        game.read_for(idle_ms);
        Usage after = usage(game.pid());
        double seconds = static_cast<double>(bgz::pty::now_ms() - start) / 1000;
        if (!before.ok || !after.ok) {
            state.SkipWithError("no /proc/<pid>/task/<tid>/schedstat");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["cpu_ms/s"] = static_cast<double>(after.cpu_ns - before.cpu_ns) / 1e6 / seconds;
        state.counters["wakeups/s"] = static_cast<double>(after.switches - before.switches) / seconds;
        // The meter reads: start-up and login did use CPU.
        state.counters["login_cpu_ms"] = static_cast<double>(before.cpu_ns) / 1e6;

        game.send("\x03");
        std::optional<int> status = game.wait_exit(5000);
        state.counters["exit"] = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }
}
BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void summary(const bgz::bench::Results& r) {
    const std::string name = "BM_IdleAtMainMenu";
    if (!r.has(name)) return;
    std::printf(
        "Waiting for a key at the main menu for %.1f s: %.3f ms CPU per second (%.4f%% of a core), "
        "%.1f wake-ups per second (start-up and login took %.2f ms CPU); Ctrl+C ended it with "
        "status %.0f\n",
        r.seconds(name), r.counter(name, "cpu_ms/s"), r.counter(name, "cpu_ms/s") / 10, r.counter(name, "wakeups/s"),
        r.counter(name, "login_cpu_ms"), r.counter(name, "exit"));
}

}  // namespace

int main(int argc, char** argv) { return bgz::bench::run_with_summary(argc, argv, summary); }
