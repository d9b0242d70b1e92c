/*
 * Turns argv and the environment into a Settings and the action main takes on it. parse_settings
 * walks argv once and keeps the raw values by their index in the options table. Only then does it
 * pass them, in table order, to apply, which checks each value and stores it. Mistakes are held
 * back until the end, because --help or --version may still win and because their wording depends
 * on the language.
 */
#include "app/settings.h"

#include <array>
#include <optional>
#include <string>

#include "io/url.h"
#include "text/encoding.h"

namespace bgz {

// The language and the two recording names are left out: main uses those itself.
ConsoleOptions console_options(const Settings& s) {
    ConsoleOptions o;
    o.encoding = s.encoding;
    o.fetch_timeout_s = s.fetch_timeout_s;
    o.chord_window_ms = s.chord_window_ms;
    o.site = s.site;
    return o;
}

namespace {

// Kept untranslated here; parse_settings translates it once the language is settled. The defaults
// and ranges it quotes are repeated by hand from Settings and apply, so they have to change
// together.
const char* const help_text =
    N_("用法: bgz [选项]\n"
       "Usage: bgz [options]\n"
       "\n"
       "  --site URL           the game's website, for the update check and the\n"
       "                       download page (http or https; env BGZ_SITE)\n"
       "  --encoding ENC       terminal output encoding: gbk or utf-8\n"
       "                       (env BGZ_ENCODING; default: the locale's)\n"
       "  --fetch-timeout SEC  time limit of the update download in seconds\n"
       "                       (env BGZ_FETCH_TIMEOUT; default 10)\n"
       "  --chord-window MS    in terminals without key releases, how long a key\n"
       "                       waits for others pressed with it, 0 to 100 ms; 0:\n"
       "                       no wait, keys a moment apart act apart\n"
       "                       (env BGZ_CHORD_WINDOW; default 20)\n"
       "  --record FILE        play, and record the run into FILE as it goes\n"
       "  --replay FILE        show a recorded run in this terminal: Space pauses,\n"
       "                       + and - change the speed (1/4x to 8x), q quits\n"
       "  --lang LANG          the game's language: zh (Chinese) or en (English)\n"
       "                       (env BGZ_LANG; default: the locale's, LANGUAGE,\n"
       "                       LC_ALL, LC_MESSAGES or LANG: en* is English)\n"
       "  --help               this text\n"
       "  --version            the game's version\n"
       "\n"
       "A setting on the command line wins over its environment variable.\n");

// A null env marks a setting that only the command line can give.
struct Option {
    const char* name;  // on the command line after "--"
    const char* env;
};
// An entry's index is also its slot in parse_settings' given array, and the order here is the
// order of applying. A new option needs a branch in apply too, since apply returns true for a name
// it has no branch for.
constexpr std::array<Option, 7> options = {{
    // The language first: the messages about the others are in it.
    {"lang", "BGZ_LANG"},
    {"site", "BGZ_SITE"},
    {"encoding", "BGZ_ENCODING"},
    {"fetch-timeout", "BGZ_FETCH_TIMEOUT"},
    {"chord-window", "BGZ_CHORD_WINDOW"},
    // A run is recorded or replayed when asked for it, not by a lasting
    // environment.
    {"record", nullptr},
    {"replay", nullptr},
}};

// On false, out is untouched, so the setting keeps its earlier value. Case is folded for ASCII
// letters only, whatever the locale: "GB2312" becomes "gb2312" and selects gbk.
bool parse_encoding(const std::string& v, OutputEncoding& out) {
    std::string low;
    for (char ch : v) low += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
    if (low == "gbk" || low == "cp936" || low == "gb2312" || low == "gb18030") {
        out = OutputEncoding::gbk;
        return true;
    }
    if (low == "utf-8" || low == "utf8") {
        out = OutputEncoding::utf8;
        return true;
    }
    return false;
}

// Digits only, so a sign or a space is refused. The limit of four characters keeps std::stoi far
// from overflow, where it would throw: "0020" gives 20, "00020" is refused. On false, out is
// untouched.
bool parse_whole(const std::string& v, int low, int high, int& out) {
    if (v.empty() || v.size() > 4) return false;
    for (char ch : v)
        if (ch < '0' || ch > '9') return false;
    int n = std::stoi(v);
    if (n < low || n > high) return false;
    out = n;
    return true;
}

// Applies one setting by its name; false with a message when it is bad.
bool apply(Settings& s, const std::string& name, const std::string& value, std::string& message) {
    // The language before this setting takes effect: a bad language value is reported in the
    // locale's.
    const Language l = s.language;
    if (name == "lang") {
        std::optional<Language> given = parse_language(value);
        if (!given) {
            message = translate(l, "bgz: the language must be zh or en: %s", shown_safely(value));
            return false;
        }
        s.language = *given;
    } else if (name == "site") {
        if (!valid_site(value)) {
            message =
                translate(l, "bgz: the website address must be an http:// or https:// URL: %s", shown_safely(value));
            return false;
        }
        s.site = value;
        while (s.site.size() > 8 && s.site.back() == '/') s.site.pop_back();
    } else if (name == "encoding") {
        if (!parse_encoding(value, s.encoding)) {
            message = translate(l, "bgz: the encoding must be gbk or utf-8: %s", shown_safely(value));
            return false;
        }
    } else if (name == "fetch-timeout") {
        if (!parse_whole(value, 1, 3600, s.fetch_timeout_s)) {
            message = translate(l, "bgz: the fetch timeout must be a whole number of seconds from 1 to 3600: %s",
                                shown_safely(value));
            return false;
        }
    } else if (name == "record" || name == "replay") {
        // An empty name, as from "--record=", has to be refused: main takes an empty string to
        // mean that no recording or replay was asked for.
        if (value.empty()) {
            message = translate(l, "bgz: %s needs a file name", "--" + name);
            return false;
        }
        (name == "record" ? s.record : s.replay) = value;
    } else if (name == "chord-window") {
        if (!parse_whole(value, 0, 100, s.chord_window_ms)) {
            message = translate(l, "bgz: the chord window must be a whole number of milliseconds from 0 to 100: %s",
                                shown_safely(value));
            return false;
        }
    }
    return true;
}

}  // namespace

SettingsResult parse_settings(int argc, const char* const* argv,
                              const std::function<const char*(const char*)>& getenv) {
    SettingsResult r;
    // The command line first: what it gives, in order (a later one of the
    // same setting wins), and the first mistake in it.
    std::array<std::optional<std::string>, options.size()> given;
    // Holds the first bad value only; later ones do not replace it.
    std::string mistake;
    // A mistake of the command line itself, put in words once the
    // language is known: its format and the word it names.
    const char* argv_mistake = nullptr;
    std::string argv_mistake_word;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        bool known = false;
        for (size_t k = 0; k < options.size() && !known; ++k) {
            std::string flag = std::string("--") + options[k].name;
            if (arg == flag) {
                known = true;
                // The next word is the value even when it begins with dashes. The increment skips
                // it, so it is not read as an option itself.
                if (i + 1 < argc)
                    given[k] = argv[++i];
                else if (!argv_mistake) {
                    argv_mistake = N_("bgz: %s needs a value");
                    argv_mistake_word = flag;
                }
            } else if (arg.rfind(flag + "=", 0) == 0) {
                // Searching back from position 0 can match only at the start, so this is a prefix
                // test. For "--lang=en" the flag has 6 characters and the value starts at 7. An
                // empty value still counts as given.
                known = true;
                given[k] = arg.substr(flag.size() + 1);
            }
        }
        // A bare word that is no option's value lands here too.
        if (!known && !argv_mistake) {
            argv_mistake = N_("bgz: unknown option %s (see bgz --help)");
            argv_mistake_word = shown_safely(arg);
        }
    }

