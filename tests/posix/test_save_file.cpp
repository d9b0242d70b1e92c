// The save file on POSIX: permissions and owner kept, the player's own
// symbolic links written through and anyone else's refused, and the faults
// only a POSIX system lets a test make (a read-only file or folder, a
// removed folder, a folder that cannot be synced). A full disk is played
// with the real game, in tests/posix/test_terminal.cpp.
#include "drivers/file_replace.h"
#include "drivers/posix/file_replace_posix.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/posix/other_user.h"
#include "tests/support.h"

namespace bgz {
namespace {

namespace fs = std::filesystem;
using test::as_other_user;
using test::in_child;
using test::nobody;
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
    for (mode_t mode : {0600, 0640, 0664}) {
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

TEST(SaveFilePosix, TheLinksOfThePlayerAreWrittenThroughToTheirTarget) {
    TempDir dir;
    fs::create_directories("saves");
    write_file("saves/mine.txt", "Aa000");
    fs::create_symlink("saves/mine.txt", "userdata.txt");  // relative to the link's folder
    fs::create_symlink("userdata.txt", "again.txt");  // a chain of two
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
    return in_child([&] {
        setup();
        return replace_file("userdata.txt", code) == SaveResult::saved;
    });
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

TEST(SaveFilePosix, AnotherUsersLinkInASharedFolderIsNeverFollowed) {
    // A folder all may write in, sticky as /tmp; the game's player is root
    // (so that a link can be anyone else's). Another user leaves links
    // there under the save's name: to a file only root may read, and to a
    // name not there yet in a folder only root may write.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a player beside another user";
    TempDir dir;
    fs::create_directories("private");
    write_file("private/authorized_keys", "ssh-ed25519 AAAA root\n");
    chmod("private/authorized_keys", 0600);
    fs::create_directories("shared");
    chmod("shared", 01777);
    const std::string keys = (dir.path() / "private/authorized_keys").string();
    const std::string planted = (dir.path() / "private/planted").string();
    ASSERT_TRUE(as_other_user([&] {
        return symlink(keys.c_str(), "shared/userdata.txt") == 0 && symlink(planted.c_str(), "shared/data.txt") == 0;
    }));
    fs::current_path("shared");
    for (const char* name : {"userdata.txt", "data.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(replace_file(name, "Bb100"), SaveResult::failed);
        EXPECT_TRUE(fs::is_symlink(name));
    }
    EXPECT_EQ(entries("."), 2u);  // no temporary file left
    fs::current_path(dir.path());
    EXPECT_EQ(read_file("private/authorized_keys"), "ssh-ed25519 AAAA root\n");
    EXPECT_EQ(mode_of("private/authorized_keys"), 0600u);
    EXPECT_FALSE(fs::exists("private/planted"));
}

TEST(SaveFilePosix, AnotherUsersLinkToAFolderOnTheWayIsNeverFollowed) {
    // The player's own link leads into a shared folder, where another user
    // made a folder's name a link to a folder of the player's.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be a player beside another user";
    TempDir dir;
    fs::create_directories("private");
    fs::create_directories("shared");
    chmod("shared", 01777);
    const std::string mine = (dir.path() / "private").string();
    ASSERT_TRUE(as_other_user([&] { return symlink(mine.c_str(), "shared/pdir") == 0; }));
    fs::create_symlink(dir.path() / "shared/pdir/userdata.txt", "userdata.txt");
    fs::create_symlink("shared/pdir", "through");  // the player's link, then the other's
    for (const char* name : {"userdata.txt", "through/userdata.txt", "shared/pdir/userdata.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(replace_file(name, "Bb100"), SaveResult::failed);
        std::string why;
        EXPECT_EQ(open_own_file(name, why), nullptr);
        EXPECT_EQ(why, "a folder on its way is a link of another user's");
    }
    EXPECT_EQ(entries("private"), 0u);
    // The player's own links to folders, a chain of them, relative and
    // absolute, are followed to the file.
    fs::create_symlink(mine, "mine");
    fs::create_symlink("mine/../private", "again");
    EXPECT_EQ(replace_file("again/userdata.txt", "Cc000"), SaveResult::saved);
    EXPECT_EQ(read_file("private/userdata.txt"), "Cc000");
}

TEST(SaveFilePosix, AFileThePlayerMayNotWriteIsAFailure) {
    // A save file of the player's that the player made read-only.
    TempDir dir;
    fs::create_directories("game");
    if (geteuid() == 0) {
        ASSERT_EQ(chown("game", nobody, nobody), 0);
    }
    EXPECT_TRUE(as_other_user([] {
        if (chdir("game") != 0) return false;
        write_file("userdata.txt", "Aa000");
        chmod("userdata.txt", 0444);
        bool failed = replace_file("userdata.txt", "Bb100") == SaveResult::failed;
        return failed && read_file("userdata.txt") == "Aa000" && mode_of("userdata.txt") == 0444 && entries(".") == 1;
    }));
    // Root may open it for writing, as root's shell may: the save goes on,
    // and the file stays read-only.
    if (geteuid() != 0) return;
    fs::current_path("game");
    EXPECT_EQ(replace_file("userdata.txt", "Cc000"), SaveResult::saved);
    EXPECT_EQ(read_file("userdata.txt"), "Cc000");
    EXPECT_EQ(mode_of("userdata.txt"), 0444u);
    fs::current_path(dir.path());
}

TEST(SaveFilePosix, AFolderThatCannotBeSyncedAfterTheSwapStillHoldsTheNewFile) {
    TempDir dir;
    struct Case {
        int error;
        SaveResult result;
    } cases[] = {
        {EIO, SaveResult::unsynced},  // the disk failed: the new file may not outlive a crash
        {EINVAL, SaveResult::saved},  // a file system that cannot sync a folder at all
        {0, SaveResult::saved},
    };
    static int error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        write_file("userdata.txt", "Aa000");
        error = c.error;
        SaveResult r = posix::replace_file("userdata.txt", "Bb100", [](int) {
            errno = error;
            return error ? -1 : 0;
        });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(read_file("userdata.txt"), "Bb100");
        EXPECT_EQ(entries("."), 1u);
    }
}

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

}  // namespace
}  // namespace bgz
