#include "testing/script_console.h"

#include "text/encoding.h"
#include "drivers/file_replace.h"
#include "drivers/resources.h"
#include "term/line_input.h"

namespace bgz {

// ---- Screen

Cell Screen::cell(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0) return Cell{};
    const auto& line = cells_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(line.size())) return Cell{};
    return line[static_cast<size_t>(col)];
}

void Screen::put(int row, int col, const std::string& glyph, int width, int colour) {
    if (row >= rows()) cells_.resize(static_cast<size_t>(row) + 1);
    auto& line = cells_[static_cast<size_t>(row)];
    if (static_cast<int>(line.size()) < col + width) line.resize(static_cast<size_t>(col + width));
    line[static_cast<size_t>(col)] = Cell{glyph, colour};
    for (int i = 1; i < width; ++i) line[static_cast<size_t>(col + i)] = Cell{"", colour};
}

std::string Screen::text(int row) const {
    if (row < 0 || row >= rows()) return "";
    std::string out;
    for (const Cell& c : cells_[static_cast<size_t>(row)]) out += c.glyph;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Screen::text() const {
    std::string out;
    int last = rows() - 1;
    while (last >= 0 && text(last).empty()) --last;
    for (int r = 0; r <= last; ++r) {
        out += text(r);
        if (r < last) out += '\n';
    }
    return out;
}

int Screen::find_row(const std::string& needle) const {
    for (int r = 0; r < rows(); ++r)
        if (text(r).find(needle) != std::string::npos) return r;
    return -1;
}

int Screen::find_col(int row, const std::string& needle) const {
    if (row < 0 || row >= rows()) return -1;
    const auto& line = cells_[static_cast<size_t>(row)];
    for (size_t start = 0; start < line.size(); ++start) {
        if (line[start].glyph.empty()) continue;
        std::string joined;
        for (size_t i = start; i < line.size() && joined.size() < needle.size(); ++i)
            joined += line[i].glyph;
        if (joined.compare(0, needle.size(), needle) == 0) return static_cast<int>(start);
    }
    return -1;
}

// ---- key frames

std::set<int> parse_key_frame(const std::string& frame) {
    std::set<int> keys;
    for (size_t i = 0; i < frame.size(); ++i) {
        char ch = frame[i];
        if (ch == '^') {
            keys.insert(vk_control);
            continue;
        }
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        keys.insert(static_cast<unsigned char>(ch));
    }
    return keys;
}

// ---- ScriptConsole

ScriptConsole::ScriptConsole() {
    line_input_ = new LineInput([this](std::string& line) {
        const Answer* a = feed_.take(Answer::line);
        if (!a) return false;
        line = a->text;
        // The terminal echoes the line as it is typed.
        draw(line + "\n");
        return true;
    });
}

ScriptConsole::~ScriptConsole() { delete line_input_; }

ScriptConsole& ScriptConsole::keys(std::initializer_list<std::string> frames) {
    for (const auto& f : frames) key(f);
    return *this;
}

ScriptConsole& ScriptConsole::key(const std::string& frame, int times) {
    Answer a(Answer::key);
    a.held = parse_key_frame(frame);
    for (int i = 0; i < times; ++i) feed_.push(a);
    return *this;
}

void ScriptConsole::hold_pattern(std::function<std::string(long long)> pattern) {
    if (!pattern) {
        feed_.hold_pattern(nullptr);
        return;
    }
    feed_.hold_pattern([pattern = std::move(pattern)](int vk, long long ms) {
        return parse_key_frame(pattern(ms)).count(vk) > 0;
    });
}

void ScriptConsole::input(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        Answer a(Answer::line);
        a.text = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        feed_.push(std::move(a));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

std::vector<Screen> ScriptConsole::waits() const {
    std::vector<Screen> out;
    for (const auto& s : snapshots_)
        if (std::string(s.reason) == "wait") out.push_back(s.screen);
    return out;
}

void ScriptConsole::snapshot(const char* reason) { snapshots_.push_back({screen_, now_, reason}); }

void ScriptConsole::write(std::string_view utf8) {
    unseen_.wrote(utf8);
    transcript_.append(utf8.data(), utf8.size());
    draw(utf8);
}

void ScriptConsole::draw(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead == '\n') {
            ++row_;
            col_ = 0;
            ++i;
            continue;
        }
        size_t len = static_cast<size_t>(utf8_sequence_length(lead));
        if (i + len > utf8.size()) len = utf8.size() - i;
        std::string glyph(utf8.substr(i, len));
        int width = gbk_width(glyph);
        screen_.put(row_, col_, glyph, width, colour_);
        col_ += width;
        i += len;
    }
}

void ScriptConsole::set_colour(int attr) { colour_ = attr; }

void ScriptConsole::clear() {
    if (unseen_.unseen())
        snapshot("hold");
    else if (screen_.rows() > 0)
        snapshot("clear");
    unseen_.seen();
    screen_ = Screen{};
    row_ = col_ = 0;
}

void ScriptConsole::show_cursor(bool visible) { cursor_ = visible; }

void ScriptConsole::wait_key() {
    unseen_.seen();
    snapshot("wait");
    if (!feed_.take(Answer::key)) throw ScriptEnd{"keys"};
    ++wait_count_;
    last_wait_end_ = now_;
}

bool ScriptConsole::held(int vk) { return feed_.held(vk, now_ - last_wait_end_); }

void ScriptConsole::swallow_held() { feed_.swallow(); }

std::string ScriptConsole::read_token() {
    unseen_.seen();
    snapshot("read");
    auto token = line_input_->token();
    if (!token) throw ScriptEnd{"input"};
    transcript_ += *token + "\n";
    return *token;
}

std::optional<long long> ScriptConsole::read_int() {
    unseen_.seen();
    snapshot("read");
    auto n = line_input_->integer();
    if (n.eof) throw ScriptEnd{"input"};
    return n.value;
}

void ScriptConsole::sleep_ms(int ms) {
    unseen_.seen();
    if (ms >= 100) snapshot("sleep");
    sleeps_.push_back(ms);
    now_ += ms;
}

void ScriptConsole::notice_box(std::string_view text, std::string_view caption) {
    unseen_.seen();
    snapshot("notice");
    notices_.push_back({std::string(text), std::string(caption)});
}

std::optional<std::string> ScriptConsole::fetch(const std::string& url) {
    unseen_.seen();
    fetched_.push_back(url);
    if (on_fetch) {
        if (const char* body = on_fetch(url)) return std::string(body);
    }
    return std::nullopt;
}

void ScriptConsole::open_url(const std::string& url) {
    unseen_.seen();
    opened_.push_back(url);
}

SaveResult ScriptConsole::save_file(const std::string& name, std::string_view bytes) { return replace_file(name, bytes); }

std::optional<std::string> ScriptConsole::read_resource(const std::string& name) { return read_resource_file(name); }

std::vector<std::string> ScriptConsole::resource_folders() { return resource_folder_names(); }

void ScriptConsole::quit(int status) { throw ScriptQuit{status}; }

}  // namespace bgz
