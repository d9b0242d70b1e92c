// Recording and replaying: runs recorded as they are played on the
// scripted console, replayed onto another, frame for frame; and the files
// a replay must refuse.
#include <filesystem>
#include <set>

#include "game/core/dice.h"
#include "game/levels/levels.h"
#include "jet_pilot.h"
#include "level_walk.h"
#include "replay/recorder.h"
#include "replay/recording.h"
#include "replay/replayer.h"

namespace bgz::test {

namespace {

// Two screens alike in every cell: glyph and colour.
bool same(const Screen& a, const Screen& b) {
    int rows = std::max(a.rows(), b.rows());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 200; ++c)
            if (a.glyph(r, c) != b.glyph(r, c) || (a.glyph(r, c) != " " && a.colour(r, c) != b.colour(r, c)))
                return false;
    return true;
}

// The frames a console showed before clearing them (each frame of a level
// ends in one), and the last screen.
std::vector<Screen> shown(const ScriptConsole& k) {
    std::vector<Screen> out;
    for (const Snapshot& s : k.snapshots())
        if (std::string(s.reason) == "clear" || std::string(s.reason) == "hold") out.push_back(s.screen);
    out.push_back(k.screen());
    return out;
}

const std::string new_game = "#0000\n0\n";  // the login: a new game's code, no network

}  // namespace

class Replay : public GameTest {
protected:
    // Plays the game from its start on con through a recording console,
    // until the keys run out (where the player quits); returns the bytes.
    std::string record(int difficulty, bool end = true) {
        c[1] = difficulty;
        std::string bytes;
        {
            Recorder rec(con.Console::input(), con.world(), [&](std::string_view b) { bytes += b; });
            Console recorded(con.display(), rec, rec);
            try {
                game(recorded);
            } catch (const ScriptEnd&) {}
            if (end) rec.end();
        }
        return bytes;
    }

    // Replays bytes from a fresh start onto screen; the exit status.
    int replay(const std::string& bytes, int difficulty, ScriptConsole& screen) {
        reset_state();
        c[1] = difficulty;
        ReadRecording r = read_recording(bytes);
        EXPECT_NE(r.status, ReadRecording::bad) << r.error;
        screen.key("");  // the key the replay's end waits for
        try {
            return show_replay(screen, r, game);
        } catch (const ScriptEnd&) {
            ADD_FAILURE() << "the replay waited for more keys";
        }
        return -1;
    }

    // Records, replays, and compares every frame.
    void round_trip(int difficulty, size_t limit, const char* what) {
        std::string bytes = record(difficulty);
        std::filesystem::remove("userdata.txt");
        std::vector<Screen> played = shown(con);
        ScriptConsole screen;
        EXPECT_EQ(replay(bytes, difficulty, screen), 0);
        std::vector<Screen> again = shown(screen);
        ASSERT_EQ(again.size(), played.size());
        for (size_t i = 0; i + 1 < played.size(); ++i)
            ASSERT_TRUE(same(played[i], again[i])) << "frame " << i << ":\n"
                                                   << played[i].text() << "\n--\n"
                                                   << again[i].text();
        // The end says so under the last frame.
        EXPECT_GE(again.back().find_row("录像播放完毕,按任意键退出"), 0) << again.back().text();
        EXPECT_FALSE(file_exists("userdata.txt"));  // a replay writes nothing
        EXPECT_LE(bytes.size(), limit) << what;
        std::cout << "[ size     ] " << what << ": " << bytes.size() << " bytes\n";
    }
};

TEST_F(Replay, LevelOneToItsCoinsComesBackFrameForFrame) {
    con.input(new_game);
    con.keys({"1", "4", "^Z", ""});  // chapter 1, level 1, the story skipped, its prompt
    walk(con,
         "SSSDDDDDSDDSSAAASAAAA"
         "SAAAA"
         ".");
    round_trip(2, 1024, "level 1 on normal, login to the coins");
    EXPECT_EQ(coin, 10);
}

TEST_F(Replay, LevelThreeOnHardDrawsTheSameClues) {
    con.clock_start_s = 1700000000;
    bgz::srand(static_cast<unsigned>(con.clock_start_s));
    int flowers = bgz::rand() % 9 + 1, pushes = bgz::rand() % 9 + 1;
    int none[3] = {0, 0, 0}, no_items[2] = {0, 0};
    // Level 2 passed; the password.
    con.input(out(0, 2, 0, none, no_items) + "\n0\n" + std::to_string(100 + 10 * pushes + flowers) + "\n");
    con.keys({"1", "6", ""});  // chapter 1, level 3, after its story
    walk(con, "DD" + std::string(static_cast<size_t>(pushes), 'D') +
                  "DDDSSAAAASSDDDSDDDD"
                  "AAAAWAAASDSSSAASA"
                  ".");
    // The replay starts from another clock: the recorded one must win.
    round_trip(3, 1024, "level 3 on hard, login to the password");
    EXPECT_EQ(cs[1], 3) << con.screen().text();  // passed: the clues were the drawn ones
}

TEST_F(Replay, LevelEightFlownByHoldingWComesBackAtEveryMileage) {
    con.input(new_game);
    con.keys({"2", "4", "", ""});  // chapter 2, level 8, the first frame, the ending
    // W held in a pattern of stretches, by the milliseconds since the first frame.
    con.hold_pattern([](long long ms) { return (ms / 350) % 3 == 0 ? "W" : ""; });
    round_trip(2, 1024, "level 8, a flight to a crash");
}

TEST_F(Replay, LevelEightFlownThroughBothGatesToTheEnd) {
    con.input(new_game);
    con.keys({"2", "4", "", ""});
    Pilot pilot("上", "下");
    con.hold_pattern([&](long long) { return pilot(con.screen()); });
    round_trip(2, 1024, "level 8, all 248 frames to the end of the pipe");
    EXPECT_EQ(coin, 15);
}

