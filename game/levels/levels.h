// The eight levels: chapter 1 is case1 to case7, chapter 2 is case8.
#pragma once

#include "io/console.h"

namespace bgz {

void case1(Console& h);
void case2(Console& h);
void case3(Console& h);
void case4(Console& h);
void case5(Console& h);
void case6(Console& h);
void case7(Console& h);
void case8(Console& h);

}  // namespace bgz
