// The console painter on real console buffers: frames drawn as their
// changes leave a buffer as drawing them whole leaves another.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "drivers/win32/console_calls.h"
#include "testing/cell_console_calls.h"

namespace bgz::test {

namespace {

// A screen buffer of its own, never shown; closed at the end.
struct Buffer {
    Buffer() { open(); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    void open() {
        h = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (h == INVALID_HANDLE_VALUE) h = nullptr;
        if (h) SetConsoleScreenBufferSize(h, COORD{80, 40});
    }
    ~Buffer() {
        if (h) CloseHandle(h);
    }
    // The glyphs, and the colours of the cells that are not blank.
    std::wstring content() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(h, &info);
        DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), n = 0;
        std::wstring glyphs(cells, L' ');
        std::vector<WORD> attrs(cells);
        ReadConsoleOutputCharacterW(h, glyphs.data(), cells, COORD{0, 0}, &n);
        ReadConsoleOutputAttribute(h, attrs.data(), cells, COORD{0, 0}, &n);
        std::wstring out;
        for (DWORD i = 0; i < cells; ++i) {
            out += glyphs[i];
            if (glyphs[i] != L' ') out += static_cast<wchar_t>(L'a' + (attrs[i] & 15));
        }
        return out;
    }
    HANDLE h = nullptr;
};

using RealPainted = Painted<Counted<win32::ConsoleApiCalls>>;

// A room in plain ASCII, the player at column x in red.
void room(RealPainted& p, int x, bool short_last_row) {
    p.clear();
    p.set_colour(7);
    p.write("##########\n#");
    for (int i = 1; i < 9; ++i) {
        p.set_colour(i == x ? 12 : 7);
        p.write(i == x ? "@" : " ");
    }
    p.set_colour(7);
    p.write(short_last_row ? "#\n###\n" : "#\n##########\n");
}

}  // namespace

TEST(Win32ConsoleCalls, ChangesLeaveTheBufferAsAWholeFrameDoes) {
    SetConsoleOutputCP(936);
    Buffer diffed_buffer, whole_buffer;
    if (!diffed_buffer.h) {
        AllocConsole();  // none inherited (under Wine with no terminal)
        diffed_buffer.open();
        whole_buffer.open();
    }
    if (!diffed_buffer.h || !whole_buffer.h) GTEST_SKIP() << "no console to make buffers in";
    RealPainted diffed(true, diffed_buffer.h), whole(false, whole_buffer.h);
    diffed.painter.start(40);
    whole.painter.start(40);

    // A walk in ASCII: every console diffs it.
    long long diffed_calls = 0, whole_calls = 0;
    for (int step = 0; step < 12; ++step) {
        for (RealPainted* p : {&diffed, &whole}) room(*p, 1 + step % 8, step % 5 == 4);
        diffed_calls += diffed.present();
        whole_calls += whole.present();
        ASSERT_EQ(diffed_buffer.content(), whole_buffer.content()) << "step " << step;
    }
    EXPECT_LT(diffed_calls * 2, whole_calls);

    // The game's own frames: diffed where the console gives a wide glyph
    // two cells, as the game lays it out; drawn whole where it does not.
    std::vector<bench::Walk> walks = bench::recorded_walks();
    ASSERT_FALSE(walks.empty());
    for (const bench::Frame& f : walks[0].frames) {
        bench::replay(f, diffed);
        bench::replay(f, whole);
        diffed.present();
        whole.present();
        ASSERT_EQ(diffed_buffer.content(), whole_buffer.content());
    }
}

}  // namespace bgz::test
