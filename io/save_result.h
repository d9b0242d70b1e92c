// What became of a file the game asked to replace.
#pragma once

namespace bgz {

enum class SaveResult {
    saved,  // the file holds the new bytes, and they are on the disk
    failed,  // nothing was written: the file is as it was
    unsynced,  // the file holds the new bytes (the swap was done), but the
               // folder could not be synced: a crash may bring the old back
};

}  // namespace bgz