    // Each setting from the command line, else from the environment. For
    // --help and --version a bad value only leaves its default. The
    // language comes first, from the locale unless a setting names it.
    r.settings.language = locale_language(getenv);
    for (size_t k = 0; k < options.size(); ++k) {
        std::string message;
        if (given[k]) {
            // apply stands first in the condition so that it runs even after a mistake: help still
            // needs the language and encoding that were asked for.
            if (!apply(r.settings, options[k].name, *given[k], message) && mistake.empty()) mistake = message;
            continue;
        }
        const char* v = options[k].env ? getenv(options[k].env) : nullptr;
        // A variable set to the empty string counts as unset.
        if (v && *v && !apply(r.settings, options[k].name, v, message) && mistake.empty())
            mistake = message + translate(r.settings.language, " (from %s)", options[k].env);
    }
    // A mistake in the form of the command line replaces one about a value: "--encoding x --foo"
    // reports --foo.
    if (argv_mistake) mistake = translate(r.settings.language, argv_mistake, argv_mistake_word);

    // Checked only when nothing else is wrong, so that the earlier message stays.
    if (!r.settings.record.empty() && !r.settings.replay.empty() && mistake.empty())
        mistake = translate(r.settings.language, "bgz: --record and --replay cannot go together");
    // Help is tested before version, and both before the mistake, which is then dropped. With none
    // of the three, the action stays run.
    if (help) {
        r.action = SettingsResult::help;
        r.message = translate(r.settings.language, help_text);
    } else if (version) {
        r.action = SettingsResult::version;
        r.message = std::string("bgz ") + game_version + "\n";
    } else if (!mistake.empty()) {
        r.action = SettingsResult::error;
        r.message = mistake;
    }
    return r;
}

}  // namespace bgz
