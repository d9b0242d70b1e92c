// Decodes arbitrary typed codes: the state must stay in range and nothing
// may be read outside the token.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/state/player.h"
#include "testing/null_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bgz;
    std::string token(reinterpret_cast<const char*>(data), size);
    reset_state();
    static NullConsole con;
    // The game would stop on a malformed code; try_decode says so instead,
    // which spares each run the cost of an exception.
    bool stopped = !try_decode(token, con);
    if (!stopped) {
        if (cs[1] < 0 || cs[1] > 7 || cs[2] < 0 || cs[2] > 7) std::abort();
        if (coin < 0 || coin > 250 || coin % 10) std::abort();
        for (int a : ac)
            if (a != 0 && a != 1) std::abort();
        // What decodes encodes back to five characters that decode the same.
        std::string code = out(coin, cs[1], cs[2], ac, shop);
        if (code.size() != 5) std::abort();
        int before[] = {coin, cs[1], cs[2], ac[0], ac[1], ac[2], shop[0], shop[1]};
        if (!try_decode(code, con)) std::abort();
        int after[] = {coin, cs[1], cs[2], ac[0], ac[1], ac[2], shop[0], shop[1]};
        for (int i = 0; i < 8; ++i)
            if (before[i] != after[i]) std::abort();
    }
    return 0;
}
