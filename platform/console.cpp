/*
 * Gives backends that don't override it a wall clock in whole seconds.
 */
#include "platform/console.h"

#include <ctime>

namespace bgz {

long long Console::clock_s() { return static_cast<long long>(std::time(nullptr)); }

}  // namespace bgz
