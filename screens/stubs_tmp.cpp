// Placeholders until the screens land.
#include "screens/screens.h"
namespace bgz {
void ctrl(Console&) {}
void atimet(Console&) {}
void shop_list(Console&) {}
std::string notice_in(int) { return ""; }
void notice(Console&) {}
}  // namespace bgz
