// The real game in a pseudo-terminal: start-up, the login, the main menu,
// the keyboard protocol, and the terminal given back on every way out.
#include <gtest/gtest.h>

#include "tests/posix/game_steps.h"

namespace bgz::pty {
namespace {

const std::string alt_screen_off = "\x1b[?1049l";
const std::string show_cursor = "\x1b[?25h";
const std::string kitty_push = "\x1b[>11u";
const std::string kitty_pop = "\x1b[<u";

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The terminal as the game found it: settings, normal screen, cursor shown.
void expect_restored(const Game& g) {
    EXPECT_TRUE(same_termios(g.termios_before(), g.termios_now()));
    EXPECT_TRUE(ends_with(g.output(), alt_screen_off)) << g.since(g.output().size() > 80 ? g.output().size() - 80 : 0);
    size_t last_show = g.output().rfind(show_cursor);
    size_t last_hide = g.output().rfind("\x1b[?25l");
    EXPECT_NE(last_show, std::string::npos);
    if (last_hide != std::string::npos) {
        EXPECT_GT(last_show, last_hide);
    }
}

TEST(Terminal, NewGameSavesWithKeyZeroAndCtrlCGivesTheTerminalBack) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    std::string code = log_in(g);
    size_t mark = g.output().size();
    g.send("0");
    EXPECT_TRUE(g.read_until("修改已生效:" + code, mark)) << g.since(mark);
    EXPECT_EQ(g.read_file("userdata.txt"), code);
    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st));
    EXPECT_EQ(WEXITSTATUS(*st), 130);
    expect_restored(g);
}

// Control strings typed into the code's line (the code follows them: their
// body would make a bad code) and at the main menu (a 0 in them would save,
// a 2 open chapter 2), then Ctrl+E: only the console settings open. Each
// piece is followed by a pause of pause_ms (0: none), which is input
// pacing, not a measurement: past the console's wait for the rest of an
// escape sequence (50 ms), a partial one is given up.
void expect_no_keys_in(const std::vector<std::string>& line, const std::vector<std::string>& menu, int pause_ms) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    ASSERT_TRUE(g.read_until(new_code_label)) << g.output();
    g.read_until("\x1b[K", g.output().find(new_code_label));
    std::string code = g.after(new_code_label, 5);
    auto send = [&](const std::string& piece) {
        g.send(piece);
        if (pause_ms > 0) g.read_for(pause_ms);
    };
    for (const std::string& piece : line) send(piece);
    g.send(code + "\r");
    ASSERT_TRUE(g.read_until(network_question)) << g.output();
    size_t mark = g.output().size();
    g.send("0\r");
    ASSERT_TRUE(g.read_until(main_menu_title, mark)) << g.since(mark);
    mark = g.output().size();
    for (const std::string& piece : menu) send(piece);
    g.send("\x05");
    EXPECT_TRUE(g.read_until("控制台(第1页)", mark)) << g.since(mark);
    EXPECT_EQ(g.since(mark).find("修改已生效"), std::string::npos);
    EXPECT_EQ(g.read_file("userdata.txt"), "<missing>");
    g.send("\x03");
    EXPECT_TRUE(g.wait_exit().has_value());
}

TEST(Terminal, ControlStringsAreNoKeysAtThePromptNorOnTheMenu) {
    // A colour reply; a title and a graphics reply.
    expect_no_keys_in({"\x1b]11;rgb:0000/0000/0000\x07"}, {"\x1b]0;title\x07", "\x1b_Gi=2;OK\x1b\\"}, 0);
}

TEST(Terminal, ControlStringsInPiecesWithPausesAreNoKeysHoweverLong) {
    // A title over two lines of the code's input; at the menu a title longer
    // than any read, in pieces, its ST cut in two.
    const std::string body = "0;" + std::string(3000, '0') + std::string(3000, '2');
    expect_no_keys_in({"\x1b]0;12\n", "34\x07"}, {"\x1b]", body.substr(0, 2500), body.substr(2500), "\x1b", "\\"}, 200);
}

