/*
 * Finds and reads the notice files: notice_folders() builds the candidates, notice_folder() takes
 * the first that holds a notice, and read_resource_file() opens the file there. Nothing is cached,
 * so each call searches the disk again.
 */
#include "drivers/resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "drivers/executable_path.h"
#include "lang/lang.h"

namespace bgz {

namespace {
const char* const resource_files[] = {"notice1.bgz", "notice2.bgz"};
}

std::vector<std::filesystem::path> notice_folders() {
    std::vector<std::filesystem::path> folders{std::filesystem::path(".") / "strings"};
    const std::filesystem::path exe = executable_folder();
    if (!exe.empty()) {
        folders.push_back(exe / "strings");
        std::filesystem::path share = (exe / BGZ_NOTICES_FROM_BINARY).lexically_normal();
        // Both sides are normalised, so a macro that leads back to exe / "strings" adds no second
        // entry.
        if (share != folders.back().lexically_normal()) folders.push_back(share);
    }
    return folders;
}

std::optional<std::filesystem::path> notice_folder() {
    for (const std::filesystem::path& folder : notice_folders()) {
        // With an error code passed, a folder that is missing or cannot be read counts as empty
        // instead of throwing.
        std::error_code ec;
        for (const std::filesystem::path& in : {folder / "en", folder}) {
            // Outside English the en subfolder is passed over, so notices in ./strings/en alone do
            // not end the search.
            if (in != folder && language() != Language::en) continue;
            for (const char* name : resource_files)
                if (std::filesystem::is_regular_file(in / name, ec)) return in;
        }
    }
    return std::nullopt;
}

std::optional<ResourceText> read_resource_file(const std::string& name) {
    std::optional<std::filesystem::path> folder = notice_folder();
    if (!folder) return std::nullopt;
    std::ifstream in(*folder / name, std::ios::binary);
    if (!in) return std::nullopt;
    ResourceText file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // notice_folder() returns the en subfolder itself, so the last path part tells the language.
    file.english = folder->filename() == "en";
    return file;
}

std::vector<std::string> resource_folder_names() {
    std::vector<std::string> names;
    for (const std::filesystem::path& folder : notice_folders()) names.push_back(folder.u8string());
    return names;
}

}  // namespace bgz
