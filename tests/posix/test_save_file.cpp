// The save file on POSIX: permissions and owner kept, symbolic links written
// through, and the faults only a POSIX system lets a test make (a read-only
// or removed folder, a full disk by a file-size limit).
#include "platform/file_replace.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support.h"

namespace bgz {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

mode_t mode_of(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? st.st_mode & 07777 : 0;
}

size_t entries(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

TEST(SaveFilePosix, PermissionsOfAnExistingFileAreKept) {
    TempDir dir;
    for (mode_t mode : {0600, 0640, 0444}) {
        write_file("userdata.txt", "Aa000");
        chmod("userdata.txt", mode);
        EXPECT_TRUE((replace_file("userdata.txt", "Bb100") == SaveResult::saved));
        EXPECT_EQ(read_file("userdata.txt"), "Bb100");
        EXPECT_EQ(mode_of("userdata.txt"), mode);
        unlink("userdata.txt");
    }
    // A new file gets what the player's umask allows, as any new file.
    mode_t old = umask(027);
    EXPECT_TRUE((replace_file("userdata.txt", "Cc000") == SaveResult::saved));
    umask(old);
    EXPECT_EQ(mode_of("userdata.txt"), 0640u);
}

TEST(SaveFilePosix, ALinkIsWrittenThroughToItsTarget) {
    TempDir dir;
    fs::create_directories("saves");
    write_file("saves/mine.txt", "Aa000");
    fs::create_symlink("saves/mine.txt", "userdata.txt");  // relative to the link's folder
    fs::create_symlink("userdata.txt", "again.txt");       // a chain of two
    EXPECT_TRUE((replace_file("again.txt", "Bb100") == SaveResult::saved));
    EXPECT_TRUE(fs::is_symlink("userdata.txt"));
    EXPECT_TRUE(fs::is_symlink("again.txt"));
    EXPECT_EQ(read_file("saves/mine.txt"), "Bb100");
    EXPECT_EQ(entries("saves"), 1u);  // the temporary file was made beside the target

    fs::create_symlink("saves/new.txt", "dangling.txt");  // a link to a file not yet there
    EXPECT_TRUE((replace_file("dangling.txt", "Cc000") == SaveResult::saved));
    EXPECT_EQ(read_file("saves/new.txt"), "Cc000");

    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    EXPECT_FALSE((replace_file("loop-a", "Dd000") == SaveResult::saved));
}

// Runs save in a child process with limits of its own; true when the child
// reported the save as landed.
template <class Setup>
bool saved_in_child(Setup setup, const char* code) {
    pid_t pid = fork();
    if (pid == 0) {
        setup();
        _exit((replace_file("userdata.txt", code) == SaveResult::saved) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#ifdef __linux__
// Root writes into read-only folders by CAP_DAC_OVERRIDE: without it (and
// its neighbours) the folder's mode holds for root too.
void drop_file_capabilities() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    syscall(SYS_capset, &header, data);
}
#else
void drop_file_capabilities() {}
#endif

TEST(SaveFilePosix, AReadOnlyFolderIsAFailure) {
    TempDir dir;
    write_file("userdata.txt", "Aa000");
    chmod(".", 0555);
    bool saved = saved_in_child(drop_file_capabilities, "Bb100");
    chmod(".", 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_file("userdata.txt"), "Aa000");
    EXPECT_EQ(entries("."), 1u);
}

TEST(SaveFilePosix, ARemovedFolderIsAFailure) {
    TempDir dir;
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(dir.path() / "gone");
    EXPECT_FALSE((replace_file("userdata.txt", "Aa000") == SaveResult::saved));
    fs::current_path(dir.path());
}

TEST(SaveFilePosix, AFullDiskIsAFailureAndKeepsTheOldSave) {
    // A file-size limit stands in for a full disk: writes past it fail with
    // EFBIG, as on a full file system with ENOSPC. In a child, so that the
    // limit stays there.
    TempDir dir;
    write_file("userdata.txt", "Aa000");
    auto full_disk = [] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {2, 2};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    EXPECT_FALSE(saved_in_child(full_disk, "Bb100"));
    EXPECT_EQ(read_file("userdata.txt"), "Aa000");
    EXPECT_EQ(entries("."), 1u);
}

}  // namespace
}  // namespace bgz
