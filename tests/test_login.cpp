/*
 * Runs the login, read(), on a scripted console: it takes a save code and a yes or no for the
 * network, fills the global game state from them and, if allowed, downloads the update file whose
 * first line decides whether a new version is announced. Typed lines are queued with input()
 * before the call, and the tests then look at the globals, the screens and the files in the
 * working folder.
 */
#include "game/screens/screens.h"

#include "support.h"

namespace bgz::test {

class Login : public GameTest {
protected:
    // Gives the exit status when the login ends the program, which the scripted console turns into
    // a ScriptQuit, and -1 when read() returns normally.
    int login() {
        try {
            read(con);
        } catch (const ScriptQuit& q) {
            return q.status;
        }
        return -1;
    }
};

TEST_F(Login, ScreenShowsLogoVersionPromptsAndNewGameCode) {
    con.input("#0000\n0\n");
    login();
    const Screen& s = con.snapshots().at(0).screen;  // at the code prompt
    EXPECT_EQ(std::string(con.snapshots().at(0).reason), "read");
    EXPECT_EQ(s.text(0), "新·蹦蹦怪盒子");
    EXPECT_EQ(s.text(1), "当前版本:v1.1-pre2");
    EXPECT_EQ(s.colour(1, 0), col::plain_white);
    EXPECT_EQ(s.text(2), "离线登录");
    EXPECT_EQ(s.colour(2, 0), col::dark_grey);
    EXPECT_EQ(s.text(3), "请输入读档码(./file/userdata.txt)");
    EXPECT_EQ(s.colour(3, 0), col::light_green);
    EXPECT_EQ(s.text(4), "初始存档码:#0000");
    EXPECT_EQ(s.colour(4, 0), col::light_blue);
    EXPECT_TRUE(con.cursor_visible());
    EXPECT_EQ(con.screen().text(), "");  // cleared at the end
}

// In "Cd310" the C stands for 30 coins and the d for progress 4 in chapter 1. "Ch310" is refused
// at its second character, after the coins were set, so coin is 30 even though the login quits,
// and the network question is not reached.
TEST_F(Login, PathsThroughTheCodeAndTheNetworkQuestion) {
    struct Case {
        const char* input;
        int status;  // -1: returned
        int coins, p1, ly, bad_messages;
    } cases[] = {
        {"Cd310\n1\n", -1, 30, 4, 1, 0},  // good code, network allowed
        {"Cd310 1\n", -1, 30, 4, 1, 0},  // code and answer on one line
        {"\n\n  Cd310\n0\n", -1, 30, 4, 0, 0},  // empty lines skipped
        {"CdZ!0\n0\n", -1, 30, 4, 0, 2},  // bad achievement and shop characters
        {"Cd310\nyes\n", -1, 30, 4, 0, 0},  // not a number: no network
        {"Ch310\n1\n", 1, 30, 0, 0, 0},  // error 0x01
    };
    for (const Case& k : cases) {
        reset_state();
        ScriptConsole one;
        one.input(k.input);
        int status = -1;
        try {
            read(one);
        } catch (const ScriptQuit& q) {
            status = q.status;
        }
        EXPECT_EQ(status, k.status) << k.input;
        EXPECT_EQ(coin, k.coins) << k.input;
        if (status == -1) {
            EXPECT_EQ(cs[1], k.p1) << k.input;
            EXPECT_EQ(ly, k.ly) << k.input;
            EXPECT_EQ(one.fetched().size(), k.ly == 1 ? 1u : 0u) << k.input;
        } else {
            EXPECT_NE(one.transcript().find("读入存档码错误,代码:0x01"), std::string::npos);
            EXPECT_EQ(one.transcript().find("是否允许"), std::string::npos);
        }
        int bad = 0;
        for (size_t at = one.transcript().find("读入数据错误"); at != std::string::npos;
             at = one.transcript().find("读入数据错误", at + 1))
            ++bad;
        EXPECT_EQ(bad, k.bad_messages) << k.input;
    }
}

// The answer "no thanks" is dropped as a whole line. If "thanks" stayed behind, the second login
// would take it for its save code.
TEST_F(Login, NotANumberLeavesInputUsableForTheNextRead) {
    con.input("#0000\nno thanks\n#0000 1\n");
    login();
    EXPECT_EQ(ly, 0);
    con.input("");
    login();  // the next login reads the next line afresh
    EXPECT_EQ(ly, 1);
}

TEST_F(Login, LoadingLineIsShownWhileFetching) {
    con.input("#0000 1\n");
    login();
    const Snapshot& last = con.snapshots().back();  // cleared after loading
    EXPECT_EQ(last.screen.text(0), "资源加载中,请稍候...");
    EXPECT_EQ(last.screen.colour(0, 0), col::light_green);
    ASSERT_EQ(con.fetched().size(), 1u);
    EXPECT_EQ(con.fetched()[0], "https://bgz.example.org/bgz/data.txt");
}

// The line is compared as text, not as a number: "03" and "3 " announce nothing, while a carriage
// return before the line end is tolerated.
TEST_F(Login, UpdateFileFirstLine) {
    const std::pair<const char*, int> cases[] = {
        {"3", 1}, {"3\nmore\nlines\n", 1}, {"3\r\n", 1}, {"03\n", 0}, {"3 \n", 0}, {"", 0}, {"4\n", 0},
    };
    for (auto [body, expected] : cases) {
        // A login does not clear news, so without the reset a 1 from one case would carry over
        // into the next.
        reset_state();
        ScriptConsole one;
        // Copied into a capture of its own because C++17 does not let a lambda capture a
        // structured binding by name.
        one.on_fetch = [body = body](const std::string&) { return body; };
        one.input("#0000 1\n");
        read(one);
        EXPECT_EQ(news, expected) << body;
    }
}

TEST_F(Login, WithoutNetworkAnOldUpdateFileIsIgnoredAndNewsKept) {
    write_file("data.txt", "3\n");
    con.input("#0000 0\n");
    login();
    EXPECT_EQ(news, 0);
    EXPECT_TRUE(con.fetched().empty());
    news = 1;
    con.input("#0000 0\n");
    login();
    EXPECT_EQ(news, 1);  // never cleared by a login
}

TEST_F(Login, FailedDownloadAnnouncesNothingAndLeavesTheOldFile) {
    write_file("data.txt", "3\n");
    // A null body plays the failed download. The old file starts with the line that would announce
    // a version, so news staying 0 shows it is not used in place of the download.
    con.on_fetch = [](const std::string&) { return static_cast<const char*>(nullptr); };
    con.input("#0000 1\n");
    login();
    EXPECT_EQ(news, 0);
    EXPECT_EQ(read_file("data.txt"), "3\n");
}

TEST_F(Login, AGoodDownloadReplacesTheUpdateFile) {
    write_file("data.txt", "old\n");
    con.on_fetch = [](const std::string&) { return "4\nnotes\n"; };
    con.input("#0000 1\n");
    login();
    EXPECT_EQ(news, 0);
    EXPECT_EQ(read_file("data.txt"), "4\nnotes\n");
}

}  // namespace bgz::test
