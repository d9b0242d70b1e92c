// Writing a whole buffer to a file or pipe handle. Private to drivers/win32.
#pragma once

#include "text/win32/windows_api.h"

#include <string_view>

namespace bgz::win32 {

// False when the handle takes no more (a full disk, a closed pipe).
inline bool write_all(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        // In pieces of 64 KB at most: older consoles and pipes refuse more.
        DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 16) ? bytes.size() : (1u << 16));
        if (!WriteFile(h, bytes.data(), chunk, &n, nullptr) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

}  // namespace bgz::win32
