#include "term/console_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "testing/cell_console_calls.h"

namespace bgz {
namespace {

// Diffed and whole drawing side by side: after every frame both consoles
// show the same, with the cursor in the same place.
struct SideBySide {
    explicit SideBySide(bool one_cell_each = false)
        : diffed(true, 80, 30, one_cell_each), whole(false, 80, 30, one_cell_each) {}
    PaintedCells diffed, whole;
    long diffed_calls = 0, whole_calls = 0;

    template <class F>
    void frame(F draw) {
        draw(diffed);
        draw(whole);
        diffed_calls = diffed.present();
        whole_calls = whole.present();
        ASSERT_EQ(diffed.calls.screen(), whole.calls.screen());
        ASSERT_EQ(diffed.calls.cursor(), whole.calls.cursor());
    }
};

TEST(ConsolePainter, RecordedWalksLookTheSameDiffedAndWholeInFewerCalls) {
    std::vector<bench::Walk> walks = bench::recorded_walks();
    ASSERT_EQ(walks.size(), 2u);
    for (const bench::Walk& w : walks) {
        SideBySide s;
        long diffed = 0, whole = 0;
        for (const bench::Frame& f : w.frames) {
            s.frame([&](PaintedCells& p) { bench::replay(f, p); });
            diffed += s.diffed_calls;
            whole += s.whole_calls;
        }
        EXPECT_LT(diffed * 3, whole) << w.name;
    }
}

// Wine's console keeps a wide glyph in one cell, but its terminal shows it
// in two: a run written in the middle of a row would land in the wrong
// place there.
TEST(ConsolePainter, AConsoleThatKeepsWideGlyphsInOneCellGetsThemWhole) {
    std::vector<bench::Walk> walks = bench::recorded_walks();
    ASSERT_FALSE(walks.empty());
    SideBySide s(true);
    for (const bench::Frame& f : walks[0].frames) {
        s.frame([&](PaintedCells& p) { bench::replay(f, p); });
        ASSERT_EQ(s.diffed_calls, s.whole_calls);
    }
    // Frames without wide glyphs are diffed there too, and a wide glyph's
    // first run finds out at once that it took one cell.
    SideBySide t(true);
    t.frame([](PaintedCells& p) { p.show("#####\n# @ #\n#####\n"); });
    t.frame([](PaintedCells& p) { p.show("#####\n#@  #\n#####\n"); });
    EXPECT_LT(t.diffed_calls, t.whole_calls);
    t.frame([](PaintedCells& p) { p.show("#####\n#我 #\n#####\n"); });
    t.frame([](PaintedCells& p) { p.show("#####\n# 我#\n#####\n"); });
}

TEST(ConsolePainter, AMoveCostsTheCallsOfItsChangedCells) {
    SideBySide s;
    s.frame([](PaintedCells& p) { p.show("墙墙墙墙\n墙  我墙\n墙墙墙墙\n"); });
    s.frame([](PaintedCells& p) { p.show("墙墙墙墙\n墙我  墙\n墙墙墙墙\n"); });
    // The size read, the cursor to the run, its glyphs, the cursor back to
    // the frame's end.
    EXPECT_EQ(s.diffed_calls, 4);
    EXPECT_GT(s.whole_calls, 15);
}

TEST(ConsolePainter, ColoursChangeWithinARun) {
    SideBySide s;
    s.frame([](PaintedCells& p) { p.show("abcd"); });
    s.frame([](PaintedCells& p) {
        p.show("a");
        p.set_colour(12);
        p.write("X");
        p.set_colour(7);
        p.write("Yd");
    });
    // The size read, the cursor to the run, X in red, Y in white, the
    // cursor to the frame's end.
    EXPECT_EQ(s.diffed_calls, 1 + 1 + 2 + 2 + 1);
}

TEST(ConsolePainter, DrawsWholeWhereTheScreenIsNotKnownOrTheChangesCostMore) {
    struct Case {
        const char* name;
        void (*between)(PaintedCells&);
        std::string next;
        int size_reads;  // the diffed console reads the buffer's size first
    };
    const Case cases[] = {
        {"another screen", [](PaintedCells&) {}, "x    x    x    x\nx    x    x    x\nx    x    x    x\n", 1},
        {"a resize", [](PaintedCells& p) { p.calls.resize(70, 30); }, "a\nb\nX\n", 1},
        {"a typed line", [](PaintedCells& p) { p.painter.note_echo(); }, "a\nb\nX\n", 0},
        {"invalidated", [](PaintedCells& p) { p.painter.invalidate(); }, "a\nb\nX\n", 0},
    };
    for (const Case& c : cases) {
        SideBySide s;
        s.frame([](PaintedCells& p) { p.show("a\nb\nc\n"); });
        c.between(s.diffed);
        c.between(s.whole);
        s.frame([&](PaintedCells& p) { p.show(c.next); });
        EXPECT_EQ(s.diffed_calls, s.whole_calls + c.size_reads) << c.name;
    }
}

TEST(ConsolePainter, AFrameTallerThanTheBufferIsNeverDiffed) {
    PaintedCells p(true, 20, 3);
    p.show("a\nb\nc\nd\n");
    p.present();
    p.show("a\nb\nc\nX\n");
    PaintedCells whole(false, 20, 3);
    whole.show("a\nb\nc\nd\n");
    whole.present();
    whole.show("a\nb\nc\nX\n");
    EXPECT_EQ(p.present(), whole.present());
}

TEST(ConsolePainter, TextAfterADiffedFrameGoesOnAtItsEnd) {
    SideBySide s;
    s.frame([](PaintedCells& p) { p.show("abc\ndef\n"); });
    s.frame([](PaintedCells& p) { p.show("aXc\ndef\n"); });
    s.frame([](PaintedCells& p) { p.write("typed 我"); });
    s.frame([](PaintedCells& p) { p.show("abc\nd\n"); });
    EXPECT_EQ(s.diffed.calls.cursor(), (CellPos{2, 0}));
}

}  // namespace
}  // namespace bgz
