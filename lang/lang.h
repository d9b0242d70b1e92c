// The player's language and the message catalogue. Every text the game
// shows is looked up by its Chinese original (the msgid, as gettext keys
// its catalogues); Chinese is the game's own language and needs no
// catalogue, English comes from po/en.po, compiled into the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bgz {

enum class Language { zh, en };

// The language texts are shown in; Chinese until set.
Language language();
void set_language(Language l);

// "zh" or "en" as --lang and BGZ_LANG take them.
std::optional<Language> parse_language(std::string_view name);

// The locale's messages language: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set, LANGUAGE left out under a C locale as
// gettext leaves it; English for "en" and its regions, Chinese for
// everything else (C, POSIX, zh_CN, unknown ones).
// getenv answers nullptr for an unset variable.
Language locale_language(const std::function<const char*(const char*)>& getenv);

// Marks a text for the catalogue where it is defined; it is looked up
// with tr() where it is shown.
constexpr const char* N_(const char* msgid) { return msgid; }

// The text in the given language (the msgid itself for Chinese, or when
// the catalogue lacks it).
const char* translate(Language l, const char* msgid);
// The text in the given language with its one %d or %s filled in.
std::string translate(Language l, const char* msgid, const std::string& value);
// The text in the current language.
const char* tr(const char* msgid);
std::string tr(const std::string& msgid);

// A text with a count in it, gettext's plural form: singular and plural
// msgids, a printf format with one %d.
std::string trn(const char* msgid, const char* msgid_plural, long long n);
// A format with its %d or %s filled in, in order, after the lookup.
std::string trf(const char* msgid, long long n);
std::string trf(const char* msgid, const std::string& s);
std::string trf(const char* msgid, long long a, long long b);
std::string trf(const char* msgid, const std::string& a, const std::string& b);

// Whether the current language writes a space between words: then a
// story's line breaks are written as line breaks, not as spaces.
bool spaced_words();

}  // namespace bgz
