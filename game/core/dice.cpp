/*
 * Draws advance one shared state that srand replaces; unseeded, the first is 41.
 */
#include "game/core/dice.h"

namespace bgz {

namespace {
unsigned state = 1;
}

void srand(unsigned seed) { state = seed; }

int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fff);
}

}  // namespace bgz
