// The one interface between the game and the machine it runs on.
//
// Implementations: the POSIX terminal (drivers/posix), the Windows
// console (drivers/win32), the web page (drivers/web) and the scripted
// console of the tests (testing). Game code sees only this header; it never includes a
// system header and never asks which system it is on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "io/save_result.h"
#include "term/codes.h"

namespace bgz {

// The website of a build that names none: its update file and download
// page (--site and BGZ_SITE set another).
constexpr const char* default_site = "https://bgz.example.org";

class Console {
public:
    virtual ~Console() = default;

    // ---- output (buffered; presented at every wait, sleep, read and exit)
    // Text is UTF-8; the backend converts it to what the terminal speaks.
    // "\n" starts a new line.
    virtual void write(std::string_view utf8) = 0;
    // Sets the foreground colour for the text that follows (1..15).
    virtual void set_colour(int attr) = 0;
    // Empties the window; the cursor goes to the top left.
    virtual void clear() = 0;
    virtual void show_cursor(bool visible) = 0;
    // Shows everything written so far at once.
    virtual void present() = 0;

    // ---- input
    // Blocks until one key is pressed and swallows that press.
    virtual void wait_key() = 0;
    // True while the key with this code is held at this moment.
    virtual bool held(int vk) = 0;
    // The keys held now have done their work (Ctrl+Z skipped a story): they
    // count as let go, and their key repeats end no wait, until each is
    // released and pressed again. Ctrl itself stays held.
    virtual void swallow_held() {}
    // Waits at most ms for a key press and swallows it: true when one
    // ended the wait (held() then tells which), false when the time ran
    // out. For a replay's own controls; the game never asks it. The
    // default looks at the keys every few milliseconds; a backend that can
    // wait for its input with a time limit does better.
    virtual bool wait_key_for(int ms);
    // Line input from standard input, echoed as the player types.
    // One whitespace-delimited token (leading whitespace and empty lines
    // are skipped; the rest of the line stays for the next read).
    virtual std::string read_token() = 0;
    // A decimal integer by formatted extraction (leading whitespace
    // skipped, optional sign, digits). Returns nothing when the input does
    // not start with a number; the rest of that line is then dropped so
    // that the next read starts afresh.
    virtual std::optional<long long> read_int() = 0;

    // ---- time
    virtual void sleep_ms(int ms) = 0;

    // ---- outside world
    // A modal notice with a caption, gone once the player acknowledges it.
    virtual void notice_box(std::string_view text, std::string_view caption) = 0;
    // Downloads url and returns when the download has ended or timed out:
    // the answer, or nothing when the download failed.
    virtual std::optional<std::string> fetch(const std::string& url) = 0;
    // Replaces a file of the working directory whole (the save file, the
    // update file) and says what became of it.
    virtual SaveResult save_file(const std::string& name, std::string_view bytes) = 0;
    // The wall clock, in seconds since 1970 (the main menu seeds its dice
    // with it).
    virtual long long clock_s() = 0;
    // Hands the address to the system's web browser; does not wait for it.
    virtual void open_url(const std::string& url) = 0;
    // The website of the update file and the download page.
    virtual std::string site() = 0;
    // A file of the game's own that may be replaced without rebuilding it
    // (the notices: "notice1.bgz", "notice2.bgz"), read afresh: its bytes
    // as stored, or nothing when no folder holds it.
    virtual std::optional<std::string> read_resource(const std::string& name) = 0;
    // Where such files are looked for, in order.
    virtual std::vector<std::string> resource_folders() = 0;

    // Gives the terminal back as it was and ends the program with status.
    [[noreturn]] virtual void quit(int status) = 0;
};

}  // namespace bgz
