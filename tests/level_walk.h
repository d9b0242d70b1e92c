// Walkthroughs of the levels: keys from the main menu on, then the screens
// the level waited on or held.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/levels/level.h"
#include "game/screens/screens.h"
#include "support.h"

namespace bgz {
inline void PrintTo(const Pos& p, std::ostream* os) { *os << "(" << p.row << "," << p.col << ")"; }
}  // namespace bgz

namespace bgz::test {

// A string of key frames, one per wait: a letter or digit is that key,
// '.' is no key, "[SA]" holds S and A together, "^Z" is Ctrl+Z.
inline void walk(ScriptConsole& con, std::string_view script) {
    for (size_t i = 0; i < script.size(); ++i) {
        char k = script[i];
        if (k == '.') {
            con.key("");
        } else if (k == '[') {
            size_t end = script.find(']', i);
            con.key(std::string(script.substr(i + 1, end - i - 1)));
            i = end;
        } else if (k == '^') {
            con.key(std::string(script.substr(i, 2)));
            ++i;
        } else {
            con.key(std::string(1, k));
        }
    }
}

// A story as the typewriter shows it: every space a line break.
inline std::string typed(std::string text) {
    for (char& ch : text)
        if (ch == ' ') ch = '\n';
    return text;
}

// A story as the typewriter shows it (a space is a line break), known by
// its first and last lines and how many lines it takes.
struct Story {
    const char* first;
    const char* last;
    int lines;
};

// The screen shows the story from its top row and then exactly the rows
// under it (trailing empty rows aside).
inline bool shows(const Screen& s, const Story& story, const std::vector<std::string>& under = {}) {
    int used = 0;
    for (int r = 0; r < s.rows(); ++r)
        if (!s.text(r).empty()) used = r + 1;
    if (used != story.lines + static_cast<int>(under.size())) return false;
    if (s.text(0) != story.first || s.text(story.lines - 1) != story.last) return false;
    for (int r = 0; r < story.lines; ++r)
        if (s.text(r).empty()) return false;
    for (size_t i = 0; i < under.size(); ++i)
        if (s.text(story.lines + static_cast<int>(i)) != under[i]) return false;
    return true;
}

// The colour a line of text starts in: the first row holding it; -1 when
// no row does.
inline int line_colour(const Screen& s, const std::string& text) {
    int row = s.find_row(text);
    return row < 0 ? -1 : s.colour(row, s.find_col(row, text));
}

// A screen that a clear replaced before it had been presented, so the
// console showed and held it first; `next` is the screen waited on after it.
struct Hold {
    Screen screen;
    Screen next;
};
inline std::vector<Hold> holds(const ScriptConsole& k) {
    std::vector<Hold> out;
    const std::vector<Snapshot>& snaps = k.snapshots();
    for (size_t i = 0; i < snaps.size(); ++i) {
        if (std::string(snaps[i].reason) != "hold") continue;
        out.push_back({snaps[i].screen, Screen{}});
        for (size_t j = i + 1; j < snaps.size(); ++j)
            if (std::string(snaps[j].reason) == "wait") {
                out.back().next = snaps[j].screen;
                break;
            }
    }
    return out;
}

// A row of a table of walkthroughs: the test's name, the difficulty, the
// keys from the start to the ending, and the ending's story.
struct Walk {
    const char* name;
    int difficulty;
    std::string path;
    Story story;
};
// Names a parameterised case after its row's `name`.
template <class P>
std::string param_name(const ::testing::TestParamInfo<P>& info) {
    return info.param.name;
}
inline std::string walk_name(const ::testing::TestParamInfo<Walk>& info) { return param_name(info); }

class LevelWalk : public GameTest {
protected:
    // Main menu key 1, the level's key on the chapter-1 menu, then the
    // script (intro key, moves, story and ending keys); the main menu then
    // waits for more keys.
    void play(char level_key, std::string_view script) {
        con.keys({"1", std::string(1, level_key)});
        walk(con, script);
        run_until_keys_end([&] { menu(con); });
    }

    // How many waits showed the story with these rows under it.
    int count_waits(const Story& story, const std::vector<std::string>& under) const {
        int n = 0;
        for (const Screen& s : con.waits())
            if (shows(s, story, under)) ++n;
        return n;
    }

    bool on_main_menu() const { return con.screen().find_row("请选择想要游玩的章节:") >= 0; }

    // The waits that showed the map (its top row drawn as top_row).
    std::vector<Screen> frames(const std::string& top_row) const {
        std::vector<Screen> out;
        for (const Screen& s : con.waits())
            if (s.find_row(top_row) >= 0) out.push_back(s);
        return out;
    }

    // The waits of the ending: after the last map frame, before the main
    // menu's.
    std::vector<Screen> ending(const std::string& top_row) const {
        std::vector<Screen> w = con.waits();
        size_t last = 0;
        for (size_t i = 0; i < w.size(); ++i)
            if (w[i].find_row(top_row) >= 0) last = i;
        if (w.size() < last + 2) return {};
        return {w.begin() + static_cast<long>(last) + 1, w.end() - 1};
    }

    // Where "我" stands on the map of a frame, or {-1, -1}.
    static Pos player(const Screen& s, const std::string& top_row, int rows) {
        int top = s.find_row(top_row);
        if (top < 0) return {-1, -1};
        for (int r = 0; r < rows; ++r) {
            int col = s.find_col(top + r, "我");
            if (col >= 0) return {r, col / 2};
        }
        return {-1, -1};
    }

    // The glyph and colour of a map cell in a frame.
    static std::string glyph(const Screen& s, const std::string& top_row, Pos cell) {
        return s.glyph(s.find_row(top_row) + cell.row, 2 * cell.col);
    }
    static int colour(const Screen& s, const std::string& top_row, Pos cell) {
        return s.colour(s.find_row(top_row) + cell.row, 2 * cell.col);
    }
};

}  // namespace bgz::test
