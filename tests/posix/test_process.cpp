// The download of the update file and the browser opener, against a real
// HTTP server on 127.0.0.1 and a stand-in for the browser.
#include "platform/process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support.h"

namespace bgz {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// A one-connection HTTP server on an ephemeral port of 127.0.0.1. With an
// empty answer it accepts and then says nothing until it is destroyed.
class Server {
public:
    explicit Server(std::string answer, bool silent = false) : answer_(std::move(answer)), silent_(silent) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Server() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string request() const { return request_; }

private:
    void serve() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[1024];
        std::string req;
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        request_ = req;
        if (silent_) {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            std::string r = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(answer_.size()) +
                            "\r\nConnection: close\r\n\r\n" + answer_;
            send(c, r.data(), r.size(), 0);
        }
        close(c);
    }

    std::string answer_;
    bool silent_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::string request_;
    std::thread thread_;
};

TEST(Fetch, WritesTheServersAnswerIntoTheFile) {
    TempDir dir;
    Server server("3\nnew version\n");
    EXPECT_TRUE(run_fetch(server.url("/bgz/data.txt"), "data.txt", 10));
    EXPECT_EQ(read_file("data.txt"), "3\nnew version\n");
    EXPECT_EQ(server.request().rfind("GET /bgz/data.txt ", 0), 0u) << server.request();
}

TEST(Fetch, DeadPortLeavesAnEmptyFile) {
    TempDir dir;
    int port;
    {
        Server unused("x");  // a port that was free a moment ago
        port = unused.port();
        // Connect once so the server thread ends.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        close(s);
    }
    test::write_file("data.txt", "old content");
    EXPECT_FALSE(run_fetch("http://127.0.0.1:" + std::to_string(port) + "/bgz/data.txt", "data.txt", 10));
    EXPECT_EQ(read_file("data.txt"), "");
}

TEST(Fetch, TimeLimitEndsADownloadThatNeverComes) {
    TempDir dir;
    Server server("", true);
    EXPECT_FALSE(run_fetch(server.url("/bgz/data.txt"), "data.txt", 1));
    EXPECT_EQ(read_file("data.txt"), "");
}

TEST(OpenUrl, StartsTheOpenerWithTheAddressAndDoesNotWait) {
    // A stand-in opener found on PATH: touch, which makes a file named by
    // its argument in the working directory.
    TempDir work;
    fs::path bin = work.path() / "bin";
    fs::create_directories(bin);
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    fs::path touch = fs::exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
    fs::create_symlink(touch, bin / opener);
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    run_open_url("opened-by-the-game");
    setenv("PATH", old_path.c_str(), 1);
    bool seen = false;
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = fs::exists(work.path() / "opened-by-the-game");
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace bgz
