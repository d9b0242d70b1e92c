// Recordings with the real game: --record opened as saves are (never
// through another user's link, into another user's file or onto a FIFO),
// a recording that could not be written told at the end, and recordings
// that others hand the player: a million answers that take no time, and
// typed lines carrying C1 controls.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sched.h>

#include <gtest/gtest.h>

#include <iostream>

#include "platform/replay/recording.h"
#include "tests/posix/game_steps.h"
#include "tests/posix/other_user.h"

namespace bgz::pty {
namespace {

namespace fs = std::filesystem;
using test::as_other_user;

int exit_status(Game& g, int timeout_ms = 10000) {
    std::optional<int> st = g.wait_exit(timeout_ms);
    if (!st) return -1;
    return WIFEXITED(*st) ? WEXITSTATUS(*st) : 128 + WTERMSIG(*st);
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// A folder all may write in, sticky as /tmp, in which another user left
// things under a recording's names.
class SharedFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a player beside another user";
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("bgz-shared-" + std::to_string(rd()));
        fs::create_directories(root_ / "private");
        fs::create_directories(root_ / "shared");
        chmod(shared().c_str(), 01777);
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    fs::path shared() const { return root_ / "shared"; }
    fs::path root_;
};

TEST_F(SharedFolder, RecordRefusesWhatAnotherUserLeftWithOneLineBeforeTheGameStarts) {
    const fs::path keys = root_ / "private/authorized_keys";
    spit(keys, "ssh-ed25519 AAAA root\n");
    chmod(keys.c_str(), 0600);
    const fs::path s = shared();
    ASSERT_TRUE(as_other_user([&] {
        if (symlink(keys.c_str(), (s / "link.bgzr").c_str()) != 0) return false;
        if (mkfifo((s / "fifo.bgzr").c_str(), 0666) != 0) return false;
        int fd = open((s / "theirs.bgzr").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return false;
        fchmod(fd, 0666);
        close(fd);
        return mkdir((s / "folder.bgzr").c_str(), 0777) == 0;
    }));
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {"link.bgzr", "a link of another user's"},
        {"theirs.bgzr", "a file of another user's"},
        {"fifo.bgzr", "not a file"},  // and no wait for a reader
        {"folder.bgzr", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = utf8();
        o.args.insert(o.args.end(), {"--record", (s / c.name).string()});
        Game g(o);
        ASSERT_TRUE(g.started());
        EXPECT_EQ(exit_status(g), 2);
        const std::string line = "bgz: cannot write the recording " + (s / c.name).string() + ": " + c.why;
        EXPECT_NE(g.output().find(line + "\r\n"), std::string::npos) << g.output();
        EXPECT_EQ(g.output().find("\x1b[?1049h"), std::string::npos);  // the game never started
    }
    EXPECT_EQ(slurp(keys), "ssh-ed25519 AAAA root\n");
    EXPECT_EQ(fs::file_size(s / "theirs.bgzr"), 0u);
    EXPECT_TRUE(fs::is_fifo(s / "fifo.bgzr"));
}

TEST(Recordings, ThePlayersOwnFileIsWrittenFromItsStartThroughThePlayersLink) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("bgz-own-" + std::to_string(rd()));
    fs::create_directories(dir);
    spit(dir / "old.bgzr", std::string(100000, 'x'));
    fs::create_symlink("old.bgzr", dir / "link.bgzr");
    Options o = utf8();
    o.args.insert(o.args.end(), {"--record", (dir / "link.bgzr").string()});
    {
        Game g(o);
        ASSERT_TRUE(g.started());
        log_in(g);
        g.send("\x03");
        EXPECT_EQ(exit_status(g), 130);
    }
    ReadRecording r = read_recording(slurp(dir / "old.bgzr"));
    EXPECT_EQ(r.status, ReadRecording::whole) << r.error;  // emptied first: nothing of the old bytes
    EXPECT_TRUE(fs::is_symlink(dir / "link.bgzr"));
    fs::remove_all(dir);
}

// Plays the login and Ctrl+C with the recording going to record (a path).
// The game's exit status and the output after the terminal was given back.
std::pair<int, std::string> record_login(const std::string& record, Options o) {
    o.args.insert(o.args.end(), {"--record", record});
    Game g(o);
    if (!g.started()) return {-1, ""};
    log_in(g);
    g.send("\x03");
    int status = exit_status(g);
    size_t back = g.output().rfind("\x1b[?1049l");
    return {status, back == std::string::npos ? g.output() : g.output().substr(back)};
}

TEST(Recordings, ARecordingThatCouldNotBeWrittenIsToldAndTheStatusIsNotZero) {
    // A device: refused at once, as for saves.
    {
        Options o = utf8();
        o.args.insert(o.args.end(), {"--record", "/dev/full"});
        Game g(o);
        ASSERT_TRUE(g.started());
        EXPECT_EQ(exit_status(g), 2);
        EXPECT_NE(g.output().find("bgz: cannot write the recording /dev/full: not a file"), std::string::npos)
            << g.output();
    }
    // A file size limit (`ulimit -f`) that the header fits in and the run
    // does not.
    {
        Options o = utf8();
        o.limits = {{RLIMIT_FSIZE, 64}};
        auto [status, after] = record_login("run.bgzr", o);
        EXPECT_EQ(status, 1);
        EXPECT_NE(after.find("bgz: the recording run.bgzr could not be written whole: File too large"),
                  std::string::npos)
            << after;
    }
}

TEST(Recordings, AFullDiskIsToldAtTheEnd) {
    // A small tmpfs of its own, in a mount namespace of this test's own.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small file system";
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here: " << strerror(errno);
    std::random_device rd;
    const fs::path small = fs::temp_directory_path() / ("bgz-full-" + std::to_string(rd()));
    fs::create_directories(small);
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k"), 0) << strerror(errno);
    {
        // Filled to its last page: even the header finds no room.
        std::ofstream fill(small / "fill", std::ios::binary);
        const std::string block(4096, 'f');
        while (fill.write(block.data(), block.size()) && fill.flush()) {
        }
    }
    auto [status, after] = record_login((small / "run.bgzr").string(), utf8());
    EXPECT_EQ(status, 1);
    EXPECT_NE(after.find("could not be written whole: No space left on device"), std::string::npos) << after;
    umount(small.c_str());
    fs::remove(small);
}

}  // namespace
}  // namespace bgz::pty
