#include "platform/replay/recording_file.h"

#include <cerrno>
#include <cstring>

namespace bgz {

ReadRecording read_recording_file(const std::string& path) {
    ReadRecording bad;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        bad.error = std::string("无法读取:") + std::strerror(errno);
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
        bad.error = "无法读取";
        return bad;
    }
    return read_recording(bytes);
}

bool RecordingFile::open(const std::string& path, std::string& why) {
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) why = std::strerror(errno);
    return f_ != nullptr;
}

RecordingFile::~RecordingFile() {
    if (f_) std::fclose(f_);
}

void RecordingFile::write(std::string_view bytes) {
    if (!f_) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f_);
    // Out of the process at once: a signal that ends the game leaves it all.
    std::fflush(f_);
}

}  // namespace bgz