TEST(Terminal, LongEscapeSequencesAreNoKeysAtThePromptNorOnTheMenu) {
    // Past the length the decoder waits for, the rest of a sequence is still
    // no key (a 9 and a u in the code's line, a 1 opening chapter 1, a 0
    // saving); nor is it when a pause cuts it, nor when CAN ends it.
    auto csi = [](char digit, size_t n, const std::string& end) { return "\x1b[" + std::string(n, digit) + end; };
    expect_no_keys_in({csi('9', 70, "u")}, {csi('1', 70, "u"), csi('0', 62, "u"), csi('0', 70, "\x18")}, 0);
    expect_no_keys_in({"\x1b[99", "99u"}, {"\x1b[", "1u", csi('0', 70, ""), "0~"}, 200);
}

TEST(Terminal, AChordThatOpensAControlStringStopsSwallowingKeysAfterAMoment) {
    // Alt+] in a terminal without the keyboard protocol sends ESC ]: what
    // follows it at once is dropped as the string's body, but a key pressed
    // a second later is a key again.
    Game g(utf8());
    ASSERT_TRUE(g.started());
    log_in(g);
    size_t mark = g.output().size();
    g.send("\x1b]0");
    g.read_for(1200);  // input pacing: the player presses the next key later
    EXPECT_EQ(g.since(mark).find("修改已生效"), std::string::npos);
    g.send("\x05");
    EXPECT_TRUE(g.read_until("控制台(第1页)", mark)) << g.since(mark);
    g.send("\x03");
    EXPECT_TRUE(g.wait_exit().has_value());
}

// Every signal whose default action ends a process, sent by another
// process: the game gives the terminal back, keyboard protocol first, and
// ends by that signal, as it would have without a handler.
TEST(Terminal, EverySignalThatEndsTheGameGivesTheTerminalBackFirst) {
    std::vector<int> signals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT,  SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                                SIGXCPU, SIGSYS, SIGTRAP, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL};
#ifdef SIGPOLL
    signals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    signals.push_back(SIGRTMIN);
    signals.push_back(SIGRTMAX);
#endif
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        Options o = utf8(Replies::kitty);
        o.limits = {{RLIMIT_CORE, 0}};  // the crashes' core files are no part of this
        Game g(o);
        ASSERT_TRUE(g.started());
        log_in(g);
        kill(g.pid(), sig);
        std::optional<int> st = g.wait_exit();
        ASSERT_TRUE(st.has_value());
        EXPECT_TRUE(WIFSIGNALED(*st));
        if (WIFSIGNALED(*st)) {
            EXPECT_EQ(WTERMSIG(*st), sig);
        }
        expect_restored(g);
        // The keyboard protocol was popped before the alternate screen was left.
        size_t pop = g.output().rfind(kitty_pop);
        ASSERT_NE(pop, std::string::npos);
        EXPECT_LT(pop, g.output().rfind(alt_screen_off));
        EXPECT_GT(pop, g.output().rfind(kitty_push));
    }
}

TEST(Terminal, AnEndingSignalEndsTheGameWhenNobodyReadsTheTerminal) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        Game g(utf8(Replies::kitty));
        ASSERT_TRUE(g.started());
        log_in(g);
        g.fill_output();
        kill(g.pid(), sig);
        std::optional<int> st = g.wait_exit_unread();
        ASSERT_TRUE(st.has_value()) << "still running";
        EXPECT_TRUE(WIFSIGNALED(*st) && WTERMSIG(*st) == sig);
        EXPECT_TRUE(same_termios(g.termios_before(), g.termios_now()));
    }
}

TEST(Terminal, SigpipeIsNoReasonToEnd) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    std::string code = log_in(g);
    kill(g.pid(), SIGPIPE);
    size_t mark = g.output().size();
    g.send("0");
    EXPECT_TRUE(g.read_until("修改已生效:" + code, mark)) << g.since(mark);
    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
}

