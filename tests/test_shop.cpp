/*
 * Plays the shop page with scripted keys and checks what it draws, what it sells and when it
 * closes. The keys are queued first, then the shop runs until one of them leaves it; afterwards
 * the tests read the screens recorded at key waits and sleeps. Coins and owned items are state
 * shared with the game, so loops over several cases reset it and take a new console each time.
 */
#include <string>

#include "game/screens/screens.h"

#include "screen_rows.h"
#include "support.h"

namespace bgz::test {

class Shop : public GameTest {
protected:
    // The screen while the result line stands, during the 1000 ms wait.
    static const Screen* during_wait(const ScriptConsole& one) {
        // The first snapshot taken for a sleep is the one wanted. The pointer leads into the
        // console's recording, so the console must outlive its use.
        for (const Snapshot& s : one.snapshots())
            if (std::string(s.reason) == "sleep") return &s.screen;
        // No sleep means no result line was shown; the caller has to test for this before reading
        // the screen.
        return nullptr;
    }
};

TEST_F(Shop, PageLayoutAndColours) {
    coin = 42;
    con.key("X");
    shop_list(con);
    // The first key wait shows the page as drawn before a key has had any effect.
    const Screen s = con.waits().at(0);
    expect_rows(
        s, 0,
        {
            {"新·蹦蹦怪盒子", col::yellow},
            {"嘟啾的良心商店-童叟无欺", col::light_blue},
            {"温馨提示:嘟啾的商店绝对非常非常良心且便宜,不骗人", col::plain_white},
            {"ps:你购买的商品只有在标注的适用关卡中才能使用!", col::plain_white},
            {"剩余金币:42", col::dark_yellow},
            {""},
            {"商品1:[能量弹枪]", col::dark_grey},
            {"能力值:C", col::plain_white},
            {"描述:新手必备远程武器,价格便宜,子弹还能化为能量体穿墙攻击,买到就是赚到!", col::plain_white},
            {"使用方法:按下Ctrl+想要发射子弹的方向(如Ctrl+W,Ctrl+D)即可直接击中对应方向的敌人", col::plain_white},
            {"射程:很近(2格)", col::plain_white},
            {"价格:60金币", col::plain_white},
            {"适用关卡:暂时仅可用于1-5,1-7", col::plain_white},
            {""},
            {"商品2:[能量护盾]", col::dark_grey},
            {"能力值:B", col::plain_white},
            {"描述:新手必备的防御器具,让你进可攻,退可守!", col::plain_white},
            {"价格:60金币", col::plain_white},
            {"适用关卡:暂无", col::plain_white},
        });
    // Rows 0 to 18 are the whole page. The purchase test counts on this: it expects a blank row 19
    // and the result in row 20.
    EXPECT_EQ(s.rows(), 19);
    // The coloured words inside the white lines.
    const struct {
        int row;
        const char* word;
        int colour;
    } words[] = {
        {2, "非常非常良心且便宜", col::light_magenta},
        {2, ",不骗人", col::plain_white},
        {7, "C", col::dark_red},
        {10, "很近(2格)", col::dark_red},
        {11, "60金币", col::light_green},
        {15, "B", col::dark_yellow},
        {17, "60金币", col::light_green},
    };
    // Only the cell where the word starts is tested. The row is needed as well as the word, since
    // "60金币" stands in both 11 and 17.
    for (const auto& w : words) EXPECT_EQ(s.colour(w.row, s.find_col(w.row, w.word)), w.colour) << w.word;
}

TEST_F(Shop, HeadersLightUpForOwnedItems) {
    // The 2 shows that a header lights up for any count above zero, not just for 1. The shield's
    // count is set directly because the shop does not sell it.
    const int owned[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}};
    for (const auto& o : owned) {
        reset_state();
        shop[0] = o[0];
        shop[1] = o[1];
        ScriptConsole one;
        one.key("X");
        shop_list(one);
        const Screen s = one.waits().at(0);
        EXPECT_EQ(s.colour(6, 0), o[0] ? col::light_cyan : col::dark_grey) << o[0];
        EXPECT_EQ(s.colour(14, 0), o[1] ? col::light_cyan : col::dark_grey) << o[1];
    }
}

