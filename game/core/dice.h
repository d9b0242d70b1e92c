// The game's dice: the same numbers from the same seed on every system, so
// that a recorded run comes back alike in a terminal, the Windows console
// and the page. The generator is the classic linear congruential one of
// the Windows C library.
#pragma once

namespace bgz {

void srand(unsigned seed);
// 0 to 32767.
int rand();

}  // namespace bgz
