/*
 * Checks the five-character save code by encoding and decoding it and by watching what a rejected
 * code prints. In order the characters hold coins in tens, chapter 1 progress, achievement bits,
 * shop bits and chapter 2 progress. Decoding writes into the shared globals coin, cs, ac and shop,
 * so tests that decode several codes call reset_state in between, or values from the last code
 * would linger. A bad progress character ends decoding with status 1, while a bad flag character
 * is only reported and read as zero.
 */
#include <string>

#include "support.h"

namespace bgz::test {

class SaveCode : public GameTest {
protected:
    // Decodes a code; returns the exit status when it stopped the game.
    int decode_code(const std::string& code) {
        // A rejected code surfaces as ScriptQuit, thrown out of decode; -1 therefore means decode
        // returned normally and the globals can be inspected.
        try {
            decode(code, con);
        } catch (const ScriptQuit& q) {
            return q.status;
        }
        return -1;
    }
    int messages(const char* text) const {
        int n = 0;
        // Each search resumes one character past the previous hit, so text must not be empty.
        for (size_t at = con.transcript().find(text); at != std::string::npos; at = con.transcript().find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_F(SaveCode, NewGameRoundTrips) {
    EXPECT_EQ(new_game_code(), "#0000");
    EXPECT_EQ(decode_code(new_game_code()), -1);
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(cs[1], 0);
    EXPECT_EQ(cs[2], 0);
    EXPECT_EQ(ac[0] + ac[1] + ac[2] + shop[0] + shop[1], 0);
    EXPECT_EQ(out(coin, cs[1], cs[2], ac, shop), "#0000");
    EXPECT_EQ(con.transcript(), "");
}

TEST_F(SaveCode, AlphabetHas26DistinctPrintableCharacters) {
    std::string a = C_O_I_N;
    ASSERT_EQ(a.size(), 26u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_GT(a[i], ' ');
        EXPECT_LT(a[i], 127);
        // find returns the first position, which equals i only if no earlier character is the
        // same.
        EXPECT_EQ(a.find(a[i]), i) << "repeated " << a[i];
    }
}

TEST_F(SaveCode, FlagCharacters) {
    // A flag character is a hex digit whose low bits count: three for achievements, two for the
    // shop. 'a' is 1010, so it sets ac[1] and shop[1], and its top bit is dropped.
    struct Case {
        char ch;
        int a0, a1, a2, s0, s1;
    } cases[] = {
        {'0', 0, 0, 0, 0, 0}, {'9', 1, 0, 0, 1, 0}, {'f', 1, 1, 1, 1, 1}, {'F', 1, 1, 1, 1, 1},
        {'7', 1, 1, 1, 1, 1}, {'8', 0, 0, 0, 0, 0}, {'a', 0, 1, 0, 0, 1}, {'3', 1, 1, 0, 1, 1},
    };
    for (const Case& k : cases) {
        reset_state();
        std::string code = std::string("#0") + k.ch + k.ch + "0";
        EXPECT_EQ(decode_code(code), -1) << code;
        EXPECT_EQ(ac[0], k.a0) << code;
        EXPECT_EQ(ac[1], k.a1) << code;
        EXPECT_EQ(ac[2], k.a2) << code;
        EXPECT_EQ(shop[0], k.s0) << code;
        EXPECT_EQ(shop[1], k.s1) << code;
    }
    // '9' holds only achievement 1 and encodes back as '1'.
    reset_state();
    decode_code("#0900");
    EXPECT_EQ(out(coin, cs[1], cs[2], ac, shop), "#0100");
}

TEST_F(SaveCode, ProgressCharacters) {
    struct Case {
        const char* code;
        int status;  // -1: accepted
        int p1, p2;
    } cases[] = {
        {"#g000", -1, 7, 0},
        {"#`000", -1, 0, 0},
        {"#a00g", -1, 1, 7},
        {"#d00b", -1, 4, 2},
        {"#h000", 1, 0, 0},
        {"#5000", 1, 0, 0},
        {"#000h", 1, 0, 0},
        {"#0009", 1, 0, 0},
        {"#A000", 1, 0, 0},
        {"#_000", 1, 0, 0},
        {"#\xE4"
         "000",
         1, 0, 0},
    };
    for (const Case& k : cases) {
        reset_state();
        // A new console per case keeps the transcript and sleeps of earlier cases out of the
        // checks below.
        ScriptConsole fresh;
        int status = -1;
        try {
            decode(k.code, fresh);
        } catch (const ScriptQuit& q) {
            status = q.status;
        }
        EXPECT_EQ(status, k.status) << k.code;
        if (status == -1) {
            EXPECT_EQ(cs[1], k.p1) << k.code;
            EXPECT_EQ(cs[2], k.p2) << k.code;
        } else {
            EXPECT_NE(fresh.transcript().find("读入存档码错误,代码:0x01"), std::string::npos);
            EXPECT_EQ(fresh.screen().colour(0, 0), col::light_red);
            EXPECT_EQ(fresh.sleeps(), std::vector<int>{1000});
        }
        // try_decode agrees, with the same message, and stops nothing.
        reset_state();
        // A marker value: a failed try_decode must leave it in place, whereas decoding would have
        // overwritten it.
        cs[1] = 5;
        ScriptConsole again;
        EXPECT_EQ(try_decode(k.code, again), status == -1) << k.code;
        EXPECT_EQ(again.transcript(), fresh.transcript());
        if (status != -1) {
            EXPECT_EQ(cs[1], 5) << k.code;
        }
    }
}

TEST_F(SaveCode, BadFlagCharactersAreReportedAndReadAsZero) {
    EXPECT_EQ(decode_code("#0GZ0"), -1);
    EXPECT_EQ(messages("读入数据错误,请检查你的输入"), 2);
    EXPECT_EQ(con.sleeps(), (std::vector<int>{1000, 1000}));
    EXPECT_EQ(ac[0] + ac[1] + ac[2] + shop[0] + shop[1], 0);
    EXPECT_EQ(con.colour(), col::plain_white);
}

TEST_F(SaveCode, FlagMessagesComeBeforeTheProgressError) {
    // The bad 'h' stands before the bad 'G' in the code, yet the flag is reported first.
    EXPECT_EQ(decode_code("#hG00"), 1);
    const std::string& t = con.transcript();
    EXPECT_LT(t.find("读入数据错误"), t.find("0x01"));
}

TEST_F(SaveCode, CoinsInTensAndTheirLimits) {
    // Coins are divided by ten and capped at index 25: 15 gives 1, 'A', losing five coins; 259
    // gives 25, 'Y'; 260 would give 26 and stays at 'Y'.
    const std::pair<int, char> cases[] = {{0, '#'}, {15, 'A'}, {10, 'A'}, {259, 'Y'}, {260, 'Y'}, {100000, 'Y'}};
    for (auto [coins, ch] : cases) {
        std::string code = out(coins, 0, 0, ac, shop);
        EXPECT_EQ(code.size(), 5u) << coins;
        EXPECT_EQ(code[0], ch) << coins;
    }
    EXPECT_EQ(in_coin("A0000"), 10);
    EXPECT_EQ(in_coin("Y0000"), 250);
    EXPECT_EQ(in_coin("a0000"), 0);  // case matters
    EXPECT_EQ(in_coin("?0000"), 0);
}

TEST_F(SaveCode, FirstPassOfLevelOneEncodes) {
    int none[3] = {0, 0, 0}, noshop[2] = {0, 0};
    EXPECT_EQ(out(10, 1, 0, none, noshop), "Aa000");
    int some[3] = {1, 0, 1}, gun[2] = {1, 0};
    // 65 coins give 6, 'F'; progress 7 is 'g'; achievements 1 and 3 make 1 + 4 = 5; the first shop
    // item is 1; progress 1 is 'a'.
    EXPECT_EQ(out(65, 7, 1, some, gun), "Fg51a");
}

TEST_F(SaveCode, ShortAndLongCodes) {
    // Characters past the fifth are ignored.
    EXPECT_EQ(decode_code("Bc31bXYZ"), -1);
    EXPECT_EQ(coin, 20);
    EXPECT_EQ(cs[1], 3);
    EXPECT_EQ(cs[2], 2);
    // A code too short for its progress characters is malformed: nothing
    // is read past the token.
    reset_state();
    EXPECT_EQ(decode_code("#0"), 1);
    // Both absent flag characters are reported before the absent progress character ends decoding.
    EXPECT_EQ(messages("读入数据错误"), 2);
}

TEST_F(SaveCode, GetCoinAnnouncesInDarkYellow) {
    coin = 5;
    get_coin(con, 10);
    EXPECT_EQ(coin, 15);
    EXPECT_EQ(con.transcript(), "\n恭喜获得:[金币]x10\n");
    EXPECT_EQ(con.screen().colour(1, 0), col::dark_yellow);
    EXPECT_EQ(con.colour(), col::dark_yellow);  // the caller resets it
}

}  // namespace bgz::test
