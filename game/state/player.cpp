/*
 * Holds the state shared by the screens and levels, and turns the lasting part of it into a
 * five-character save code and back. The characters are, in order, coins, chapter 1 progress,
 * achievements, shop purchases and chapter 2 progress. For example, 120 coins, progress 3,
 * achievements 1 and 3, the first shop item and no chapter 2 progress give "Lc510".
 */
#include "game/state/player.h"

#include <cstring>

#include "game/core/toolkit.h"
#include "io/save_result.h"

namespace bgz {

int coin = 0;
int ac[3] = {0, 0, 0};
int cs[3] = {0, 0, 0};
int shop[2] = {0, 0};
int ly = 0;
int news = 0;
// c[1] is the difficulty, 1 to 3, starting at normal; nonzero c[2] hides the story and nonzero
// c[3] shows all level names.
int c[4] = {0, 2, 0, 0};

// Must repeat the initial values above, including the 2 for normal difficulty.
void reset_state() {
    coin = 0;
    ac[0] = ac[1] = ac[2] = 0;
    cs[0] = cs[1] = cs[2] = 0;
    shop[0] = shop[1] = 0;
    ly = 0;
    news = 0;
    c[0] = 0;
    c[1] = 2;
    c[2] = 0;
    c[3] = 0;
}

// In these four sets a character's position is its value, so changing the order would change the
// meaning of codes already saved.
const char* const C_O_I_N = "#ABCDEFGHIJKLMNOPQRSTUVWXY";
const char* const CN1 = "0abcdefg";
const char* const ac_SET = "0123456789ABCDEF";
const char* const shop_SET = "0123456789";

namespace {
constexpr int coin_slots = 26;  // position 0 holds 0..250 coins in tens

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

// Achievement i adds bit i: {1, 0, 1} gives 1 + 4 = 5.
char ac_change(const int achievements[3]) {
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        if (achievements[i] == 1) sum += 1 << i;
    return ac_SET[sum];
}

char shop_change(const int shopFlags[2]) {
    int sum = 0;
    for (int i = 0; i < 2; ++i)
        if (shopFlags[i] == 1) sum += 1 << i;
    return shop_SET[sum];
}

std::string out(int coins, int progress1, int progress2, const int achievements[3], const int shopFlags[2]) {
    std::string code;
    // Coins past what one character holds keep the highest value, so the
    // code stays five characters.
    code += C_O_I_N[clamp(coins / 10, 0, coin_slots - 1)];
    code += CN1[clamp(progress1, 0, 7)];
    code += ac_change(achievements);
    code += shop_change(shopFlags);
    code += CN1[clamp(progress2, 0, 7)];
    return code;
}

std::string new_game_code() { return std::string(1, C_O_I_N[0]) + "0000"; }

// Coins come back in whole tens, so 127 saved returns as 120. An unknown character counts as 0
// without a message.
int in_coin(std::string code) {
    if (code.empty()) return 0;
    for (int i = 0; i < coin_slots; ++i)
        if (code[0] == C_O_I_N[i]) return i * 10;
    return 0;
}

void char_change(char character, int* flags, int count, Console& h) {
    char upper = (character >= 'a' && character <= 'z') ? static_cast<char>(character - 32) : character;
    // The null character is excluded first because strchr would find the set's terminator and take
    // a missing character as valid.
    const char* found = upper ? std::strchr(ac_SET, upper) : nullptr;
    if (!found) {
        line(h, col::light_red, tr("读入数据错误,请检查你的输入"));
        wait(h, 1);
        colorclear(h);
        for (int i = 0; i < count; ++i) flags[i] = 0;
        return;
    }
    int p = static_cast<int>(found - ac_SET);
    // Bits past count are dropped, so 'F' sets both shop flags and nothing more.
    for (int i = 0; i < count; ++i) flags[i] = (p >> i) & 1;
}

namespace {
// A progress character: '0' and 'a'..'g' (and '`') are 0..7; anything
// else, a missing character included, is malformed.
bool progress_value(const std::string& code, size_t pos, int& value) {
    if (pos >= code.size()) return false;
    signed char ch = static_cast<signed char>(code[pos]);
    if (ch == '0') {
        value = 0;
        return true;
    }
    // 'a' is 97, so 'c' gives 3.
    int v = ch - 96;
    if (v > 7 || v < 0 || (ch >= '1' && ch <= '9')) return false;
    value = v;
    return true;
}

char at(const std::string& code, size_t pos) { return pos < code.size() ? code[pos] : '\0'; }
}  // namespace

bool try_decode(const std::string& code, Console& h) {
    coin = in_coin(code);
    char_change(at(code, 2), ac, 3, h);
    char_change(at(code, 3), shop, 2, h);
    int p1 = 0, p2 = 0;
    // Both progress characters are checked before either is stored, so a failure leaves cs as it
    // was; coins and flags have been replaced by then.
    if (!progress_value(code, 1, p1) || !progress_value(code, 4, p2)) {
        line(h, col::light_red, tr("读入存档码错误,代码:0x01"));
        wait(h, 1);
        colorclear(h);
        return false;
    }
    cs[1] = p1;
    cs[2] = p2;
    return true;
}

void decode(const std::string& code, Console& h) {
    if (!try_decode(code, h)) h.quit(1);
}

SaveResult output(Console& h, const std::string& code) { return h.save_file("userdata.txt", code); }

void get_coin(Console& h, int n) {
    h.write("\n");
    line(h, col::dark_yellow, trf("恭喜获得:[金币]x%d", n));
    coin += n;
}

}  // namespace bgz
