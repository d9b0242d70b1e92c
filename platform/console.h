// The one interface between the game and the machine it runs on.
//
// Implementations: the POSIX terminal (platform/posix), the Windows
// console (platform/win32), the web page (platform/web) and the scripted
// console of the tests (platform/script). Game code sees only this header; it never includes a
// system header and never asks which system it is on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_replace.h"

namespace bgz {

// Key codes: letters by their upper-case ASCII code, digits by their ASCII
// code, either Ctrl key as vk_control (the Windows virtual-key codes).
constexpr int vk_control = 0x11;

// Console text attributes 1..15: bit 0 blue, bit 1 green, bit 2 red,
// bit 3 intensity (the Windows foreground flags).
constexpr int colour_plain_white = 7;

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
    virtual SaveResult save_file(const std::string& name, std::string_view bytes) {
        return replace_file(name, bytes);
    }
    // The wall clock, in seconds since 1970 (the main menu seeds its dice
    // with it).
    virtual long long clock_s();
    // Hands the address to the system's web browser; does not wait for it.
    virtual void open_url(const std::string& url) = 0;

    // Gives the terminal back as it was and ends the program with status.
    [[noreturn]] virtual void quit(int status) = 0;
};

}  // namespace bgz
