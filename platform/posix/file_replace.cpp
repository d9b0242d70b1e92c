// Replacing a file with write, fsync, rename and an fsync of its folder.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix/write_all.h"

namespace bgz {

namespace {

constexpr int max_links = 16;       // a longer chain is a loop
constexpr int max_name_tries = 16;  // unique names taken by others in a row

// Follows a chain of symbolic links to the file it ends at; a chain that
// ends at a name not yet there is fine (the file is created there).
bool resolve_links(std::string& path) {
    for (int i = 0; i < max_links; ++i) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        char buf[PATH_MAX];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
        std::string target(buf, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (target[0] != '/' && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        path = target;
    }
    return false;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path under a name nobody else holds: O_EXCL never
// opens what is there already, whatever it is (a stale file, a directory,
// a link).
int create_unique(const std::string& path, std::string& name) {
    static unsigned counter = 0;
    for (int i = 0; i < max_name_tries; ++i) {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        name = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
               std::to_string(ts.tv_nsec);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The rename is only on the disk once the folder is: some file systems
// cannot sync a folder (EINVAL), which is no failure of the save.
bool sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    close(fd);
    return ok;
}

}  // namespace

SaveResult replace_file(const std::string& name, std::string_view bytes) {
    std::string path = name;
    if (!resolve_links(path)) return SaveResult::failed;
    struct stat old;
    bool exists = stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return SaveResult::failed;  // a directory, a pipe, a device

    std::string tmp;
    int fd = create_unique(path, tmp);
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
    ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return SaveResult::failed;
    }
    // Renamed: the file holds the new bytes whatever the folder's sync says.
    return sync_folder(folder_of(path)) ? SaveResult::saved : SaveResult::unsynced;
}

}  // namespace bgz
