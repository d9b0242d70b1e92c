#include "levels/levels.h"

namespace bgz {

// Not built yet: returns at once to the main menu.
void case5(Console&) {}

}  // namespace bgz
