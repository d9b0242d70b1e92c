// Replacing a file with write, fsync, rename and an fsync of its folder,
// all inside the folder held open, so that a folder swapped for another
// meanwhile changes nothing.
#include "drivers/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/posix/file_replace_posix.h"
#include "drivers/posix/write_all.h"

namespace bgz {

namespace {

constexpr int max_links = 16;  // a longer chain is a loop
constexpr int max_name_tries = 16;  // unique names taken by others in a row

class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { reset(-1); }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

void split(const std::string& path, std::string& folder, std::string& base) {
    size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a name in an open folder is: not there (false, errno ENOENT), a
// file, or a symbolic link with its owner and its text.
bool look_at(int folder, const std::string& base, struct stat& st, std::string& link) {
    char buf[PATH_MAX];
    ssize_t n;
#if defined(O_PATH) && defined(__linux__)
    // The link itself, opened: its owner and its text are read from one
    // object, which a neighbour cannot swap between the two.
    int fd = openat(folder, base.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fstat(fd, &st) == 0;
    n = ok && S_ISLNK(st.st_mode) ? readlinkat(fd, "", buf, sizeof buf) : 0;
    close(fd);
    if (!ok) return false;
#else
    if (fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    n = S_ISLNK(st.st_mode) ? readlinkat(folder, base.c_str(), buf, sizeof buf) : 0;
#endif
    if (n < 0 || static_cast<size_t>(n) >= sizeof buf) {
        errno = ENAMETOOLONG;
        return false;
    }
    link.assign(buf, static_cast<size_t>(n));
    return true;
}

// A link the game may follow: the player's own, or root's (root may write
// any file anyway, so its links give nobody more; the system's own links,
// /var/run for one, are root's).
bool trusted_link(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// Splits a path into its components, in order; empty ones and "." left out.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= path.size();) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") out.push_back(std::move(part));
        at = slash + 1;
    }
    return out;
}

// Opens the folder path names one component at a time, each without
// following a link: a symbolic link on the way is followed only when it is
// trusted, as for the file itself. Anyone else's link to a folder
// may lead into the player's own folders. links counts the links followed,
// up to max_links.
int open_folder(const std::string& path, int& links, const char*& why) {
    int fd = open(!path.empty() && path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::vector<std::string> rest = components(path);
    std::reverse(rest.begin(), rest.end());  // the next component at the back
    while (!rest.empty()) {
        std::string part = std::move(rest.back());
        rest.pop_back();
        int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
            close(fd);
            fd = next;
            continue;
        }
        struct stat st;
        std::string link;
        int error = errno;
        if (!look_at(fd, part, st, link) || !S_ISLNK(st.st_mode)) {
            close(fd);
            errno = error;
            return -1;
        }
        if (!trusted_link(st) || link.empty() || ++links > max_links) {
            why = !trusted_link(st) ? "a folder on its way is a link of another user's" : "too many links";
            close(fd);
            errno = ELOOP;
            return -1;
        }
        if (link[0] == '/') {
            close(fd);
            fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return -1;
        }
        std::vector<std::string> inside = components(link);
        rest.insert(rest.end(), inside.rbegin(), inside.rend());
    }
    return fd;
}

// Opens the folder of the file that name stands for and gives the file's
// name in it. A symbolic link, the file's or a folder's on its way, is
// followed only when the player (the effective user) or root owns it, as
// the kernel's protection for shared folders does: anyone else's link may
// point at the player's own files. A chain that ends at a name not yet
// there is fine (the file is created there). why says what refused it,
// when no system error does.
bool find_target(std::string path, Folder& folder, std::string& base, const char*& why) {
    int links = 0;
    why = nullptr;
    for (int i = 0; i <= max_links; ++i) {
        std::string dir;
        split(path, dir, base);
        if (base.empty() || base == "." || base == "..") {
            why = "not a file's name";
            return false;
        }
        folder.reset(open_folder(dir, links, why));
        if (folder.fd() < 0) return false;
        struct stat st;
        std::string link;
        if (!look_at(folder.fd(), base, st, link)) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        if (!trusted_link(st) || link.empty()) {
            why = "a link of another user's";
            return false;
        }
        path = link[0] == '/' ? link : dir + "/" + link;
    }
    why = "too many links";
    return false;
}

// A new file beside base under a name nobody else holds: O_EXCL never
// opens what is there already, whatever it is (a stale file, a directory,
// a link).
int create_unique(int folder, const std::string& base, std::string& name) {
    static unsigned counter = 0;
    for (int i = 0; i < max_name_tries; ++i) {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        name = base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
               std::to_string(ts.tv_nsec);
        int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// An existing file gets new bytes only when the player may write it: one
// that cannot be opened for writing (read-only to the player, a directory,
// a pipe, a device) is a failure. Opened without truncation, so nothing
// changes. exists false when there is no such file.
bool may_replace(int folder, const std::string& base, bool& exists, struct stat& old) {
    exists = fstatat(folder, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists) return errno == ENOENT;
    if (!S_ISREG(old.st_mode)) return false;
    int fd = openat(folder, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool same = fstat(fd, &old) == 0 && S_ISREG(old.st_mode);
    close(fd);
    return same;
}

}  // namespace

namespace posix {

SaveResult replace_file(const std::string& name, std::string_view bytes, SyncFolder sync_folder) {
    Folder folder;
    std::string base;
    const char* why;
    if (!find_target(name, folder, base, why)) return SaveResult::failed;
    bool exists;
    struct stat old;
    if (!may_replace(folder.fd(), base, exists, old)) return SaveResult::failed;

    std::string tmp;
    int fd = create_unique(folder.fd(), base, tmp);
    if (fd < 0) return SaveResult::failed;
    bool ok = true;
    if (exists) {
        // The owner can only be kept by a privileged player; the mode always.
        int owner_kept = fchown(fd, old.st_uid, old.st_gid);
        (void)owner_kept;
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && posix::write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && renameat(folder.fd(), tmp.c_str(), folder.fd(), base.c_str()) == 0;
    if (!ok) {
        unlinkat(folder.fd(), tmp.c_str(), 0);
        return SaveResult::failed;
    }
    // Renamed: the file holds the new bytes whatever the folder's sync
    // says. Some file systems cannot sync a folder (EINVAL), which is no
    // failure of the save.
    if (sync_folder(folder.fd()) == 0 || errno == EINVAL || errno == ENOTSUP) return SaveResult::saved;
    return SaveResult::unsynced;
}

}  // namespace posix

SaveResult replace_file(const std::string& name, std::string_view bytes) {
    return posix::replace_file(name, bytes, fsync);
}

std::FILE* open_own_file(const std::string& name, std::string& why) {
    Folder folder;
    std::string base;
    const char* refused;
    if (!find_target(name, folder, base, refused)) {
        why = refused ? refused : std::strerror(errno);
        return nullptr;
    }
    // Never blocking (a FIFO with nobody at its end), never a terminal
    // taken as the controlling one, never through a link put there since.
    int fd =
        openat(folder.fd(), base.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == ELOOP ? "a link of another user's" : errno == ENXIO ? "not a file" : std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    const char* wrong = nullptr;
    if (fstat(fd, &st) != 0)
        wrong = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        wrong = S_ISDIR(st.st_mode) ? "a folder" : "not a file";
    else if (st.st_uid != geteuid())
        wrong = "a file of another user's";  // its owner would read all that was typed
    int flags = fcntl(fd, F_GETFL);
    if (!wrong && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0))
        wrong = std::strerror(errno);
    std::FILE* f = wrong ? nullptr : fdopen(fd, "wb");
    if (!f) {
        why = wrong ? wrong : std::strerror(errno);
        close(fd);
    }
    return f;
}

}  // namespace bgz
