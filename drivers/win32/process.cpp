// The update download (curl.exe) and the browser, started without a
// command interpreter: CreateProcessW with a quoted command line, and
// ShellExecuteW.
#include "drivers/process.h"

#include "io/url.h"

// <windows.h> first: the other system headers need it.
#include "text/win32/windows_api.h"

#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "drivers/win32/process_win32.h"
#include "text/win32/wide.h"

namespace bgz {

namespace win32 {

std::wstring quote_argument(const std::wstring& arg) {
    // Backslashes double only where a quote follows them: an escaped quote
    // inside, or the closing quote.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        if (ch == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

namespace {

// Opens a file or the null device as a handle the child may inherit.
HANDLE inheritable(const std::wstring& name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof sa;
    sa.bInheritHandle = TRUE;
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void close(HANDLE h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// curl.exe from the system directory (Windows 10 and later ship it), else
// from PATH; never from the working directory, where anyone may put one.
std::wstring find_curl() {
    wchar_t dir[MAX_PATH];
    UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        std::wstring path = std::wstring(dir, n) + L"\\curl.exe";
        DWORD attr = GetFileAttributesW(path.c_str());
        if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) return path;
    }
    DWORD len = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (len == 0) return L"";
    std::wstring search(len, L'\0');
    len = GetEnvironmentVariableW(L"PATH", search.data(), len);
    search.resize(len);
    wchar_t found[MAX_PATH];
    // With an explicit path SearchPathW looks in those directories only.
    DWORD m = SearchPathW(search.c_str(), L"curl.exe", nullptr, MAX_PATH, found, nullptr);
    if (m == 0 || m >= MAX_PATH) return L"";
    return std::wstring(found, m);
}

// Reads the child's output from a pipe, at most max bytes: the rest is
// never read, and the child is stopped there.
struct Answer {
    HANDLE pipe, process;
    size_t max;
    std::string bytes;
    bool full = false;
};

DWORD WINAPI read_answer(void* param) {
    Answer& a = *static_cast<Answer*>(param);
    char buf[1024];
    DWORD n = 0;
    while (a.bytes.size() < a.max) {
        DWORD want = static_cast<DWORD>(std::min(sizeof buf, a.max - a.bytes.size()));
        if (!ReadFile(a.pipe, buf, want, &n, nullptr) || n == 0) break;
        a.bytes.append(buf, n);
    }
    if (a.bytes.size() >= a.max) {
        a.full = true;
        TerminateProcess(a.process, 1);
    }
    return 0;
}

// A job that ends its processes when the game's handle to it closes, as it
// does when the game ends in any way (Ctrl+C and a closed window end the
// game from the console's event thread): no download outlives the game.
HANDLE job_that_ends_with_the_game() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

}  // namespace

std::optional<std::string> run_to_memory(const std::wstring& program, const std::vector<std::wstring>& args,
                                         int timeout_s, size_t max_bytes) {
    HANDLE null_in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE null_err = inheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    // The child writes into a pipe that the game reads, so that the game
    // counts the bytes itself; only the write end is inherited.
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE from_child = INVALID_HANDLE_VALUE, to_game = INVALID_HANDLE_VALUE;
    bool piped =
        CreatePipe(&from_child, &to_game, &inherit, 0) && SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);

    std::wstring cmd = quote_argument(program);
    for (const std::wstring& arg : args) cmd += L" " + quote_argument(arg);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = to_game;
    si.hStdError = null_err;
    PROCESS_INFORMATION pi{};
    // CREATE_NO_WINDOW: the child gets no console, so it neither draws on
    // the game's window nor receives its Ctrl+C. Suspended until it is in
    // the job.
    HANDLE job = job_that_ends_with_the_game();
    bool started = piped && !program.empty() &&
                   CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &si, &pi);
    close(to_game);  // the child's copy alone keeps the pipe open
    std::optional<std::string> result;
    if (started) {
        if (job) AssignProcessToJobObject(job, pi.hProcess);
        ResumeThread(pi.hThread);
        CloseHandle(pi.hThread);
        Answer answer{from_child, pi.hProcess, max_bytes, "", false};
        HANDLE reader = CreateThread(nullptr, 0, read_answer, &answer, 0, nullptr);
        DWORD limit = static_cast<DWORD>(timeout_s < 1 ? 1 : timeout_s) * 1000;
        if (!reader || WaitForSingleObject(pi.hProcess, limit) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
        if (reader) {
            // The pipe ends with the child, and so does the read.
            WaitForSingleObject(reader, INFINITE);
            CloseHandle(reader);
        }
        // Its first max_bytes are good however much more would have come
        // (curl --fail writes only the body of an answer that succeeded).
        DWORD code = 1;
        if (reader && (answer.full || (GetExitCodeProcess(pi.hProcess, &code) && code == 0)))
            result = std::move(answer.bytes);
        CloseHandle(pi.hProcess);
    }
    close(from_child);
    if (job) CloseHandle(job);
    close(null_in);
    close(null_err);
    return result;
}

}  // namespace win32

std::optional<std::string> run_fetch(const std::string& url, int timeout_s, const FetchWatch&) {
    // A bad address runs nothing.
    std::wstring curl = valid_site(url) ? win32::find_curl() : L"";
    std::vector<std::wstring> args;
    for (const std::string& arg : fetch_arguments(url, timeout_s)) args.push_back(win32::widen(arg));
    // curl's own limit normally ends it in time; the wait is the backstop.
    return win32::run_to_memory(curl, args, timeout_s, fetch_max_bytes);
}

void run_open_url(const std::string& url) {
    if (!valid_site(url)) return;
    ShellExecuteW(nullptr, L"open", win32::widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace bgz
