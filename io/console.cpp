/*
 * Polls key codes 1 to 255 after each sleep of at most 20 ms, until ms runs out.
 */
#include "io/console.h"


namespace bgz {

bool Console::wait_key_for(int ms) {
    constexpr int slice_ms = 20;
    for (int left = ms; left > 0; left -= slice_ms) {
        sleep_ms(left < slice_ms ? left : slice_ms);
        for (int vk = 1; vk < 256; ++vk)
            if (held(vk)) return true;
    }
    return false;
}


}  // namespace bgz
