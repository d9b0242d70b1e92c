/*
 * Turns environment variables and command-line options into one Settings value, checking each text
 * before it is stored. parse_settings sends both sources through apply, the environment first, so
 * an option overwrites what a variable set. apply picks the check by the setting's name and
 * supplies the error message. The first bad input ends the parse. Nothing is printed here, and the
 * shared object behind settings() is not touched: the outcome travels in SettingsResult alone.
 */
#include "core/settings.h"

#include <cstdlib>
#include <string>

namespace bgz {

Settings& settings() {
    static Settings s;
    return s;
}

namespace {

const char* const help_text =
    "用法: bgz [选项]\n"
    "Usage: bgz [options]\n"
    "\n"
    "  --site URL           the game's website, for the update check and the\n"
    "                       download page (http or https; env BGZ_SITE)\n"
    "  --encoding ENC       terminal output encoding: gbk or utf-8\n"
    "                       (env BGZ_ENCODING; default: the locale's)\n"
    "  --fetch-timeout SEC  time limit of the update download in seconds\n"
    "                       (env BGZ_FETCH_TIMEOUT; default 10)\n"
    "  --help               this text\n"
    "  --version            the game's version\n";

}  // namespace

bool valid_site(std::string_view url) {
    std::string_view rest;
    if (url.substr(0, 7) == "http://")
        rest = url.substr(7);
    else if (url.substr(0, 8) == "https://")
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest[0] == '/') return false;
    // Only what a host, a port and a path need: everything else (blanks,
    // quotes, $ ( ) ; & | < > * ? and the like) is refused.
    for (char ch : rest) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                     ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == ':' || ch == '/';
        if (!plain) return false;
    }
    return true;
}

namespace {

// Compares in lower case, so "UTF-8" and "utf8" both match. out keeps its old value when the name
// is unknown.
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

bool parse_timeout(const std::string& v, int& out) {
    // Four characters are enough for 3600, and with the digit check below they keep std::stoi from
    // throwing. "0010" passes as 10, while "00010" is refused for its length.
    if (v.empty() || v.size() > 4) return false;
    for (char ch : v)
        if (ch < '0' || ch > '9') return false;
    int n = std::stoi(v);
    if (n < 1 || n > 3600) return false;
    out = n;
    return true;
}

// Applies one setting by its name; false with a message when it is bad.
bool apply(Settings& s, const std::string& name, const std::string& value, std::string& message) {
    if (name == "site") {
        if (!valid_site(value)) {
            message = "bgz: the website address must be an http:// or https:// URL: " + value;
            return false;
        }
        s.site = value;
        while (s.site.size() > 8 && s.site.back() == '/') s.site.pop_back();
    } else if (name == "encoding") {
        if (!parse_encoding(value, s.encoding)) {
            message = "bgz: the encoding must be gbk or utf-8: " + value;
            return false;
        }
    } else if (name == "fetch-timeout") {
        if (!parse_timeout(value, s.fetch_timeout_s)) {
            message = "bgz: the fetch timeout must be a whole number of seconds from 1 to 3600: " + value;
            return false;
        }
    }
    // A name without a branch above also ends here as a success, so a new entry in env_names needs
    // its own branch.
    return true;
}

}  // namespace

SettingsResult parse_settings(int argc, const char* const* argv,
                              const std::function<const char*(const char*)>& getenv) {
    SettingsResult r;
    static const std::pair<const char*, const char*> env_names[] = {
        {"site", "BGZ_SITE"}, {"encoding", "BGZ_ENCODING"}, {"fetch-timeout", "BGZ_FETCH_TIMEOUT"}};
    for (const auto& [name, env] : env_names) {
        const char* v = getenv(env);
        // An empty variable counts as unset. A bad one ends the parse before argv is looked at,
        // even if an option would have replaced it.
        if (v && *v && !apply(r.settings, name, v, r.message)) {
            r.message += " (from " + std::string(env) + ")";
            r.action = SettingsResult::error;
            return r;
        }
    }
    for (int i = 1; i < argc; ++i) {
        // A copy, so the name loop below still compares the same text after ++i has moved on to
        // the value.
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            r.action = SettingsResult::help;
            r.message = help_text;
            return r;
        }
        if (arg == "--version") {
            r.action = SettingsResult::version;
            r.message = std::string("bgz ") + game_version + "\n";
            return r;
        }
        std::string name, value;
        bool known = false;
        for (const auto& [n, env] : env_names) {
            std::string flag = std::string("--") + n;
            if (arg == flag) {
                if (i + 1 >= argc) {
                    r.action = SettingsResult::error;
                    r.message = "bgz: " + flag + " needs a value";
                    return r;
                }
                name = n;
                // The next argument is taken whatever it looks like: in "--site --help" the value
                // is "--help", which valid_site then refuses.
                value = argv[++i];
                known = true;
            } else if (arg.rfind(flag + "=", 0) == 0) {
                name = n;
                value = arg.substr(flag.size() + 1);
                known = true;
            }
        }
        if (!known) {
            r.action = SettingsResult::error;
            r.message = "bgz: unknown option " + arg + " (see bgz --help)";
            return r;
        }
        if (!apply(r.settings, name, value, r.message)) {
            // apply has already written the message.
            r.action = SettingsResult::error;
            return r;
        }
    }
    return r;
}

}  // namespace bgz
