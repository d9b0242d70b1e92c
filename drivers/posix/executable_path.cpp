/*
 * Finds the running program's path by the means each platform offers and returns its parent
 * folder; a failed lookup gives an empty path.
 */
#include "drivers/executable_path.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace bgz {

std::filesystem::path executable_folder() {
    std::error_code ec;
    std::filesystem::path exe;
#if defined(__APPLE__)
    uint32_t size = 0;
    // With no room offered, this call only stores the needed size, which the second call then
    // uses.
    _NSGetExecutablePath(nullptr, &size);
    std::string buf(size, '\0');
    if (_NSGetExecutablePath(buf.data(), &size) != 0) return {};
    exe = std::filesystem::canonical(buf.c_str(), ec);
#elif defined(__FreeBSD__) || defined(__DragonFly__)
    // The -1 stands for the calling process.
    int mib[4] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
    char buf[PATH_MAX];
    size_t size = sizeof buf;
    if (sysctl(mib, 4, buf, &size, nullptr, 0) != 0) return {};
    exe = buf;
#else
    // Linux and the systems that mimic its /proc.
    exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
    // ec stays clear in the sysctl branch, which reports its failure by returning early.
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

}  // namespace bgz
