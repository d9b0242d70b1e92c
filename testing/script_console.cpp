/*
 * Runs the engine over the script driver and queues test keys on that driver, with token reads
 * passing through a wrapper that also logs them.
 */
#include "testing/script_console.h"

namespace bgz {

ScriptConsole::ScriptConsole()
    : Console(engine_, input_, engine_),
      on_fetch(driver_.on_fetch),
      clock_start_s(driver_.clock_start_s),
      engine_(driver_, EngineOptions{}),
      input_(engine_, driver_.transcript()) {}

ScriptConsole& ScriptConsole::keys(std::initializer_list<std::string> frames) {
    for (const auto& f : frames) key(f);
    return *this;
}

ScriptConsole& ScriptConsole::key(const std::string& frame, int times) {
    driver_.key(frame, times);
    return *this;
}

std::vector<Screen> ScriptConsole::waits() const {
    std::vector<Screen> out;
    for (const auto& s : driver_.snapshots())
        if (std::string(s.reason) == "wait") out.push_back(s.screen);
    return out;
}

std::string ScriptConsole::TokenTranscript::read_token() {
    std::string token = inner_.read_token();
    // The driver echoes a typed line to its screen grid only, so the token is added to the
    // transcript here.
    transcript_ += token + "\n";
    return token;
}

}  // namespace bgz
