// Replacing a file with a flushed temporary file and ReplaceFileW (which
// keeps the old file's attributes and security) or, for a new file,
// MoveFileExW with write-through.
#include "platform/file_replace.h"

#include "platform/win32/windows_api.h"
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "platform/win32/write_all.h"

namespace bgz {

namespace {

constexpr int max_name_tries = 16;

// True when the account running the game owns the reparse point (a
// symbolic link, a junction) name: as its user, or as the owner it gives
// the files it makes (an elevated administrator's belong to the
// Administrators group).
bool owned_by_player(const std::wstring& name) {
    HANDLE h = CreateFileW(name.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD got = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd);
    CloseHandle(h);
    if (got != ERROR_SUCCESS) return false;
    bool mine = false;
    HANDLE token;
    if (owner && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (TOKEN_INFORMATION_CLASS what : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            GetTokenInformation(token, what, nullptr, 0, &size);
            std::vector<BYTE> info(size);
            if (size == 0 || !GetTokenInformation(token, what, info.data(), size, &size)) continue;
            PSID sid = what == TokenUser ? reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid
                                         : reinterpret_cast<TOKEN_OWNER*>(info.data())->Owner;
            mine = mine || EqualSid(sid, owner);
        }
        CloseHandle(token);
    }
    LocalFree(sd);
    return mine;
}

// The file a reparse point (or a chain of them) ends at; the name itself
// when it is none or is not there yet. Nothing when the first one is
// someone else's: the game writes through the player's own links only.
// (The rest of a chain is the system's to follow.)
bool resolve_links(const std::wstring& name, std::wstring& path) {
    path = name;
    DWORD attr = GetFileAttributesW(name.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    if (!owned_by_player(name)) return false;
    HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    wchar_t buf[MAX_PATH * 2];
    DWORD n = GetFinalPathNameByHandleW(h, buf, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= MAX_PATH * 2) return true;
    path.assign(buf, n);
    return true;
}

// An existing file gets new bytes only when the player may write it: a
// read-only one is a failure. Opened without truncation: nothing changes.
bool writable(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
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
    std::wstring path;
    if (!resolve_links(win32::widen(name), path)) return SaveResult::failed;
    path = full_path(path);
    DWORD attr = GetFileAttributesW(path.c_str());
    bool exists = attr != INVALID_FILE_ATTRIBUTES;
    if (exists && ((attr & FILE_ATTRIBUTE_DIRECTORY) || !writable(path))) return SaveResult::failed;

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

std::FILE* open_own_file(const std::string& name, std::string& why) {
    std::wstring path;
    if (!resolve_links(win32::widen(name), path)) {
        why = "a link of another user's";
        return nullptr;
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = "cannot open it (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    const char* wrong = nullptr;
    if (GetFileType(h) != FILE_TYPE_DISK)
        wrong = "not a file";  // a pipe, a device
    else if (existed && !owned_by_player(path))
        wrong = "a file of another user's";  // its owner would read all that was typed
    else if (!SetEndOfFile(h))
        wrong = "cannot empty it";
    int fd = wrong ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    std::FILE* f = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (!f) {
        why = wrong ? wrong : "cannot open it";
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
    }
    return f;
}

}  // namespace bgz
