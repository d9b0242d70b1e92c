// The game's own frames for the benchmarks: the console calls of each frame
// (from one clear to the next), recorded on the scripted console while a
// level is played, to be replayed into any presentation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/levels/levels.h"
#include "game/state/player.h"
#include "testing/script_console.h"

namespace bgz::bench {

// One output call of the game.
struct Op {
    enum Kind { write, set_colour, clear } kind;
    int colour;
    std::string text;
};
using Frame = std::vector<Op>;

template <class Target>
void replay(const Frame& frame, Target& t) {
    for (const Op& op : frame) {
        switch (op.kind) {
        case Op::write:
            t.write(op.text);
            break;
        case Op::set_colour:
            t.set_colour(op.colour);
            break;
        case Op::clear:
            t.clear();
            break;
        }
    }
}

// The scripted console, keeping every frame (the calls from one clear to the
// next) as it was drawn.
class Recorder : public bgz::ScriptConsole {
public:
    Recorder() : frames_(1) {}
    void write(std::string_view utf8) override {
        frames_.back().push_back({Op::write, 0, std::string(utf8)});
        ScriptConsole::write(utf8);
    }
    void set_colour(int attr) override {
        frames_.back().push_back({Op::set_colour, attr, {}});
        ScriptConsole::set_colour(attr);
    }
    void clear() override {
        frames_.emplace_back();
        frames_.back().push_back({Op::clear, 0, {}});
        ScriptConsole::clear();
    }
    // The last frame whose text holds the needle; empty when none does.
    Frame last_with(const std::string& needle) const {
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            std::string text;
            for (const Op& op : *it) text += op.text;
            if (text.find(needle) != std::string::npos) return *it;
        }
        return {};
    }

    const std::vector<Frame>& frames() const { return frames_; }

private:
    std::vector<Frame> frames_;
};

// The recorded frames from the first one whose text holds the needle on.
inline std::vector<Frame> frames_from(const Recorder& con, const std::string& first) {
    std::vector<Frame> out;
    for (const Frame& f : con.frames()) {
        std::string text;
        for (const Op& op : f) text += op.text;
        if (out.empty() && text.find(first) == std::string::npos) continue;
        out.push_back(f);
    }
    return out;
}

// Level 7 from the start to the boss's wake zone, out of the monster's
// reach ('.' is a frame without a key), then six frames standing while the
// spike front sweeps in from the left. False when the monster caught up.
inline bool play_to_the_wake(Recorder& con) {
    const char* route = "SSSDDSDDD.DS.SS.SD.DD.DS.SSDDDD.SS.SSS......";
    bgz::reset_state();
    bgz::shop[0] = 1;  // the energy gun lets the player in
    bgz::c[2] = 1;  // no intro story
    for (const char* k = route; *k; ++k) con.key(*k == '.' ? "" : std::string(1, *k));
    try {
        bgz::case7(con);
    } catch (const bgz::ScriptEnd&) {
        // the keys are out at the frame we want
    }
    return con.transcript().find("你被怪物抓住了") == std::string::npos;
}

// Level 1 on normal from the start cell to the locked door, and back.
inline void play_to_the_door(Recorder& con) {
    bgz::reset_state();
    bgz::c[2] = 1;  // no intro story
    for (char k : std::string("SSSDDDDDSDDSSAAASAAAA")) con.key(std::string(1, k));
    try {
        bgz::case1(con);
    } catch (const bgz::ScriptEnd&) {
        // the walk is over
    }
}

// A walk's frames, from the first one with the map on.
struct Walk {
    const char* name;
    std::vector<Frame> frames;
};

// Level 1 walked to the locked door and back, and level 7 to the boss's
// wake zone (left out should the monster catch up).
inline std::vector<Walk> recorded_walks() {
    std::vector<Walk> walks;
    {
        Recorder con;
        play_to_the_door(con);
        walks.push_back({"level1", frames_from(con, "墙")});
    }
    {
        Recorder con;
        if (play_to_the_wake(con)) walks.push_back({"level7", frames_from(con, "墙")});
    }
    return walks;
}

}  // namespace bgz::bench
