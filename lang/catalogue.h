// A compiled message catalogue: its entries sorted by msgid, bytewise.
#pragma once

#include <cstddef>

namespace bgz {

struct CatalogueEntry {
    const char* msgid;
    const char* msgstr;  // the singular form
    const char* msgstr_plural;  // the plural form, or nullptr
};

struct Catalogue {
    const CatalogueEntry* entries;
    std::size_t size;
};

// The entry of a msgid, or nullptr.
const CatalogueEntry* find_entry(const Catalogue& c, const char* msgid);

// po/en.po, compiled by the build.
extern const Catalogue english_catalogue;

}  // namespace bgz
