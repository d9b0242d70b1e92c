// Parses arbitrary command lines and environments: the input is fields
// split at NUL bytes, the first three the values of BGZ_SITE, BGZ_ENCODING
// and BGZ_FETCH_TIMEOUT (empty: unset), the rest the arguments. Whatever is
// accepted is a setting the game can use: a plain web address, a time
// limit in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "io/url.h"

namespace {

bool plain_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           std::strchr("-._~:/", ch) != nullptr;
}

void check_site(const std::string& site) {
    if (site.rfind("http://", 0) != 0 && site.rfind("https://", 0) != 0) std::abort();
    for (char ch : site)
        if (!plain_char(ch)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bgz;
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    while (fields.size() < 3) fields.emplace_back();
    const char* names[] = {"BGZ_SITE", "BGZ_ENCODING", "BGZ_FETCH_TIMEOUT"};
    std::vector<const char*> argv = {"bgz"};
    for (size_t i = 3; i < fields.size(); ++i) argv.push_back(fields[i].c_str());

    SettingsResult r = parse_settings(static_cast<int>(argv.size()), argv.data(), [&](const char* name) -> const char* {
        for (int i = 0; i < 3; ++i)
            if (std::strcmp(name, names[i]) == 0) return fields[i].empty() ? nullptr : fields[i].c_str();
        return nullptr;
    });
    switch (r.action) {
    case SettingsResult::run:
        check_site(r.settings.site);
        if (!valid_site(r.settings.site)) std::abort();
        if (r.settings.fetch_timeout_s < 1 || r.settings.fetch_timeout_s > 3600) std::abort();
        break;
    case SettingsResult::error:
    case SettingsResult::help:
    case SettingsResult::version:
        if (r.message.empty()) std::abort();
        break;
    }
    // The address check on its own: what it accepts is plain.
    if (valid_site(fields[0])) check_site(fields[0]);
    return 0;
}