TEST(Terminal, ASaveBeyondTheFileSizeLimitFailsAndTheGameGoesOn) {
    // `ulimit -f 0`, as a full disk: the save's write fails (instead of
    // SIGXFSZ ending the game with the terminal raw), the menu says so and
    // keeps the old save.
    Options o = utf8();
    o.limits = {{RLIMIT_FSIZE, 0}};
    Game g(o);
    ASSERT_TRUE(g.started());
    {
        std::ofstream old(g.dir() / "userdata.txt");
        old << "Aa000";
    }
    std::string code = log_in(g);
    size_t mark = g.output().size();
    g.send("0");
    EXPECT_TRUE(g.read_until("存档失败,请记下你的存档码:" + code, mark)) << g.since(mark);
    EXPECT_EQ(g.read_file("userdata.txt"), "Aa000");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(g.dir())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"userdata.txt"});  // no temporary file left
    // The message waits for a key; then the menu is back, and saves again.
    mark = g.output().size();
    g.send("x");
    ASSERT_TRUE(g.read_until("\x1b[J", mark)) << g.since(mark);  // the message erased
    mark = g.output().size();
    g.send("0");
    EXPECT_TRUE(g.read_until("存档失败", mark)) << g.since(mark);
    g.send("x");
    g.send("\x03");
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
    expect_restored(g);
}

TEST(Terminal, KittyTerminalGetsTheProtocolAndItsKeysWork) {
    Game g(utf8(Replies::kitty));
    ASSERT_TRUE(g.started());
    ASSERT_TRUE(g.read_until(kitty_push)) << g.output();
    EXPECT_LT(g.output().find("\x1b[?u"), g.output().find(kitty_push));
    // Line input runs with the protocol popped, so typed text arrives as text.
    std::string code = log_in(g);
    size_t prompt = g.output().find(new_code_label);
    EXPECT_NE(g.output().rfind(kitty_pop, prompt), std::string::npos);
    EXPECT_GT(g.output().rfind(kitty_push), g.output().find(network_question));

    size_t mark = g.output().size();
    g.send(kitty_press('0') + kitty_release('0'));
    EXPECT_TRUE(g.read_until("修改已生效:" + code, mark)) << g.since(mark);
    EXPECT_EQ(g.read_file("userdata.txt"), code);
    // A release alone ends no wait; Ctrl+C as the protocol sends it quits.
    g.send(kitty_release('1'));
    g.send(kitty_press(57442) + kitty_press('c', 4));
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
    expect_restored(g);
    EXPECT_LT(g.output().rfind(kitty_push), g.output().rfind(kitty_pop));
}

TEST(Terminal, TerminalsWithoutTheProtocolStartWithoutIt) {
    for (Replies r : {Replies::da_only, Replies::none}) {
        Game g(utf8(r));
        ASSERT_TRUE(g.started());
        // A terminal that answers nothing costs the detection's short bound.
        ASSERT_TRUE(g.read_until(new_code_label, 0, 3000)) << g.output();
        EXPECT_EQ(g.output().find(kitty_push), std::string::npos);
        log_in(g);
        g.send("\x03");
        std::optional<int> st = g.wait_exit();
        ASSERT_TRUE(st.has_value());
        expect_restored(g);
        EXPECT_EQ(g.output().find(kitty_pop), std::string::npos);
    }
}

TEST(Terminal, SuspendGivesTheTerminalBackAndContinueRedraws) {
    Options o = utf8(Replies::kitty);
    o.as_job = true;
    Game g(o);
    ASSERT_TRUE(g.started());
    log_in(g);
    termios in_game = g.termios_now();
    EXPECT_FALSE(same_termios(in_game, g.termios_before()));
    size_t mark;
    // Ctrl+Z, and the stops for the terminal from the background (here
    // sent by kill), each in turn.
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(sig));
        mark = g.output().size();
        kill(g.pid(), sig);
        ASSERT_TRUE(g.read_until(alt_screen_off, mark)) << g.since(mark);
        g.read_for(100);
        EXPECT_TRUE(same_termios(g.termios_now(), g.termios_before()));
        EXPECT_NE(g.since(mark).find(kitty_pop), std::string::npos);
        mark = g.output().size();
        kill(g.pid(), SIGCONT);
        ASSERT_TRUE(g.read_until(main_menu_title, mark)) << g.since(mark);
        std::string back = g.since(mark);
        EXPECT_EQ(back.find("\x1b[?1049h"), 0u);
        EXPECT_LT(back.find(kitty_push), back.find(main_menu_title));
        EXPECT_TRUE(same_termios(g.termios_now(), in_game));
    }
    // The game goes on: key 0 saves, Ctrl+C ends it.
    mark = g.output().size();
    g.send(kitty_press('0'));
    EXPECT_TRUE(g.read_until("修改已生效", mark)) << g.since(mark);
    g.send(kitty_press('c', 4));
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 130);
    expect_restored(g);
}

