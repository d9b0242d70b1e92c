// The save file: replaced whole or not at all, and a failure is reported,
// never passed off as a save. Faults every system shares; the POSIX-only
// ones (permissions, links, a full disk) are in tests/posix.
#include <filesystem>
#include <set>
#include <string>

#include "drivers/file_replace.h"
#include "game/state/player.h"
#include "support.h"
#include "testing/script_console.h"

namespace bgz::test {

namespace {
namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}
}  // namespace

class SaveFile : public ::testing::Test {
protected:
    TempDir dir;
    ScriptConsole con;
    bool save(const std::string& code) { return output(con, code) == SaveResult::saved; }
};

TEST_F(SaveFile, WritesExactlyTheCodeAndLeavesNothingBeside) {
    EXPECT_TRUE(save("Aa000"));
    EXPECT_EQ(read_file("userdata.txt"), "Aa000");
    EXPECT_TRUE(save("Bb100"));
    EXPECT_EQ(read_file("userdata.txt"), "Bb100");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"userdata.txt"});
}

TEST_F(SaveFile, ADirectoryNamedLikeTheFileIsAFailure) {
    fs::create_directory("userdata.txt");
    EXPECT_FALSE(save("Aa000"));
    EXPECT_TRUE(fs::is_directory("userdata.txt"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"userdata.txt"});
}

TEST_F(SaveFile, StaleTemporaryFilesBlockNothing) {
    // What an interrupted save of any version may have left: a directory,
    // a read-only file, a file holding something else.
    fs::create_directory("userdata.txt.tmp");
    write_file("userdata.txt.tmp-1-1-1", "old");
    fs::permissions("userdata.txt.tmp-1-1-1", fs::perms::owner_read);
    write_file("userdata.txt.tmp.old", "junk");
    const std::set<std::string> stale = {"userdata.txt.tmp", "userdata.txt.tmp-1-1-1", "userdata.txt.tmp.old"};
    for (const char* code : {"Aa000", "Bb100"}) {
        EXPECT_TRUE(save(code));
        EXPECT_EQ(read_file("userdata.txt"), code);
    }
    std::set<std::string> expected = stale;
    expected.insert("userdata.txt");
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_EQ(read_file("userdata.txt.tmp.old"), "junk");
    fs::permissions("userdata.txt.tmp-1-1-1", fs::perms::owner_all);
}

TEST_F(SaveFile, AFileInAFolderThatIsNotThereIsAFailure) {
    EXPECT_EQ(replace_file("no-such-folder/userdata.txt", "Aa000"), SaveResult::failed);
    EXPECT_FALSE(fs::exists("no-such-folder"));
}

}  // namespace bgz::test
