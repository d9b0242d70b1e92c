// What the game sees of the machine it runs on, in three parts: the screen
// it draws on (Display), the input it waits for, and the world outside (files, the
// network, the clock, the browser, the game's own replaceable files).
//
// One engine (io/engine.h) implements all three over a driver per system;
// a recording wraps the input and the world, never the screen. Game code
// sees only this header: it never includes a system header and never asks
// which system it is on.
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

// Ends the game with an exit status. Thrown by quit() and by whatever ends
// the game from outside (Ctrl+C, the end of input), caught by main, so that
// the terminal and a recording are given back by their owners on the way.
struct Quit {
    int status;
    bool by_game = false;  // the game's own quit(), not an end from outside
};

// A file of the game's own as read: its bytes, and whether it is the
// English version (from a folder's en/), whose markup differs.
struct ResourceText {
    std::string bytes;
    bool english = false;
};

class Display {
public:
    virtual ~Display() = default;
    // Output is buffered and shown whenever the game stops to wait. Text
    // is UTF-8; "\n" starts a new line.
    virtual void write(std::string_view utf8) = 0;
    // The foreground colour for the text that follows (1..15).
    virtual void set_colour(int attr) = 0;
    // Empties the window; the cursor goes to the top left.
    virtual void clear() = 0;
    virtual void show_cursor(bool visible) = 0;
};

class Input {
public:
    virtual ~Input() = default;
    // Blocks until one key is pressed and swallows that press.
    virtual void wait_key() = 0;
    // Waits at most ms for a key press and swallows it: true when one
    // ended the wait (held() then tells which), false when the time ran
    // out. For a replay's own controls; the game never asks it.
    virtual bool wait_key_for(int ms) = 0;
    // True while the key with this code is held at this moment.
    virtual bool held(int vk) = 0;
    // The keys held now have done their work (Ctrl+Z skipped a story): they
    // count as let go, and their key repeats end no wait, until each is
    // released and pressed again. Ctrl itself stays held.
    virtual void swallow_held() = 0;
    // Line input, echoed as the player types. One whitespace-delimited
    // token (leading whitespace and empty lines are skipped; the rest of
    // the line stays for the next read).
    virtual std::string read_token() = 0;
    // A decimal integer by formatted extraction (leading whitespace
    // skipped, optional sign, digits). Nothing when the input does not
    // start with a number; the rest of that line is then dropped.
    virtual std::optional<long long> read_int() = 0;
    virtual void sleep_ms(int ms) = 0;
};

class World {
public:
    virtual ~World() = default;
    // A modal notice with a caption, gone once the player acknowledges it.
    virtual void notice_box(std::string_view text, std::string_view caption) = 0;
    // Downloads url: the answer, or nothing when the download failed.
    virtual std::optional<std::string> fetch(const std::string& url) = 0;
    // Replaces a file of the working folder whole (the save file, the
    // update file) and says what became of it.
    virtual SaveResult save_file(const std::string& name, std::string_view bytes) = 0;
    // The wall clock, in seconds since 1970.
    virtual long long clock_s() = 0;
    // Hands the address to the system's web browser; does not wait for it.
    virtual void open_url(const std::string& url) = 0;
    // The website of the update file and the download page.
    virtual std::string site() = 0;
    // A file of the game's own that may be replaced without rebuilding it
    // (the notices: "notice1.bgz", "notice2.bgz"), read afresh, in the
    // player's language where there is one: its bytes as stored, or nothing
    // when no folder holds it.
    virtual std::optional<ResourceText> read_resource(const std::string& name) = 0;
    // Where such files are looked for, in order.
    virtual std::vector<std::string> resource_folders() = 0;
};

// The handle every screen and level is given: one call for each thing the
// game does, handed to the part that does it. The parts may come from
// different objects (a recorder wraps the input and the world, never the
// display). A test's console may stand in for one call by overriding it.
class Console {
public:
    Console(Display& display, Input& input, World& world) : display_(&display), input_(&input), world_(&world) {}
    virtual ~Console() = default;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    virtual void write(std::string_view utf8) { display_->write(utf8); }
    virtual void set_colour(int attr) { display_->set_colour(attr); }
    virtual void clear() { display_->clear(); }
    virtual void show_cursor(bool visible) { display_->show_cursor(visible); }

    virtual void wait_key() { input_->wait_key(); }
    virtual bool wait_key_for(int ms) { return input_->wait_key_for(ms); }
    virtual bool held(int vk) { return input_->held(vk); }
    virtual void swallow_held() { input_->swallow_held(); }
    virtual std::string read_token() { return input_->read_token(); }
    virtual std::optional<long long> read_int() { return input_->read_int(); }
    virtual void sleep_ms(int ms) { input_->sleep_ms(ms); }

    virtual void notice_box(std::string_view text, std::string_view caption) { world_->notice_box(text, caption); }
    virtual std::optional<std::string> fetch(const std::string& url) { return world_->fetch(url); }
    virtual SaveResult save_file(const std::string& name, std::string_view bytes) {
        return world_->save_file(name, bytes);
    }
    virtual long long clock_s() { return world_->clock_s(); }
    virtual void open_url(const std::string& url) { world_->open_url(url); }
    virtual std::string site() { return world_->site(); }
    virtual std::optional<ResourceText> read_resource(const std::string& name) { return world_->read_resource(name); }
    virtual std::vector<std::string> resource_folders() { return world_->resource_folders(); }

    // Ends the game with this exit status (it unwinds to main).
    [[noreturn]] void quit(int status) { throw Quit{status, true}; }

    Display& display() { return *display_; }
    Input& input() { return *input_; }
    World& world() { return *world_; }

private:
    Display* display_;
    Input* input_;
    World* world_;
};

}  // namespace bgz
