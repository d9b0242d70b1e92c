/*
 * Carries out the ConsolePainter's drawing calls on one console handle. Text arrives as UTF-8, is
 * widened to UTF-16 and goes out in chunks; positions are turned from row and column into the
 * console's X and Y.
 */
#include "drivers/win32/console_calls.h"

#include <algorithm>
#include <string>

#include "io/console.h"
#include "text/win32/wide.h"

namespace bgz::win32 {

namespace {

constexpr WORD blank_attr = colour_plain_white;  // erased cells: white on black

COORD coord(CellPos pos) { return COORD{static_cast<SHORT>(pos.col), static_cast<SHORT>(pos.row)}; }

}  // namespace

void write_console(HANDLE h, const wchar_t* text, size_t len) {
    while (len > 0) {
        // Old consoles refuse writes much larger than this.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(len, 8192));
        DWORD n = 0;
        // Advancing by n resumes after a partial write, and stopping at n == 0 prevents an endless
        // loop. Fully accepted, 20000 units go out as 8192, 8192 and 3616.
        if (!WriteConsoleW(h, text, chunk, &n, nullptr) || n == 0) return;
        text += n;
        len -= n;
    }
}

ConsoleCalls::Info ConsoleApiCalls::info() {
    // Zeroed first, so a failed query reports size 0 by 0 and cursor 0, 0.
    CONSOLE_SCREEN_BUFFER_INFO i{};
    GetConsoleScreenBufferInfo(out_, &i);
    return Info{i.dwSize.X, i.dwSize.Y, CellPos{i.dwCursorPosition.Y, i.dwCursorPosition.X}};
}

void ConsoleApiCalls::move_cursor(CellPos pos) { SetConsoleCursorPosition(out_, coord(pos)); }

bool ConsoleApiCalls::set_attr(int attr) { return SetConsoleTextAttribute(out_, static_cast<WORD>(attr)) != FALSE; }

void ConsoleApiCalls::write(std::string_view utf8) {
    std::wstring text = widen(utf8);
    write_console(out_, text.data(), text.size());
}

void ConsoleApiCalls::erase(CellPos pos, long cells) {
    if (cells <= 0) return;
    DWORD n = 0;
    // Filling leaves the cursor where it is and runs on into the next row when cells passes the
    // row's end.
    FillConsoleOutputCharacterW(out_, L' ', static_cast<DWORD>(cells), coord(pos), &n);
    FillConsoleOutputAttribute(out_, blank_attr, static_cast<DWORD>(cells), coord(pos), &n);
}

}  // namespace bgz::win32