TEST(Terminal, NoticeBoxWaitsForItsButtonAndTheScreenComesBack) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    log_in(g);
    size_t mark = g.output().size();
    g.send("\x05");  // Ctrl+E: the console settings
    ASSERT_TRUE(g.read_until("控制台(第1页)", mark));
    mark = g.output().size();
    g.send("4");  // the nightmare mode: not available yet
    ASSERT_TRUE(g.read_until("[确定]", mark)) << g.since(mark);
    EXPECT_NE(g.since(mark).find("该功能暂未实现,敬请期待!"), std::string::npos);
    mark = g.output().size();
    g.send("x\r");  // only Enter, Space or Escape close it
    ASSERT_TRUE(g.read_until("控制台(第1页)", mark)) << g.since(mark);
    g.send("\x03");
    ASSERT_TRUE(g.wait_exit().has_value());
    expect_restored(g);
}

TEST(Terminal, ErrorInTheSaveCodeEndsWithStatusOneAndTheMessageStays) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    ASSERT_TRUE(g.read_until(new_code_label));
    g.read_for(50);
    g.send("0h000\r");  // progress 'h': error 0x01
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 1);
    EXPECT_TRUE(same_termios(g.termios_before(), g.termios_now()));
    // Left on the normal screen, where the player can read it.
    size_t left = g.output().rfind(alt_screen_off);
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(g.output().find("读入存档码错误,代码:0x01", left), std::string::npos) << g.since(left);
}

TEST(Terminal, EncodingComesFromTheLocaleOrTheSetting) {
    const std::string gbk_label = "\xB3\xF5\xCA\xBC\xB4\xE6\xB5\xB5\xC2\xEB:";  // 初始存档码: in GBK
    struct Case {
        std::vector<std::string> args, env;
        bool gbk;
    };
    const Case cases[] = {
        {{"--encoding", "gbk"}, {}, true},
        {{}, {"LANG=zh_CN.GBK"}, true},
        {{}, {"LC_ALL=zh_CN.gb18030"}, true},
        {{}, {"LANG=C.UTF-8"}, false},
        {{}, {"LANG=zh_CN.GBK", "BGZ_ENCODING=utf-8"}, false},
    };
    for (const Case& c : cases) {
        Options o;
        o.args = c.args;
        o.env = c.env;
        Game g(o);
        ASSERT_TRUE(g.started());
        const std::string& want = c.gbk ? gbk_label : new_code_label;
        const std::string& other = c.gbk ? new_code_label : gbk_label;
        EXPECT_TRUE(g.read_until(want)) << ::testing::PrintToString(c.env) << g.output();
        EXPECT_EQ(g.output().find(other), std::string::npos);
    }
}

TEST(Terminal, SmallWindowShowsAHintUntilItIsMadeLarger) {
    Game g(utf8(Replies::da_only, 30, 10));
    ASSERT_TRUE(g.started());
    ASSERT_TRUE(g.read_until("窗口太小了")) << g.output();
    EXPECT_EQ(g.output().find(new_code_label), std::string::npos);
    size_t mark = g.output().size();
    g.resize(100, 40);
    EXPECT_TRUE(g.read_until(new_code_label, mark)) << g.since(mark);
}

TEST(Terminal, ClosedTerminalEndsTheGame) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    log_in(g);
    g.hang_up();
    EXPECT_TRUE(g.wait_exit().has_value());
}

TEST(Terminal, EndOfInputAtTheLoginEndsTheGame) {
    Game g(utf8());
    ASSERT_TRUE(g.started());
    ASSERT_TRUE(g.read_until(new_code_label));
    g.read_for(100);
    g.send("\x04");  // Ctrl+D on an empty line: the end of input
    std::optional<int> st = g.wait_exit();
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(WIFEXITED(*st) && WEXITSTATUS(*st) == 0);
    expect_restored(g);
}

}  // namespace
}  // namespace bgz::pty
