// Recordings with the real game: --record opened as saves are (never
// through another user's link, into another user's file or onto a FIFO),
// a recording that could not be written told at the end, and recordings
// that others hand the player: a million answers that take no time, and
// typed lines carrying C1 controls.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <iostream>

#include "replay/recording.h"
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
        while (fill.write(block.data(), block.size()) && fill.flush()) {}
    }
    auto [status, after] = record_login((small / "run.bgzr").string(), utf8());
    EXPECT_EQ(status, 1);
    EXPECT_NE(after.find("could not be written whole: No space left on device"), std::string::npos) << after;
    umount(small.c_str());
    fs::remove(small);
}

// Records a run in the terminal: the login (with code typed as the save
// code), then Ctrl+C at the main menu, or wherever the code leads. The
// recording's bytes.
std::string recorded_login(const std::string& code = "") {
    Options o = utf8();
    o.args.insert(o.args.end(), {"--record", "run.bgzr"});
    Game g(o);
    if (!g.started()) return "";
    if (code.empty()) {
        log_in(g);
    } else {
        g.read_until(new_code_label);
        size_t mark = g.output().size();
        g.send(code + "\r");
        g.read_until("\x1b[?1049l", mark);  // no code: the game ends
    }
    g.send("\x03");
    exit_status(g);
    return g.read_file("run.bgzr");
}

// The varint at bytes[at], and where it ends; npos when there is none.
size_t skip_varint(const std::string& bytes, size_t at) {
    while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0x80)) ++at;
    return at < bytes.size() ? at + 1 : std::string::npos;
}

// bytes with its end mark and that mark's check taken off.
std::string without_end(const std::string& bytes) {
    for (size_t p = bytes.size() < 40 ? 0 : bytes.size() - 40; p < bytes.size(); ++p) {
        if (bytes[p] != Answer::end) continue;
        size_t q = skip_varint(bytes, p + 1);
        if (q == std::string::npos || bytes[q] != Answer::check) continue;
        size_t r = skip_varint(bytes, q + 1);
        if (r != std::string::npos && r + 4 == bytes.size()) return bytes.substr(0, p);
    }
    return "";
}

// bytes, then a check that vouches for all of them.
std::string checked(std::string bytes) {
    bytes += static_cast<char>(Answer::check);
    bytes += '\0';
    uint32_t crc = crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

// Where a C1 control (U+0080..U+009F) stands in UTF-8 bytes, as a
// terminal reads them; npos when none does.
size_t c1_at(const std::string& utf8) {
    for (size_t i = 0; i + 1 < utf8.size(); ++i)
        if (static_cast<unsigned char>(utf8[i]) == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return i;
    return std::string::npos;
}

// Runs the replay of bytes written to run.bgzr in the game's folder.
class ReplayOf {
public:
    explicit ReplayOf(const std::string& bytes) {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("bgz-replay-" + std::to_string(rd()));
        fs::create_directories(dir_);
        spit(dir_ / "run.bgzr", bytes);
        Options o = utf8();
        o.args.insert(o.args.end(), {"--replay", (dir_ / "run.bgzr").string()});
        // Under the address sanitizer, memory that was freed is held back
        // for a while (256 MB of it): that is the sanitizer's, not the game's.
        o.env.push_back("ASAN_OPTIONS=quarantine_size_mb=1");
        game = std::make_unique<Game>(o);
    }
    ~ReplayOf() {
        game.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::unique_ptr<Game> game;

private:
    fs::path dir_;
};

TEST(Recordings, AMillionAnswersThatTakeNoTimeLeaveTheControlsAnsweredAndTheMemorySmall) {
    const std::string login = recorded_login();
    const std::string cut = without_end(login);
    ASSERT_FALSE(cut.empty()) << "no end mark at the end of the recording";
    // The main menu's wait for a key, ended at once, a million times over;
    // before each wait it reads the clock, which stands still.
    const char loop[] = {Answer::key, 0, Answer::clock, 0};
    std::string keys;
    for (int i = 0; i < 1000000; ++i) keys.append(loop, sizeof loop);
    const std::string crafted = checked(checked(cut + keys) + std::string{static_cast<char>(Answer::end), '\0'});
    ASSERT_EQ(read_recording(crafted).status, ReadRecording::whole) << read_recording(crafted).error;

    // The reference: the login alone, replayed to its end.
    long reference_kib;
    {
        ReplayOf ref(login);
        ASSERT_TRUE(ref.game->read_until("录像播放完毕,按任意键退出", 0, 30000)) << ref.game->output();
        reference_kib = ref.game->peak_rss_kib();
        ref.game->send("x");
        EXPECT_EQ(exit_status(*ref.game), 0);
    }
    ReplayOf crafted_run(crafted);
    Game& g = *crafted_run.game;
    ASSERT_TRUE(g.read_until(main_menu_title, 0, 30000)) << g.output();
    size_t mark = g.output().size();
    g.read_until("\x1b[?2026l", mark);  // a frame or more of the loop
    long peak_kib = g.peak_rss_kib();
    mark = g.output().size();
    long long asked = now_ms();
    g.send("q");
    // The bounds are against a hang only; the time is printed.
    EXPECT_TRUE(g.read_until("\x1b[?1049l", mark, 20000));  // the terminal given back
    long long quit_ms = now_ms() - asked;
    EXPECT_EQ(exit_status(g, 20000), 0) << g.since(mark);
    std::cout << "a million zero-time keys (" << crafted.size() << " bytes): q answered in " << quit_ms
              << " ms; peak RSS " << peak_kib / 1024.0 << " MB, the login's replay " << reference_kib / 1024.0
              << " MB\n";
    // The file's size and a little more, not hundreds of bytes an entry.
    EXPECT_LT(peak_kib, reference_kib + static_cast<long>(4 * crafted.size() / 1024) + 8 * 1024);
}

TEST(Recordings, C1ControlsInARecordedLineNeverReachTheTerminal) {
    // CSI 2J, OSC 8 (a hyperlink) and ST, as C1 controls, typed as the code.
    const std::string evil =
        "\xC2\x9B"
        "2J\xC2\x9D"
        "8;;http://x.test/\xC2\x9C"
        "FAKE\xC2\x85\xC2\x9F";
    const std::string bytes = recorded_login(evil);
    ASSERT_NE(bytes.find(evil), std::string::npos) << bytes;  // the recording holds them as typed
    ReplayOf replay(bytes);
    Game& g = *replay.game;
    ASSERT_TRUE(g.read_until("录像播放完毕,按任意键退出", 0, 30000)) << g.output();
    g.send("x");
    EXPECT_EQ(exit_status(g), 0);
    EXPECT_EQ(c1_at(g.output()), std::string::npos) << g.output().substr(c1_at(g.output()));
    EXPECT_NE(g.output().find("2J8;;http://x.test/FAKE"), std::string::npos) << g.output();
}

}  // namespace
}  // namespace bgz::pty
