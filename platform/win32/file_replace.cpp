// Replacing a file with a flushed temporary file and ReplaceFileW (which
// keeps the old file's attributes and security) or, for a new file,
// MoveFileExW with write-through.
#include "platform/file_replace.h"

#include "platform/win32/windows_api.h"

#include <string>

#include "platform/win32/wide.h"
#include "platform/win32/write_all.h"

namespace bgz {

namespace {

constexpr int max_name_tries = 16;

// The file a symbolic link (or a chain of them) ends at; the name itself
// when it is no link or is not there yet.
std::wstring resolve_links(const std::wstring& name) {
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return name;
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return name;
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetFinalPathNameByHandleW(h, buf, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= MAX_PATH * 2) return name;
    return std::wstring(buf, n);
}

// The full path: ReplaceFileW wants one (Wine refuses a relative name).
std::wstring full_path(const std::wstring& name) {
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0) return name;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return name;
    full.resize(n);
    return full;
}

HANDLE create_unique(const std::wstring& path, std::wstring& tmp) {
    static unsigned counter = 0;
    for (int i = 0; i < max_name_tries; ++i) {
        tmp = path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
              L"-" + std::to_wstring(GetTickCount64());
        HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

SaveResult replace_file(const std::string& name, std::string_view bytes) {
    std::wstring path = full_path(resolve_links(win32::widen(name)));
    DWORD attr = GetFileAttributesW(path.c_str());
    bool exists = attr != INVALID_FILE_ATTRIBUTES;
    if (exists && (attr & FILE_ATTRIBUTE_DIRECTORY)) return SaveResult::failed;

    std::wstring tmp;
    HANDLE h = create_unique(path, tmp);
    if (h == INVALID_HANDLE_VALUE) return SaveResult::failed;
    bool ok = win32::write_all(h, bytes) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    if (ok) {
        if (exists)
            ok = ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                              nullptr);
        else
            ok = MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!ok) DeleteFileW(tmp.c_str());
    return ok ? SaveResult::saved : SaveResult::failed;
}

}  // namespace bgz
