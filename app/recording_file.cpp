#include "app/recording_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "drivers/file_replace.h"
#include "lang/lang.h"

namespace bgz {

ReadRecording read_recording_file(const std::string& path) {
    ReadRecording bad;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        bad.error = trf("无法读取:%s", std::strerror(errno));
        return bad;
    }
    // In pieces, and no further than one byte past the bound.
    std::string bytes;
    char buf[16384];
    size_t n;
    while (bytes.size() <= recording_max_bytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        bad.error = tr("无法读取");
        return bad;
    }
    return read_recording(std::move(bytes));
}

bool RecordingFile::open(const std::string& path, std::string& why) {
    f_ = open_own_file(path, why);
    return f_ != nullptr;
}

RecordingFile::~RecordingFile() {
    if (f_) std::fclose(f_);
}

void RecordingFile::write(std::string_view bytes) {
    if (!f_ || !failure_.empty()) return;
    errno = 0;
    bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
    // Out of the process at once: a signal that ends the game leaves it all.
    whole = std::fflush(f_) == 0 && whole;
    if (!whole) failure_ = errno ? std::strerror(errno) : "cannot write it";
}

}  // namespace bgz