TEST_F(Replay, ACutShortRunPlaysToItsLastCheckAndSaysSo) {
    con.input(new_game);
    con.keys({"1", "4", "^Z", "", "S", "S", "S"});
    std::string bytes = record(2, false);  // ended as by a signal: no end mark
    ReadRecording r = read_recording(bytes);
    ASSERT_EQ(r.status, ReadRecording::cut_short) << r.error;
    ScriptConsole screen;
    EXPECT_EQ(replay(bytes, 2, screen), 0);
    EXPECT_GE(screen.screen().find_row("录像到此为止,这一局在此之后还在继续,按任意键退出"), 0);
    // Every byte after the header is cut away in turn: each prefix plays.
    for (size_t n = RecordingWriter(BGZ_VERSION).pending().size(); n < bytes.size(); n += 7)
        EXPECT_NE(read_recording(bytes.substr(0, n)).status, ReadRecording::bad) << n;
}

TEST_F(Replay, AnswersThatDoNotFitTheGameStopItWithStatusTwo) {
    // A key where the login asks for a line.
    RecordingWriter w(BGZ_VERSION);
    w.key(100);
    w.end();
    ScriptConsole screen;
    EXPECT_EQ(replay(w.pending(), 2, screen), 2);
    EXPECT_EQ(screen.screen().text(), "bgz: 录像与游戏对不上(已损坏),无法继续播放");
}

// Entries written as raw bytes after a good header, then a check that
// vouches for them: a file a writer would never make, with sound checks.
std::string vouched(const std::string& entries) {
    std::string bytes = RecordingWriter(BGZ_VERSION).pending() + entries + "\x09\x00";
    uint32_t crc = crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(RecordingFile, ClocksThatAddUpPastSixtyFourBitsAreDamage) {
    // zigzag(INT64_MAX): ten bytes of 0xFE FF .. 01.
    const std::string most = "\x07\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01";
    const std::string least = "\x07\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01";  // INT64_MIN
    ASSERT_EQ(read_recording(vouched(most)).status, ReadRecording::cut_short);
    ASSERT_EQ(read_recording(vouched(most + least)).status, ReadRecording::cut_short);  // back to -1
    const size_t second = RecordingWriter(BGZ_VERSION).pending().size() + most.size();
    for (const std::string& entries : {most + most, least + least}) {
        ReadRecording r = read_recording(vouched(entries));
        EXPECT_EQ(r.status, ReadRecording::bad);
        EXPECT_EQ(r.error, "已损坏(第 " + std::to_string(second) + " 字节的记录有误)");
    }
}

TEST(RecordingFile, TheWriterStaysWithinWhatTheReaderTakes) {
    RecordingWriter w(BGZ_VERSION);
    const std::string line(recording_max_string + 1000, 'x');  // cut to the bound
    long long tokens = 0;
    for (; !w.full() && tokens < 1000; ++tokens) {
        w.token(10, line);
        w.check();
    }
    EXPECT_TRUE(w.full());
    w.key(5);
    w.end();
    const std::string bytes = w.pending();
    EXPECT_LE(bytes.size(), recording_max_bytes);
    EXPECT_GT(bytes.size(), recording_max_bytes - recording_max_string - 100);
    ReadRecording r = read_recording(bytes);
    ASSERT_EQ(r.status, ReadRecording::cut_short) << r.error;  // no end mark: it stopped before
    RecordedEvents events(r);
    long long read = 0;
    for (RecordedEvent e{Answer::key}; events.next(e) && e.kind == Answer::token; ++read)
        EXPECT_EQ(e.text.size(), recording_max_string);
    EXPECT_EQ(read, tokens - 1);  // the one that did not fit is left out
}

TEST(RecordingFile, ABadOneGetsItsOneLineReason) {
    RecordingWriter w(BGZ_VERSION);
    w.token(1200, "#0000");
    w.integer(300, 0);
    w.key(200);
    w.held('W', true);
    w.check();
    w.end();
    const std::string good = w.pending();
    ASSERT_EQ(read_recording(good).status, ReadRecording::whole);

    std::string other_format = good;
    other_format[4] = 2;
    RecordingWriter old_game("v1.0");
    old_game.end();
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "文件是空的,不是录像"},
        {"another game's file", "\x89PNG\r\n\x1a\n....", "不是蹦蹦怪盒子的录像"},
        {"a save file", "Aa000", "不是蹦蹦怪盒子的录像"},
        {"a format of another version", other_format, "录像格式为 2,本游戏只能读格式 1"},
        {"another version of the game", old_game.pending(),
         "由 bgz v1.0 录制,这是 bgz " BGZ_VERSION ",两者的游戏过程不同"},
        {"cut in its header", good.substr(0, 8), "文件头不完整"},
        {"huge", "BGZR" + std::string(recording_max_bytes, '\0'), "文件太大,不是录像"},
        {"data after the end", good + "\x01", "已损坏(结束标记之后还有数据)"},
    };
    for (const Case& c : cases) {
        ReadRecording r = read_recording(c.bytes);
        EXPECT_EQ(r.status, ReadRecording::bad) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
    // Any one bit flipped: never taken for the same run.
    for (size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = good;
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            ReadRecording r = read_recording(flipped);
            EXPECT_TRUE(r.status == ReadRecording::bad || r.status == ReadRecording::cut_short)
                << "byte " << i << " bit " << bit;
            if (r.status == ReadRecording::bad) {
                EXPECT_EQ(r.error.find('\n'), std::string::npos);
            }
        }
}

}  // namespace bgz::test
