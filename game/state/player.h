// The whole player state of the game, the save code that carries it, the
// save file and the coin award.
#pragma once

#include <string>

#include "io/console.h"

namespace bgz {

extern int coin;  // coins owned
extern int ac[3];  // achievements 1..3, each 0 or 1
extern int cs[3];  // cs[1] chapter-1 levels passed, cs[2] chapter 2
extern int shop[2];  // shop[0] energy gun, shop[1] energy shield
extern int ly;  // 1 when the player allowed the network
extern int news;  // 1 once a newer version was announced
extern int c[4];  // settings: c[1] difficulty, c[2] story hidden, c[3] all names

// Every variable back to its value at start-up (for a new run and tests).
void reset_state();

// The save-code alphabets.
extern const char* const C_O_I_N;  // coin character, coins / 10
extern const char* const CN1;  // progress characters
extern const char* const ac_SET;  // achievement character (and shop, decoding)
extern const char* const shop_SET;  // shop character (encoding)

char ac_change(const int achievements[3]);
char shop_change(const int shopFlags[2]);
std::string out(int coins, int progress1, int progress2, const int achievements[3], const int shopFlags[2]);
// The code of a new game.
std::string new_game_code();

int in_coin(std::string code);
// Decodes one hexadecimal flag character into count flags, bit 0 first;
// reports a bad character in light red and clears the flags.
void char_change(char character, int* flags, int count, Console& h);
// Decodes a typed code into coin, ac, shop, cs[1] and cs[2]; a malformed
// progress character reports error 0x01 and ends the program.
void decode(const std::string& code, Console& h);
// The same, but a malformed progress character, once reported, gives
// false (cs as it was) instead of ending the program.
bool try_decode(const std::string& code, Console& h);

// Writes the code to userdata.txt, replacing it whole or not at all.
SaveResult output(Console& h, const std::string& code);

// Announces and adds n coins.
void get_coin(Console& h, int n);

}  // namespace bgz
