/*
 * Asks Windows for the running program's path and returns its folder, or an empty path when the
 * call fails.
 */
#include "drivers/executable_path.h"

#include "text/win32/windows_api.h"

#include <string>

namespace bgz {

std::filesystem::path executable_folder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A truncated path returns n equal to the buffer size, so 260 units grow to 520.
        if (n < buf.size()) {
            buf.resize(n);
            return std::filesystem::path(buf).parent_path();
        }
        buf.resize(buf.size() * 2);  // a long path: try again with room
    }
}

}  // namespace bgz
