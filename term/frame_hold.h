// A clear must not drop a frame the player never saw. The game presents its
// output when it stops to wait, and some frames are cleared before any
// wait: the one in which the spikes reach the player, or the jet pack hits
// the pipe. Every console keeps one UnseenDrawing; its clear() shows such a
// frame and holds it for frame_hold_ms first, and does nothing more.
#pragma once

#include <string_view>

namespace bgz {

// As long as a frame of the jet-pack flight stays up, and about what the
// old screen clear, a process start, kept the last frame on screen.
constexpr int frame_hold_ms = 50;

// Whether something a player can see was drawn since the output was last
// presented. Blanks and line breaks alone show nothing on the black
// screen, so they never cause a hold.
class UnseenDrawing {
public:
    void wrote(std::string_view utf8) {
        if (utf8.find_first_not_of(" \n") != std::string_view::npos) unseen_ = true;
    }
    // The output was presented, or cleared.
    void seen() { unseen_ = false; }
    bool unseen() const { return unseen_; }

private:
    bool unseen_ = false;
};

}  // namespace bgz
