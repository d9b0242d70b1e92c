// What one system does for the engine: the raw calls and nothing more.
// A terminal, the Windows console, a web page and the tests' script each
// have one. Everything consoles share (the frame shown before a wait, the
// frame hold, the chord window, the cap on bursts of keys, the held-key set,
// line input, and the order of it all) is the engine's (io/engine.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"
#include "io/save_result.h"
#include "term/key_decoder.h"

namespace bgz {

// Why the engine shows the frame. A terminal shows it alike for all; the
// tests' script keeps a snapshot of the screen for some.
enum class Moment {
    wait,  // a wait for a key
    timed_wait,  // a wait for a key with a time limit (a replay's controls)
    sleep,  // the game sleeps
    hold,  // a clear is about to drop a frame never shown: it stays up a moment
    read,  // line input begins
    after_read,  // line input has ended
    notice,  // a notice box opens
    outside,  // a download or the browser
    end,  // the game ends
};

class Driver {
public:
    virtual ~Driver() = default;

    // ---- screen: the game's output, shown at present()
    virtual void write(std::string_view utf8) = 0;
    virtual void set_colour(int attr) = 0;
    virtual void clear() = 0;
    virtual void show_cursor(bool visible) = 0;
    // Shows everything written so far; ms is the sleep's length for
    // Moment::sleep and Moment::hold.
    virtual void present(Moment why, int ms) = 0;

    // ---- input
    // The system's monotonic clock.
    virtual long long now_ms() = 0;
    // True where the system reports key releases: the held set is then
    // exact, and no chord window is waited.
    virtual bool reports_releases() = 0;
    // Waits until input comes or timeout_ms has passed (0: only looks, -1:
    // no limit), and appends what came, decoded, to events. True when
    // anything came, even a part of a sequence still incomplete. The end of
    // the system's input ends the game (Quit).
    virtual bool poll(int timeout_ms, std::vector<InputEvent>& events) = 0;
    // Before line input, keys still down are given this long to come up
    // while their releases can still be told from typed text (0: none).
    virtual int release_grace_ms() = 0;
    // The next line typed, in UTF-8 and without its line end, echoed as it
    // is typed: line input begins at the first call. False at the end of
    // input.
    virtual bool read_line(std::string& line) = 0;
    // Line input is over: back to keys.
    virtual void end_line_input() = 0;

    // ---- world
    // Shows a notice box over the frame. True when the driver has also
    // waited for the player to close it (a message box); false when the
    // engine is to wait for Enter, Space or Escape and then call redraw().
    virtual bool notice_box(std::string_view text, std::string_view caption) = 0;
    // The screen's content is not known any more: the whole frame again.
    virtual void redraw() = 0;
    virtual std::optional<std::string> fetch(const std::string& url) = 0;
    virtual SaveResult save_file(const std::string& name, std::string_view bytes) = 0;
    virtual long long clock_s() = 0;
    virtual void open_url(const std::string& url) = 0;
    virtual std::optional<ResourceText> read_resource(const std::string& name) = 0;
    virtual std::vector<std::string> resource_folders() = 0;

    // The game has ended with this status: the last frame shown, the
    // system's modes given back (a failure's text stays readable).
    virtual void end(int status) = 0;
};

}  // namespace bgz
