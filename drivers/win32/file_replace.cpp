// Replacing a file with a flushed temporary file and ReplaceFileW (which
// keeps the old file's attributes and security) or, for a new file,
// MoveFileExW with write-through.
#include "drivers/file_replace.h"

// <windows.h> first: the other system headers need it.
#include "text/win32/windows_api.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/win32/write_all.h"
#include "text/win32/wide.h"

namespace bgz {

namespace {

constexpr int max_name_tries = 16;

// True when the account running the game owns the reparse point (a
// symbolic link, a junction) name: as its user, or as the owner it gives
// the files it makes (an elevated administrator's belong to the
// Administrators group).
bool owned_by_player(const std::wstring& name) {
    HANDLE h = CreateFileW(name.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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

// The name a link names: a symbolic link's or a junction's target, made
// whole against the link's folder when it is relative. False for any
// other reparse point (a file kept in the cloud, a deduplicated one),
// which is a file, not a link.
bool link_target(const std::wstring& link, std::wstring& target) {
    HANDLE h = CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<BYTE> buf(16 * 1024);  // MAXIMUM_REPARSE_DATA_BUFFER_SIZE
    DWORD got = 0;
    BOOL ok = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(), static_cast<DWORD>(buf.size()), &got,
                              nullptr);
    CloseHandle(h);
    // The reparse data: its tag, then for these two kinds the offsets and
    // lengths (in bytes) of the names in the path buffer that follows.
    constexpr DWORD tag_mount_point = 0xA0000003, tag_symlink = 0xA000000C;
    constexpr size_t names_at = 8, symlink_path_at = names_at + 12, mount_path_at = names_at + 8;
    if (!ok || got < mount_path_at) return false;
    DWORD tag;
    std::memcpy(&tag, buf.data(), sizeof tag);
    if (tag != tag_symlink && tag != tag_mount_point) return false;
    size_t path_at = tag == tag_symlink ? symlink_path_at : mount_path_at;
    WORD offset, length;
    std::memcpy(&offset, buf.data() + names_at, sizeof offset);
    std::memcpy(&length, buf.data() + names_at + 2, sizeof length);
    ULONG flags = 0;
    if (tag == tag_symlink) std::memcpy(&flags, buf.data() + names_at + 8, sizeof flags);
    if (path_at + offset + length > got) return false;
    target.assign(reinterpret_cast<const wchar_t*>(buf.data() + path_at + offset), length / sizeof(wchar_t));
    if (target.rfind(L"\\??\\", 0) == 0) target.erase(0, 4);  // the NT namespace's prefix
    if (tag == tag_symlink && (flags & 1)) {  // SYMLINK_FLAG_RELATIVE
        size_t slash = link.find_last_of(L"\\/");
        target = (slash == std::wstring::npos ? std::wstring() : link.substr(0, slash + 1)) + target;
    }
    return !target.empty();
}

// The file a reparse point (or a chain of them) ends at; the name itself
// when it is none or is not there yet. Nothing when any link of the chain
// is someone else's: the game writes through the player's own links only.
bool resolve_links(const std::wstring& name, std::wstring& path) {
    constexpr int max_links = 16;  // a longer chain is a loop
    path = name;
    for (int i = 0; i <= max_links; ++i) {
        DWORD attr = GetFileAttributesW(path.c_str());
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        std::wstring next;
        if (!link_target(path, next)) return true;  // a file that is a reparse point of another kind
        if (!owned_by_player(path)) return false;
        path = next;
    }
    return false;
}

// An existing file gets new bytes only when the player may write it: a
// read-only one is a failure. Opened without truncation: nothing changes.
bool writable(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
        tmp = path + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
              std::to_wstring(GetTickCount64());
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
            ok = ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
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
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
