// Reads arbitrary bytes as a recording: the reader must never read outside
// them, and whatever it takes for a run must replay without a crash or a
// hang: to its end, or to a stop because the answers do not fit the game.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/screens/screens.h"
#include "game/state/player.h"
#include "replay/recording.h"
#include "replay/replayer.h"
#include "testing/null_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bgz;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadRecording r = read_recording(bytes, "");
    if (r.status == ReadRecording::bad) {
        if (r.error.empty() || r.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // Each answer is taken once: a replay ends within as many questions as
    // the recording holds answers and tests.
    reset_state();
    static NullConsole screen;
    int status = show_replay(screen, r, game);
    if (status != 0 && status != 2) std::abort();
    return 0;
}
