// A stand-in child for the process tests of the Windows backend.
//   fake_child echo ARG...  writes each argument as it arrived, one a line
//   fake_child exit N       writes "partial" and exits with status N
//   fake_child sleep        writes "partial" and sleeps for a minute
//   fake_child flood        writes a mebibyte and exits with status 0
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void out(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    bytes += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"echo") {
        for (int i = 2; i < argc; ++i) out(argv[i]);
        return 0;
    }
    if (mode == L"flood") {
        std::wstring line(1023, L'x');
        for (int i = 0; i < 1024; ++i) out(line);
        return 0;
    }
    out(L"partial");
    if (mode == L"exit") return argc > 2 ? _wtoi(argv[2]) : 1;
    if (mode == L"sleep") Sleep(60000);
    return 0;
}
