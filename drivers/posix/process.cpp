// Child processes, spawned with an argument vector (posix_spawn of the
// program found in PATH), never through a shell.
#include "drivers/process.h"

#include "drivers/posix/fetch_child.h"
#include "drivers/posix/program_search.h"
#include "io/url.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bgz {

namespace {

// The curl of the download running now, for a signal that ends the game.
volatile sig_atomic_t g_fetch_pid = 0;

long long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Spawn attributes: the child starts with the default signal actions and
// no blocked signals, whatever the game has installed.
struct SpawnAttr {
    posix_spawnattr_t attr;
    explicit SpawnAttr(bool own_session) {
        posix_spawnattr_init(&attr);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (own_session) {
            // Away from the game's terminal: closing it does not end the
            // browser, and the browser cannot read the game's keys.
#ifdef POSIX_SPAWN_SETSID
            flags |= POSIX_SPAWN_SETSID;
#else
            flags |= POSIX_SPAWN_SETPGROUP;
            posix_spawnattr_setpgroup(&attr, 0);
#endif
        }
        posix_spawnattr_setflags(&attr, flags);
    }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
};

struct FileActions {
    posix_spawn_file_actions_t fa;
    FileActions() { posix_spawn_file_actions_init(&fa); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa); }
};

pid_t spawn(const std::vector<std::string>& args, FileActions& fa, SpawnAttr& sa) {
    std::string program = posix::program_in_path(args[0], std::getenv("PATH"));
    if (program.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &fa.fa, &sa.attr, argv.data(), environ) != 0) return -1;
    return pid;
}

int wait_child(pid_t pid, int options, int& status) {
    for (;;) {
        pid_t r = waitpid(pid, &status, options);
        if (r < 0 && errno == EINTR) continue;
        return static_cast<int>(r);
    }
}

}  // namespace

std::string posix::program_in_path(const std::string& name, const char* path) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return name;
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= folders.size();) {
        size_t colon = folders.find(':', at);
        if (colon == std::string::npos) colon = folders.size();
        std::string folder = folders.substr(at, colon - at);
        at = colon + 1;
        if (folder.empty() || folder[0] != '/') continue;
        std::string program = folder + (folder.back() == '/' ? "" : "/") + name;
        struct stat st;
        if (stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(program.c_str(), X_OK) == 0)
            return program;
    }
    return "";
}

void posix::stop_running_fetch() {
    pid_t pid = static_cast<pid_t>(g_fetch_pid);
    if (pid > 0) kill(pid, SIGKILL);
}

std::optional<std::string> run_fetch(const std::string& url, int timeout_s, const FetchWatch& watch) {
    // curl writes into a pipe that the game reads, so that the game counts
    // the bytes itself (curl cannot know the size of an answer that sends
    // none) and learns of curl's end when the pipe closes.
    int pipe_fds[2];
    if (!valid_site(url) || pipe(pipe_fds) != 0) return std::nullopt;
    fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipe_fds[1], F_SETFD, FD_CLOEXEC);
    FileActions fa;
    posix_spawn_file_actions_addopen(&fa.fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa.fa, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&fa.fa, 2, "/dev/null", O_WRONLY, 0);
    SpawnAttr sa(false);
    std::vector<std::string> args = fetch_arguments(url, timeout_s);
    args.insert(args.begin(), "curl");
    pid_t pid = spawn(args, fa, sa);
    g_fetch_pid = pid > 0 ? pid : 0;
    close(pipe_fds[1]);
    int from_curl = pipe_fds[0];
    std::string answer;
    bool ended = false, interrupted = false;
    if (pid >= 0) {
        long long deadline = now_ms() + static_cast<long long>(timeout_s < 1 ? 1 : timeout_s) * 1000;
        char buf[1024];
        while (!ended && answer.size() < fetch_max_bytes) {
            long long left = deadline - now_ms();
            if (left <= 0) break;
            struct pollfd p[2] = {{from_curl, POLLIN, 0}, {watch.fd, POLLIN, 0}};
            int r = poll(p, watch.fd >= 0 && watch.interrupted ? 2 : 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            if (p[1].revents && watch.interrupted()) {
                interrupted = true;
                break;
            }
            if (!p[0].revents) continue;
            ssize_t n = read(from_curl, buf, std::min(sizeof buf, fetch_max_bytes - answer.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ended = true;  // curl closed its output: it is ending
                break;
            }
            answer.append(buf, static_cast<size_t>(n));
        }
    }
    close(from_curl);
    bool full = answer.size() >= fetch_max_bytes;
    int status = 0;
    if (pid >= 0) {
        // Still running at the limit, at the cap or when interrupted:
        // stopped, so that a dead network or an endless answer cannot hang
        // the game, and nothing of it outlives the game.
        if (!ended) kill(pid, SIGKILL);
        wait_child(pid, 0, status);
        g_fetch_pid = 0;
    }
    if (interrupted) return std::nullopt;
    // With --fail curl writes only the body of an answer that succeeded:
    // its first bytes are good, however much more would have followed.
    if (full) return answer;
    if (!(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::nullopt;
    return answer;
}

void run_open_url(const std::string& url) {
    if (!valid_site(url)) return;
    FileActions fa;
    posix_spawn_file_actions_addopen(&fa.fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa.fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa.fa, 2, "/dev/null", O_WRONLY, 0);
    SpawnAttr sa(true);
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    pid_t pid = spawn({opener, url}, fa, sa);
    if (pid < 0) return;
    // Reaped by a thread of its own, which takes no signals (they belong to
    // the game's thread), so the game never waits for the browser.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        std::thread([pid] {
            int status;
            wait_child(pid, 0, status);
        }).detach();
    } catch (...) {}
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace bgz