// The gun costs 60: 130 coins leave 70, 60 leave 0, and 59 are refused. Key 2 reports too few
// coins even with 250.
TEST_F(Shop, EveryBranchOfKeys1And2) {
    struct Case {
        int coins, gun;
        const char* key;
        const char* message;
        int colour;
        int coins_after, gun_after;
    } cases[] = {
        {60, 0, "1", "你成功买下了商品[能量弹枪]!", col::light_green, 0, 1},
        {130, 0, "1", "你成功买下了商品[能量弹枪]!", col::light_green, 70, 1},
        {59, 0, "1", "金币不足,购买失败!", col::dark_red, 59, 0},
        {0, 0, "1", "金币不足,购买失败!", col::dark_red, 0, 0},
        {30, 1, "1", "金币不足,购买失败!", col::dark_red, 30, 1},  // the coin test comes first
        {60, 1, "1", "你已经购买过这件商品了", col::dark_red, 60, 1},
        {250, 1, "1", "你已经购买过这件商品了", col::dark_red, 250, 1},
        {0, 0, "2", "金币不足,购买失败!", col::dark_red, 0, 0},
        {250, 0, "2", "金币不足,购买失败!", col::dark_red, 250, 0},
        {250, 0, "12", "你成功买下了商品[能量弹枪]!", col::light_green, 190, 1},  // 1 before 2
    };
    for (const Case& k : cases) {
        reset_state();
        coin = k.coins;
        shop[0] = k.gun;
        ScriptConsole one;
        // The first frame triggers the purchase attempt; the X is read after the page is redrawn
        // and ends the call.
        one.keys({k.key, "X"});
        shop_list(one);
        std::string label = std::to_string(k.coins) + "/" + std::to_string(k.gun) + " key " + k.key;
        EXPECT_EQ(coin, k.coins_after) << label;
        EXPECT_EQ(shop[0], k.gun_after) << label;
        EXPECT_EQ(shop[1], 0) << label;  // the shield is never sold
        EXPECT_EQ(one.sleeps(), std::vector<int>{1000}) << label;
        // The result stands under the page of the same cycle for the wait.
        const Screen* s = during_wait(one);
        ASSERT_NE(s, nullptr) << label;
        EXPECT_EQ(s->text(19), "") << label;
        EXPECT_EQ(s->text(20), k.message) << label;
        EXPECT_EQ(s->colour(20, 0), k.colour) << label;
        // The page was drawn before the purchase, so with 130 coins it still shows 130 during the
        // wait; 70 appears only on the next page.
        EXPECT_EQ(s->text(4), "剩余金币:" + std::to_string(k.coins)) << label;
        // The next cycle redraws the page without it, with the new state.
        const Screen next = one.waits().at(1);
        EXPECT_EQ(next.find_row(k.message), -1) << label;
        EXPECT_EQ(next.text(4), "剩余金币:" + std::to_string(k.coins_after)) << label;
        EXPECT_EQ(next.colour(6, 0), k.gun_after ? col::light_cyan : col::dark_grey) << label;
    }
}

TEST_F(Shop, OtherKeysLeaveAtOnceWithoutAMessage) {
    for (const char* key : {"X", "", "3", "S", "^Z", "B"}) {
        reset_state();
        coin = 100;
        ScriptConsole one;
        // The "1" is bait: had the shop stayed open, it would buy the gun and leave 40 coins. It
        // must still be queued when the call returns.
        one.keys({key, "1"});
        shop_list(one);
        EXPECT_EQ(one.keys_left(), 1u) << key;
        EXPECT_TRUE(one.sleeps().empty()) << key;
        EXPECT_EQ(one.screen().find_row("金币不足"), -1) << key;
        EXPECT_EQ(coin, 100) << key;
    }
}

TEST_F(Shop, BuyingFromTheMainMenuAndSavingTheGun) {
    coin = 60;
    con.keys({"S", "1", "X", "0"});
    run_until_keys_end([&] { menu(con); });
    EXPECT_EQ(coin, 0);
    EXPECT_EQ(shop[0], 1);
    EXPECT_EQ(read_file("userdata.txt"), out(0, 0, 0, ac, shop));
    // The line above builds its expected text with the game's own encoder, so this one checks the
    // gun's digit, the fourth character, independently.
    EXPECT_EQ(read_file("userdata.txt").substr(3, 1), "1");
}

}  // namespace bgz::test
