// Presenting a frame: the whole frame as one write, against a direct port of
// the console calls that flushes at every colour change; and the bytes a
// frame costs against the least that frame needs.
//
// The frames are the game's own: the console calls of a level-7 frame after
// the boss has woken (the whole map in sight, the spike front coming in) and
// of a level-8 frame among the pipe's obstacles, recorded once on the
// scripted console and replayed into each presentation.
//
// "ours" replays the calls into the VT writer of the terminal backend and
// writes what present() returns with one write(). "naive" keeps a stream
// buffer that every colour change flushes, as SetConsoleTextAttribute acts
// at once, and clears with a write of its own. The bytes go to /dev/null, to
// a pipe, or to a pseudo-terminal, the last two drained by a thread as a
// terminal would. Both ways start from a frame already shown, as the game's
// frames replace one another. BGZ_BENCH_SHOW_FRAMES=1 prints the frames.
#include <fcntl.h>
#ifdef __APPLE__
#include <util.h>
#else
#include <pty.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/recorded_frames.h"
#include "game/levels/levels.h"
#include "game/state/player.h"
#include "term/vt_writer.h"
#include "testing/script_console.h"
#include "text/encoding.h"

namespace {

using bgz::TerminalEncoding;
using namespace bgz::bench;

Frame level7_frame() {
    Recorder con;
    if (!play_to_the_wake(con)) return {};
    return con.last_with("规则3:不要攻击boss!");
}

Frame level8_frame() {
    bgz::reset_state();
    Recorder con;
    con.key("");  // the first frame's key
    con.key("");  // the ending's key
    // W every third frame keeps the player clear of the walls.
    con.hold_pattern([](long long ms) { return (ms + 25) / 50 % 3 == 0 ? "W" : ""; });
    try {
        bgz::case8(con);
    } catch (const bgz::ScriptEnd&) {
        // the run is over; the frame was drawn long before
    }
    return con.last_with("累计里程:130\n");
}

// Where presented bytes go, counting the write() calls and the bytes.
class Sink {
public:
    enum Kind { dev_null, pipe, pty };
    explicit Sink(Kind kind) {
        int r = -1;
        if (kind == dev_null) {
            fd_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
        } else if (kind == pipe) {
            int p[2];
            if (::pipe(p) != 0) return;
            r = p[0];
            fd_ = p[1];
        } else {
            // The game's side is the terminal device, the reader the
            // terminal emulator's side.
            if (openpty(&r, &fd_, nullptr, nullptr, nullptr) != 0) return;
        }
        if (r < 0) return;
        reader_ = std::thread([r] {
            static char buf[1 << 16];
            while (::read(r, buf, sizeof buf) > 0) {}
        });
        reader_fd_ = r;
    }
    ~Sink() {
        // Closing the writing side ends the reader: EOF on a pipe, EIO on a
        // terminal.
        if (fd_ >= 0) close(fd_);
        if (reader_.joinable()) reader_.join();
        if (reader_fd_ >= 0) close(reader_fd_);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool ok() const { return fd_ >= 0; }
    void put(std::string_view out) {
        while (!out.empty()) {
            ssize_t r = ::write(fd_, out.data(), out.size());
            ++writes;
            if (r <= 0) return;
            out.remove_prefix(static_cast<size_t>(r));
            bytes += r;
        }
    }
    void reset() { writes = bytes = 0; }

    long long writes = 0, bytes = 0;

private:
    int fd_ = -1, reader_fd_ = -1;
    std::thread reader_;
};

constexpr int term_cols = 100, term_rows = 40;

// The terminal backend's way: the frame built by the VT writer, one write.
class Ours {
public:
    Ours(TerminalEncoding encoding, Sink& sink) : vt_(encoding), sink_(sink) { vt_.set_size(term_cols, term_rows); }
    // Each time the whole frame, as after a clear for another screen: the
    // same frame again would send nothing at all.
    void show(const Frame& f) {
        vt_.invalidate();
        replay(f, vt_);
        sink_.put(vt_.present());
    }

private:
    bgz::VtWriter vt_;
    Sink& sink_;
};

// The SGR sequence the VT writer sends for a console colour, taken from the
// writer itself: "\x1b[0;NN;40m" from a fresh writer becomes "\x1b[NNm".
std::string sgr(int colour) {
    bgz::VtWriter v(TerminalEncoding::utf8);
    v.set_colour(colour);
    v.write("x");
    std::string s = v.present();
    size_t p = s.find("\x1b[0;");
    if (p == std::string::npos) return {};
    p += 4;
    return "\x1b[" + s.substr(p, s.find(';', p) - p) + "m";
}

// A direct port of the console calls: text into a stream buffer, flushed at
// every colour change before the new colour, and a clear of its own.
class Naive {
public:
    Naive(TerminalEncoding encoding, Sink& sink) : gbk_(encoding == TerminalEncoding::gbk), sink_(sink) {
        for (int c = 0; c < 16; ++c) sgr_[c] = sgr(c);
    }
    void write(std::string_view utf8) {
        if (!gbk_) {
            buf_ += utf8;
            return;
        }
        // Converted once per text, as fast as the writer's glyph cache.
        auto it = gbk_cache_.find(std::string(utf8));
        if (it == gbk_cache_.end()) it = gbk_cache_.emplace(std::string(utf8), bgz::utf8_to_gbk(utf8)).first;
        buf_ += it->second;
    }
    void set_colour(int attr) {
        if (attr == colour_) return;
        flush();
        colour_ = attr;
        buf_ += sgr_[attr & 15];
    }
    void clear() {
        flush();
        sink_.put("\x1b[H\x1b[2J");
    }
    void show(const Frame& f) {
        replay(f, *this);
        flush();
    }

private:
    void flush() {
        if (buf_.empty()) return;
        sink_.put(buf_);
        buf_.clear();
    }
    bool gbk_;
    Sink& sink_;
    std::string buf_;
    std::string sgr_[16];
    std::unordered_map<std::string, std::string> gbk_cache_;
    int colour_ = -1;
};

// The least bytes a frame needs: its glyphs in the terminal's encoding, one
// colour sequence ("\x1b[NNm", five bytes) per run of visible glyphs in one
// colour (a blank shows no colour, so it never breaks a run), its line
// breaks, and one clear ("\x1b[H\x1b[J").
long long least_bytes(const Frame& f, TerminalEncoding encoding) {
    long long n = 6;
    int colour = bgz::colour_plain_white, shown = -1;
    for (const Op& op : f) {
        if (op.kind == Op::set_colour) colour = op.colour;
        if (op.kind != Op::write) continue;
        const std::string& s = op.text;
        for (size_t i = 0; i < s.size();) {
            size_t len = static_cast<size_t>(bgz::utf8_sequence_length(static_cast<unsigned char>(s[i])));
            std::string_view g(s.data() + i, std::min(len, s.size() - i));
            i += g.size();
            if (g != "\n" && g != " " && colour != shown) {
                n += 5;
                shown = colour;
            }
            n += encoding == TerminalEncoding::gbk ? bgz::gbk_width(g) : static_cast<long long>(g.size());
        }
    }
    return n;
}

template <class Presenter>
void present(benchmark::State& state, const Frame* frame, TerminalEncoding encoding, Sink::Kind kind) {
    if (frame->empty()) {
        state.SkipWithError("the frame was not reached");
        return;
    }
    Sink sink(kind);
    if (!sink.ok()) {
        state.SkipWithError("no sink");
        return;
    }
    Presenter p(encoding, sink);
    p.show(*frame);  // the first frame; the game's frames replace one another
    sink.reset();
    for (auto _ : state) p.show(*frame);
    double n = static_cast<double>(state.iterations());
    state.counters["writes/frame"] = static_cast<double>(sink.writes) / n;
    state.counters["bytes/frame"] = static_cast<double>(sink.bytes) / n;
}

struct Case {
    const char* level;
    const Frame* frame;
};
struct Encoding {
    const char* name;
    TerminalEncoding value;
};
struct SinkKind {
    const char* name;
    Sink::Kind value;
};

Frame frame7, frame8;
const Case cases[] = {{"level7", &frame7}, {"level8", &frame8}};
const Encoding encodings[] = {{"utf8", TerminalEncoding::utf8}, {"gbk", TerminalEncoding::gbk}};
const SinkKind sinks[] = {{"devnull", Sink::dev_null}, {"pipe", Sink::pipe}, {"pty", Sink::pty}};

std::string name(const Case& c, const Encoding& e, const SinkKind& s, const char* way) {
    return std::string("present/") + c.level + "/" + e.name + "/" + s.name + "/" + way;
}

void summary(const bgz::bench::Results& r) {
    using bgz::bench::ratio;
    std::printf("Presenting a frame: one write (ours) against a flush at every colour change (naive)\n");
    std::printf("%-7s %-5s %-8s %10s %10s %11s %7s %7s %11s\n", "frame", "enc", "sink", "ours us", "naive us",
                "naive/ours", "writes", "naive", "naive/ours");
    for (const Case& c : cases)
        for (const Encoding& e : encodings)
            for (const SinkKind& s : sinks) {
                std::string ours = name(c, e, s, "ours"), naive = name(c, e, s, "naive");
                if (!r.has(ours) || !r.has(naive)) continue;
                double wo = r.counter(ours, "writes/frame"), wn = r.counter(naive, "writes/frame");
                std::printf("%-7s %-5s %-8s %10.1f %10.1f %10.1fx %7.0f %7.0f %10.0fx\n", c.level, e.name, s.name,
                            r.seconds(ours) * 1e6, r.seconds(naive) * 1e6, ratio(r.seconds(naive), r.seconds(ours)), wo,
                            wn, ratio(wn, wo));
            }
    std::printf("\nBytes per frame against the least the frame needs\n");
    std::printf("%-7s %-5s %7s %7s %7s %11s %12s\n", "frame", "enc", "ours", "naive", "least", "ours/least",
                "naive/least");
    for (const Case& c : cases)
        for (const Encoding& e : encodings) {
            if (c.frame->empty() || !r.has(name(c, e, sinks[0], "ours"))) continue;
            // The bytes do not depend on the sink; any run of the pair gives them.
            double bo = 0, bn = 0;
            for (const SinkKind& s : sinks) {
                if (r.has(name(c, e, s, "ours"))) bo = r.counter(name(c, e, s, "ours"), "bytes/frame");
                if (r.has(name(c, e, s, "naive"))) bn = r.counter(name(c, e, s, "naive"), "bytes/frame");
            }
            double least = static_cast<double>(least_bytes(*c.frame, e.value));
            std::printf("%-7s %-5s %7.0f %7.0f %7.0f %10.3fx %11.3fx\n", c.level, e.name, bo, bn, least,
                        ratio(bo, least), ratio(bn, least));
        }
    std::printf("\nThe frames' console calls (a port flushing at every set_colour call would write once per call)\n");
    for (const Case& c : cases) {
        int calls = 0, changes = 0, rows = 0, colour = -1;
        for (const Op& op : *c.frame) {
            if (op.kind == Op::set_colour) {
                ++calls;
                if (op.colour != colour) ++changes;
                colour = op.colour;
            }
            if (op.kind == Op::write)
                for (char ch : op.text) rows += ch == '\n';
        }
        std::printf("%-7s %d rows, %d set_colour calls, %d colour changes\n", c.level, rows, calls, changes);
        if (std::getenv("BGZ_BENCH_SHOW_FRAMES")) {
            std::string text;
            for (const Op& op : *c.frame) text += op.text;
            std::printf("%s", text.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    frame7 = level7_frame();
    frame8 = level8_frame();
    using Present = void (*)(benchmark::State&, const Frame*, TerminalEncoding, Sink::Kind);
    const std::pair<const char*, Present> ways[] = {{"ours", present<Ours>}, {"naive", present<Naive>}};
    for (const Case& c : cases)
        for (const Encoding& e : encodings)
            for (const SinkKind& s : sinks)
                for (const auto& [way, fn] : ways)
                    benchmark::RegisterBenchmark(name(c, e, s, way).c_str(), fn, c.frame, e.value, s.value)
                        ->UseRealTime()
                        ->MinWarmUpTime(0.02)
                        ->MinTime(0.03)
                        ->Repetitions(3)
                        ->ReportAggregatesOnly(true)
                        ->Unit(benchmark::kMicrosecond);
    return bgz::bench::run_with_summary(argc, argv, summary);
}
