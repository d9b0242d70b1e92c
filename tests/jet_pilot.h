// The jet-pack level as a player reads it: where a frame shows the
// mileage and the player, and a pilot who steers by what he sees.
#pragma once

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "testing/script_console.h"

namespace bgz::test {

// Screen layout of a frame: the hint, the mileage, then the 15 pipe rows;
// the player is always in the third drawn column (screen column 4).
inline constexpr int pipe_top = 2;
inline constexpr int player_col = 4;

// The mileage a frame shows, or -1 for a screen that is no frame.
inline int mileage(const Screen& s) {
    const std::string label = "累计里程:";
    std::string t = s.text(1);
    if (t.compare(0, label.size(), label) != 0 || t.size() == label.size()) return -1;
    return std::stoi(t.substr(label.size()));
}

// The pipe row the player is drawn on, or -1 when he is not in the pipe.
inline int player_row(const Screen& s) {
    for (int r = 0; r < 15; ++r)
        if (s.glyph(pipe_top + r, player_col) == "我") return r;
    return -1;
}

// A player who reads every frame and looks ahead over the drawn columns:
// he holds W or lets go so that the flight lives up to the window's right
// edge, keeps near the middle of the pipe, and goes through each gate by
// the half he was told to take ("上" or "下").
struct Pilot {
    Pilot(std::string gate1, std::string gate2) : gate{std::move(gate1), std::move(gate2)} {}

    std::string gate[2];
    std::map<int, bool> w;  // by mileage: W held in that frame

    std::string operator()(const Screen& s) {
        int m = mileage(s);
        int row = player_row(s);
        if (m < 0 || row < 0 || s.rows() < pipe_top + 15) return "";
        for (auto& line : dead)
            for (bool& d : line) d = false;
        screen = &s;
        here = m;
        int best = 0;  // 0: no way found
        for (int step : {1, -2}) {
            int next = row + step;
            if (!open(3, next) || !lives(4, next)) continue;
            if (best == 0 || std::abs(next - 7) < std::abs(row + best - 7)) best = step;
        }
        w[m] = best == -2;
        return w[m] ? "W" : "";
    }

    std::set<int> w_frames() const {
        std::set<int> out;
        for (auto [m, held] : w)
            if (held) out.insert(m);
        return out;
    }

private:
    // Window column j (0..19) on pipe row r can be flown into.
    bool open(int j, int r) const {
        if (r < 0 || r > 14) return false;
        std::string g = screen->glyph(pipe_top + r, 2 * j);
        if (g == "墙") return false;
        // Gate 1 stands before pipe column 190, gate 2 after it.
        if (g == "上" || g == "下") return g == gate[here + j < 190 ? 0 : 1];
        return true;
    }
    // From row r at window column j - 1 the flight can reach the edge.
    bool lives(int j, int r) {
        if (j == 20) return true;
        if (dead[j][r]) return false;
        for (int step : {1, -2})
            if (open(j, r + step) && lives(j + 1, r + step)) return true;
        dead[j][r] = true;
        return false;
    }

    const Screen* screen = nullptr;
    int here = 0;
    bool dead[21][15] = {};
};

}  // namespace bgz::test
