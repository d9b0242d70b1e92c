// The Windows console's drawing calls, for the ConsolePainter. Private to
// drivers/win32.
#pragma once

#include "text/win32/windows_api.h"

#include <string_view>

#include "term/console_painter.h"

namespace bgz::win32 {

// Writes UTF-16 text at the console's cursor, whatever the code page.
void write_console(HANDLE h, const wchar_t* text, size_t len);

class ConsoleApiCalls : public ConsoleCalls {
public:
    explicit ConsoleApiCalls(HANDLE out) : out_(out) {}
    void set_handle(HANDLE out) { out_ = out; }

    Info info() override;
    void move_cursor(CellPos pos) override;
    bool set_attr(int attr) override;
    void write(std::string_view utf8) override;
    void erase(CellPos pos, long cells) override;

private:
    HANDLE out_;
};

}  // namespace bgz::win32
