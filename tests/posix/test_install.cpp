// Where the notices come from: `cmake --install` into a fresh prefix, then
// the installed binary started from an empty folder finds its notices in
// the share folder; a lone copy of the binary says that it found none; the
// folder the game runs in wins over the game's own copy.
#include <gtest/gtest.h>

#include "tests/posix/pty_harness.h"
#include "text/encoding.h"

namespace bgz::pty {
namespace {

const std::string notice_title = "游戏动态（第1页）";  // notice1.bgz's title

class Installed : public ::testing::Test {
protected:
    Installed() {
        std::random_device rd;
        prefix_ = std::filesystem::temp_directory_path() / ("bgz-prefix-" + std::to_string(rd()));
    }
    ~Installed() override {
        std::error_code ec;
        std::filesystem::remove_all(prefix_, ec);
    }

    // Opens the notices from the main menu; the output from there on.
    static std::string notices_of(Game& g, const std::string& expected) {
        EXPECT_TRUE(g.started());
        EXPECT_FALSE(try_log_in(g).empty()) << g.output();
        size_t mark = g.output().size();
        g.send("\x1a");  // Ctrl+Z
        EXPECT_TRUE(g.read_until(expected, mark)) << g.since(mark);
        EXPECT_TRUE(g.read_until("按任意键返回首页", mark)) << g.since(mark);
        // The game ran in a folder of its own, with no strings/ in it.
        EXPECT_FALSE(std::filesystem::exists(g.dir() / "strings"));
        std::string shown = g.since(mark);
        g.send("\x03");
        std::optional<int> st = g.wait_exit();
        EXPECT_TRUE(st && WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
        return shown;
    }

    std::filesystem::path prefix_;
};

TEST_F(Installed, FromAnEmptyFolderTheGameShowsTheNoticesOfItsShareFolder) {
    Ran install =
        run_program({BGZ_CMAKE, "--install", BGZ_BUILD_DIR, "--prefix", prefix_.string()}, {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const std::filesystem::path binary = prefix_ / "bin" / "bgz";
    ASSERT_TRUE(std::filesystem::is_regular_file(binary));
    for (const char* name : {"notice1.bgz", "notice2.bgz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix_ / "share" / "bgz" / "strings" / name)) << name;

    Options o;
    o.binary = binary.string();
    o.args = {"--encoding", "utf-8"};
    Game g(o);
    std::string shown = notices_of(g, notice_title);
    EXPECT_EQ(shown.find("找不到公告文件"), std::string::npos);
}

TEST_F(Installed, ALoneBinarySaysWhereItLookedForTheNotices) {
    std::filesystem::create_directories(prefix_);
    const std::filesystem::path binary = prefix_ / "bgz";
    std::filesystem::copy_file(BGZ_BINARY, binary);

    Options o;
    o.binary = binary.string();
    o.args = {"--encoding", "utf-8"};
    Game g(o);
    std::string shown = notices_of(g, "找不到公告文件(notice1.bgz和notice2.bgz),已查找的文件夹:");
    EXPECT_NE(shown.find((prefix_ / "strings").string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("./strings"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(notice_title), std::string::npos);
}

TEST_F(Installed, TheWorkingFoldersOwnNoticesComeBeforeTheGamesCopy) {
    // The built game has its own strings/ beside it.
    ASSERT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::path(BGZ_BINARY).parent_path() / "strings" / "notice1.bgz"));
    Options o;
    o.args = {"--encoding", "utf-8"};
    Game g(o);
    ASSERT_TRUE(g.started());
    ASSERT_FALSE(try_log_in(g).empty()) << g.output();
    // The player drops notices of their own into the folder they play in;
    // the viewer reads them afresh when it opens. The title is 17 GBK bytes.
    std::filesystem::create_directories(g.dir() / "strings");
    const std::pair<const char*, const char*> pages[] = {{"工作文件夹的公告\n", "第一页来自这里\n"},
                                                         {"翻过来的另一张纸\n", "乙面正文\n"}};
    for (int n = 0; n < 2; ++n) {
        std::ofstream(g.dir() / "strings" / ("notice" + std::to_string(n + 1) + ".bgz"), std::ios::binary)
            << utf8_to_gbk(std::string(pages[n].first) + pages[n].second);
    }
    size_t mark = g.output().size();
    g.send("\x1a");  // Ctrl+Z
    ASSERT_TRUE(g.read_until("第一页来自这里", mark)) << g.since(mark);
    EXPECT_TRUE(g.read_until("按任意键返回首页", mark)) << g.since(mark);
    EXPECT_NE(g.since(mark).find("工作文件夹的公告"), std::string::npos) << g.since(mark);
    EXPECT_EQ(g.since(mark).find(notice_title), std::string::npos) << g.since(mark);
    mark = g.output().size();
    g.send("d");  // the other page, from the same folder
    EXPECT_TRUE(g.read_until("乙面正文", mark)) << g.since(mark);
    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    EXPECT_TRUE(st && WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
}

}  // namespace
}  // namespace bgz::pty
