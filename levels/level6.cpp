#include "levels/levels.h"

namespace bgz {

// Not built yet: returns at once to the main menu.
void case6(Console&) {}

}  // namespace bgz
