#include "levels/levels.h"

namespace bgz {

// Not built yet: returns at once to the main menu.
void case7(Console&) {}

}  // namespace bgz
