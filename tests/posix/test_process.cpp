// The download of the update file and the browser opener, against a real
// HTTP server on 127.0.0.1 and a stand-in for the browser.
#include "drivers/posix/program_search.h"
#include "drivers/process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support.h"

namespace bgz {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// An HTTP server on an ephemeral port of 127.0.0.1, one connection at a
// time; a handler answers each request on its socket.
class Server {
public:
    using Handler = std::function<void(const std::string& request, int socket)>;

    explicit Server(Handler handler) : handler_(std::move(handler)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Answers with body and its length; with silent, accepts and then says
    // nothing until it is destroyed.
    explicit Server(std::string body, bool silent = false)
        : Server([this, body, silent](const std::string&, int c) {
              if (silent) {
                  while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
              } else {
                  send_all(c, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
              }
          }) {}
    ~Server() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string request() const { return request_; }
    bool stopping() const { return stop_; }

    // False once the client has gone.
    static bool send_all(int c, const std::string& bytes) {
        return send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    void serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[1024];
            std::string req;
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            if (request_.empty()) request_ = req;
            handler_(req, c);
            close(c);
        }
    }

    Handler handler_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::string request_;
    std::thread thread_;
};

TEST(Fetch, BringsTheServersAnswer) {
    Server server("3\nnew version\n");
    EXPECT_EQ(run_fetch(server.url("/bgz/data.txt"), 10), std::optional<std::string>("3\nnew version\n"));
    EXPECT_EQ(server.request().rfind("GET /bgz/data.txt ", 0), 0u) << server.request();
}

TEST(Fetch, DeadPortBringsNothing) {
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
    EXPECT_FALSE(run_fetch("http://127.0.0.1:" + std::to_string(port) + "/bgz/data.txt", 10));
}

TEST(Fetch, TimeLimitEndsADownloadThatNeverComes) {
    Server server("", true);
    EXPECT_FALSE(run_fetch(server.url("/bgz/data.txt"), 1));
}

TEST(Fetch, AnEndlessAnswerIsReadOnlyToTheCap) {
    std::atomic<long long> sent{0};
    Server server([&](const std::string&, int c) {
        // No length, no end: only the client's leaving stops it.
        if (!Server::send_all(c, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n3\n")) return;
        const std::string chunk(64 * 1024, 'x');
        while (Server::send_all(c, chunk)) sent += static_cast<long long>(chunk.size());
    });
    EXPECT_EQ(run_fetch(server.url("/bgz/data.txt"), 60), "3\n" + std::string(fetch_max_bytes - 2, 'x'));
    // What the socket buffers hold at most, not the gigabytes of a minute.
    EXPECT_LT(sent.load(), 64LL << 20);
}

TEST(Fetch, ALongAnswerBringsItsFirstBytesWithOrWithoutItsLength) {
    struct Case {
        size_t size;
        bool with_length;
    } cases[] = {
        {fetch_max_bytes - 1, true},  {fetch_max_bytes, true}, {fetch_max_bytes, false}, {fetch_max_bytes + 1, true},
        {fetch_max_bytes + 1, false}, {1 << 20, true},         {1 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.with_length ? " with its length" : " without a length"));
        const std::string body = "3\r\n" + std::string(c.size - 3, 'x');
        Server server([&](const std::string&, int s) {
            std::string head = "HTTP/1.0 200 OK\r\n";
            if (c.with_length) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
            Server::send_all(s, head + "Connection: close\r\n\r\n" + body);
        });
        EXPECT_EQ(run_fetch(server.url("/bgz/data.txt"), 30), body.substr(0, fetch_max_bytes));
    }
}

TEST(Fetch, TheWatchEndsTheDownloadAtOnce) {
    // The server holds the connection until the test lets it go; once the
    // request is in, a byte arrives on the watched descriptor and the
    // watch says stop.
    int typed[2];
    ASSERT_EQ(pipe(typed), 0);
    std::atomic<bool> holding{true};
    Server server([&](const std::string&, int) {
        EXPECT_EQ(::write(typed[1], "\x03", 1), 1);
        while (holding) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    int asked = 0;
    FetchWatch watch{typed[0], [&] {
                         char ch;
                         ++asked;
                         return ::read(typed[0], &ch, 1) == 1 && ch == '\x03';
                     }};
    EXPECT_FALSE(run_fetch(server.url("/bgz/data.txt"), 600, watch));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(holding);  // ended while the server still held the answer back
    holding = false;
    close(typed[0]);
    close(typed[1]);
}

TEST(Fetch, ARedirectIsFollowedAndAnErrorPageIsNoAnswer) {
    Server server([](const std::string& request, int c) {
        if (request.rfind("GET /bgz/data.txt ", 0) == 0)
            Server::send_all(c, "HTTP/1.0 302 Found\r\nLocation: /bgz/moved.txt\r\nContent-Length: 0\r\n\r\n");
        else if (request.rfind("GET /bgz/moved.txt ", 0) == 0)
            Server::send_all(c, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n3\n");
        else
            Server::send_all(c, "HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\n3\n");
    });
    EXPECT_EQ(run_fetch(server.url("/bgz/data.txt"), 30), std::optional<std::string>("3\n"));
    EXPECT_FALSE(run_fetch(server.url("/bgz/gone.txt"), 30));
}

// What a stand-in opener wrote into opened.txt, once it has (the opener
// runs on its own; the bound is against a hang).
std::string written_by_opener() {
    std::string opened;
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        opened = fs::exists("opened.txt") ? read_file("opened.txt") : "";
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return opened;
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
    {
        // Appends its argument to a file in the working directory.
        std::ofstream script(bin / opener);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> opened.txt\n";
    }
    fs::permissions(bin / opener, fs::perms::owner_all);
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    run_open_url("https://bgz.example.org/bgz/down.html;id");  // refused: runs nothing
    run_open_url("https://bgz.example.org/bgz/down.html");
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(written_by_opener(), "https://bgz.example.org/bgz/down.html\n");
}

TEST(OpenUrl, NoEmptyOrRelativeElementOfPathMakesTheWorkingFolderAPlaceToLook) {
    TempDir work;
    fs::create_directories("bin");
    fs::create_directories("tools/bin");
    for (const char* p : {"curl", "bin/curl", "tools/bin/curl", "tools/bin/folder"}) {
        std::ofstream(p) << "#!/bin/sh\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    fs::create_directories("tools/bin/dir");
    fs::create_symlink("curl", "tools/bin/linked");
    const std::string tools = (work.path() / "tools/bin").string();
    struct Case {
        const char* path;  // nullptr: no PATH
        const char* name;
        std::string found;
    } cases[] = {
        {"", "curl", ""},
        {":", "curl", ""},
        {"::.:bin", "curl", ""},
        {nullptr, "no-such-program-here", ""},
        {":/nonexistent:", "curl", ""},
        {"", "./curl", "./curl"},  // a path is a path: the player's own words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(none)");
        EXPECT_EQ(posix::program_in_path(c.name, c.path), c.found);
    }
    EXPECT_EQ(posix::program_in_path("curl", (":bin::" + tools).c_str()), tools + "/curl");
    EXPECT_EQ(posix::program_in_path("curl", (tools + "/").c_str()), tools + "/curl");
    EXPECT_EQ(posix::program_in_path("dir", tools.c_str()), "");  // a folder
    EXPECT_EQ(posix::program_in_path("linked", tools.c_str()), tools + "/linked");
    // The real opener is started from an absolute folder after an empty one,
    // not a stand-in in the working folder.
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    for (const std::string& folder : {std::string("."), tools}) {
        std::ofstream script(folder + "/" + opener);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << (folder == "." ? "wrong.txt" : "opened.txt") << "\n";
        script.close();
        fs::permissions(folder + "/" + opener, fs::perms::owner_all);
    }
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (":" + tools).c_str(), 1);
    run_open_url("https://bgz.example.org/bgz/down.html");
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(written_by_opener(), "https://bgz.example.org/bgz/down.html\n");
    EXPECT_FALSE(fs::exists("wrong.txt"));
}

}  // namespace
}  // namespace bgz
