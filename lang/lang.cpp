/*
 * Looks up messages by their zh text, which serves as both key and fallback: English comes from a
 * sorted catalogue, and a msgid it lacks is returned unchanged. tr, trn, trf and spaced_words
 * share one current language, zh until set_language() changes it. Formats are translated first and
 * filled afterwards, so the catalogue key keeps its %d and %s.
 */
#include "lang/lang.h"

#include <cstring>
#include <initializer_list>

#include "lang/catalogue.h"

namespace bgz {

namespace {

Language current = Language::zh;

// Replaces the %d and %s of a format with the values, in order.
std::string fill(const char* format, std::initializer_list<std::string> values) {
    std::string out = format;
    auto v = values.begin();
    for (size_t i = 0; i + 1 < out.size() && v != values.end(); ++i)
        if (out[i] == '%' && (out[i + 1] == 'd' || out[i + 1] == 's')) {
            out.replace(i, 2, *v);
            // Resumes after the inserted text, so a %s inside a value stays literal. An empty
            // value adds a wrapped -1, which the loop's ++i undoes.
            i += v->size() - 1;
            ++v;
        }
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// Binary search over the half-open range [low, high); it relies on entries sorted in strcmp order.
const CatalogueEntry* find_entry(const Catalogue& c, const char* msgid) {
    size_t low = 0, high = c.size;
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        int order = std::strcmp(c.entries[mid].msgid, msgid);
        if (order == 0) return &c.entries[mid];
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

Language language() { return current; }
void set_language(Language l) { current = l; }

std::optional<Language> parse_language(std::string_view name) {
    if (name == "zh") return Language::zh;
    if (name == "en") return Language::en;
    return std::nullopt;
}

Language locale_language(const std::function<const char*(const char*)>& getenv) {
    auto set = [&](const char* name) -> std::string_view {
        const char* v = getenv(name);
        return v ? v : "";
    };
    // These views point into the strings getenv returns, so those must stay valid across its later
    // calls.
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale.empty()) locale = set(name);
    // As gettext does, LANGUAGE counts unless the locale is C: a list,
    // "en_GB:zh", whose first entry decides.
    const bool c_locale = locale == "C" || locale == "POSIX" || starts_with(locale, "C.");
    std::string_view chosen = c_locale ? locale : set("LANGUAGE");
    if (chosen.empty()) chosen = locale;
    // With LANG=zh_CN and LANGUAGE=en_GB:zh this leaves en_GB, so English is chosen; without a
    // colon, npos keeps the whole name.
    chosen = chosen.substr(0, chosen.find(':'));
    return starts_with(chosen, "en") ? Language::en : Language::zh;
}

const char* translate(Language l, const char* msgid) {
    if (l == Language::zh) return msgid;
    const CatalogueEntry* e = find_entry(english_catalogue, msgid);
    return e ? e->msgstr : msgid;
}

std::string translate(Language l, const char* msgid, const std::string& value) {
    return fill(translate(l, msgid), {value});
}

const char* tr(const char* msgid) { return translate(current, msgid); }
// Returns a copy, since an untranslated msgid comes back as a pointer into the argument.
std::string tr(const std::string& msgid) { return tr(msgid.c_str()); }

std::string trn(const char* msgid, const char* msgid_plural, long long n) {
    // The caller's forms serve zh and any English msgid without an entry; 0 takes the plural. Only
    // the singular msgid is looked up.
    const char* format = n == 1 ? msgid : msgid_plural;
    if (current == Language::en) {
        if (const CatalogueEntry* e = find_entry(english_catalogue, msgid))
            format = n == 1 || !e->msgstr_plural ? e->msgstr : e->msgstr_plural;
    }
    return fill(format, {std::to_string(n)});
}

std::string trf(const char* msgid, long long n) { return translate(current, msgid, std::to_string(n)); }
std::string trf(const char* msgid, const std::string& s) { return translate(current, msgid, s); }
std::string trf(const char* msgid, long long a, long long b) {
    return fill(tr(msgid), {std::to_string(a), std::to_string(b)});
}
std::string trf(const char* msgid, const std::string& a, const std::string& b) { return fill(tr(msgid), {a, b}); }

bool spaced_words() { return current == Language::en; }

}  // namespace bgz
