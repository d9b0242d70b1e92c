// Recordings as files: read whole within the reader's bound, and written
// through as the run goes. Standard C files, so every system has them.
#pragma once

#include <cstdio>
#include <string>

#include "replay/recording.h"

namespace bgz {

// Reads and checks the recording in the file; bad, with why, when the file
// cannot be read, is too large, or is no recording this game plays.
ReadRecording read_recording_file(const std::string& path);

// A file the recording goes to, each piece handed on at once.
class RecordingFile {
public:
    // Creates or empties the file, as saves are written (open_own_file);
    // false, with why, when it cannot.
    bool open(const std::string& path, std::string& why);
    ~RecordingFile();
    // Once a piece cannot be written whole (a full disk, a file size limit),
    // nothing more is: the file plays up to its last check before that.
    void write(std::string_view bytes);
    // Why the recording stopped being written; empty while it is whole.
    const std::string& failure() const { return failure_; }

private:
    std::FILE* f_ = nullptr;
    std::string failure_;
};

}  // namespace bgz
