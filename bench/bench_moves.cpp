// What a move costs on the way to the terminal.
//
// Bytes: level 1 walked to the locked door and back, and level 7 walked to
// the boss's wake zone, recorded frame by frame on the scripted console. The
// frames are replayed one after another into the VT writer, as the game
// presents them; each present's bytes are set against the least bytes that
// the cells which changed need, and against the whole frame that every move
// cost before frames were sent as their changes.
//
// The least bytes of a move, counted on the scripted console's screen model:
// for every run of changed cells in a row an absolute cursor position
// ("ESC[row;colH" in its digits), a five-byte colour sequence wherever the
// colour of a visible glyph differs from the one before it, the glyphs in
// the encoding (UTF-8 bytes, GBK's two per wide glyph), an erase ("ESC[K",
// cursor included) where a row got shorter, and the synchronized-output
// brackets (16 bytes) that every frame needs so that it shows at once. The
// summary shows the ratio with and without the brackets.
//
// Time: a frame's text encoded for a GBK terminal, one conversion per
// console write as a writer without a glyph cache would do it, against the
// same text passed on as UTF-8.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/recorded_frames.h"
#include "term/vt_writer.h"
#include "text/encoding.h"

namespace {

using bgz::TerminalEncoding;
using namespace bgz::bench;

constexpr int term_cols = 100, term_rows = 40;
constexpr long long sync_bytes = 16;

bgz::Screen screen_of(const Frame& f) {
    bgz::ScriptConsole con;
    replay(f, con);
    return con.screen();
}

int digits(int n) { return static_cast<int>(std::to_string(n).size()); }

// The least bytes, without the brackets, that turn screen a into screen b.
// A run starts with the cheapest way there from where the last one ended:
// an absolute position, a line feed to the next row's start, a move right,
// or the unchanged glyphs between, sent again. colour is the terminal's
// colour, kept from move to move (-1 unknown).
long long least_change(const bgz::Screen& a, const bgz::Screen& b, TerminalEncoding encoding, int& colour) {
    auto blank = [](const bgz::Cell& c) { return c.glyph == " "; };
    auto same = [&](int r, int c) {
        bgz::Cell x = a.cell(r, c), y = b.cell(r, c);
        return (blank(x) && blank(y)) || (x.glyph == y.glyph && x.colour == y.colour);
    };
    auto length = [&](const bgz::Screen& s, int r) {
        int n = term_cols;
        while (n > 0 && blank(s.cell(r, n - 1))) --n;
        return n;
    };
    auto glyph_bytes = [&](const bgz::Cell& cell) -> long long {
        if (cell.glyph.empty()) return 0;
        return encoding == TerminalEncoding::gbk ? bgz::gbk_width(cell.glyph)
                                                 : static_cast<long long>(cell.glyph.size());
    };
    long long n = 0;
    int cur_r = -1, cur_c = -1;
    auto move = [&](int r, int c) {
        long long best = 4 + digits(r + 1) + digits(c + 1);
        if (r == cur_r + 1 && c == 0) best = 1;
        if (r == cur_r && c > cur_c) {
            best = std::min<long long>(best, c - cur_c == 1 ? 3 : 3 + digits(c - cur_c));
            long long resend = 0;
            for (int x = cur_c; x < c; ++x) resend += glyph_bytes(b.cell(r, x));
            best = std::min(best, resend);
        }
        n += best;
        cur_r = r;
    };
    int rows = std::max(a.rows(), b.rows());
    for (int r = 0; r < rows; ++r) {
        int len = length(b, r);
        for (int c = 0; c < len;) {
            if (same(r, c)) {
                ++c;
                continue;
            }
            int start = c;
            while (start > 0 && b.cell(r, start).glyph.empty()) --start;
            move(r, start);
            for (c = start; c < len && (!same(r, c) || b.cell(r, c).glyph.empty()); ++c) {
                bgz::Cell cell = b.cell(r, c);
                if (!blank(cell) && !cell.glyph.empty() && cell.colour != colour) {
                    n += 5;
                    colour = cell.colour;
                }
                n += glyph_bytes(cell);
            }
            cur_c = c;
        }
        if (length(a, r) > len) {
            move(r, len);
            n += 3;
            cur_c = len;
        }
    }
    return n;
}

std::vector<Walk> walks;

struct Tally {
    long long ours = 0, least = 0, whole = 0, moves = 0;
};

// Presents the walk's frames one after another; with whole, each drawn whole.
Tally present_walk(const Walk& w, TerminalEncoding encoding) {
    Tally t;
    bgz::VtWriter diffed(encoding), whole(encoding);
    for (bgz::VtWriter* v : {&diffed, &whole}) {
        v->set_size(term_cols, term_rows);
        v->show_cursor(false);  // as the game has it after the login
    }
    bgz::Screen before;
    int colour = -1;
    for (size_t i = 0; i < w.frames.size(); ++i) {
        replay(w.frames[i], diffed);
        std::string sent = diffed.present();
        whole.invalidate();
        replay(w.frames[i], whole);
        std::string all = whole.present();
        bgz::Screen now = screen_of(w.frames[i]);
        if (i > 0) {  // the first frame comes after another screen
            t.ours += static_cast<long long>(sent.size());
            t.whole += static_cast<long long>(all.size());
            long long least = least_change(before, now, encoding, colour);
            if (least > 0) t.least += least + sync_bytes;
            ++t.moves;
        }
        before = now;
    }
    return t;
}

void BM_Moves(benchmark::State& state, const Walk* w, TerminalEncoding encoding) {
    if (w->frames.size() < 2) {
        state.SkipWithError("the walk drew no frames");
        return;
    }
    Tally t;
    for (auto _ : state) t = present_walk(*w, encoding);
    double moves = static_cast<double>(t.moves);
    state.counters["ours"] = static_cast<double>(t.ours) / moves;
    state.counters["least"] = static_cast<double>(t.least) / moves;
    state.counters["whole"] = static_cast<double>(t.whole) / moves;
    state.counters["moves"] = moves;
}

// One frame's writes encoded for the terminal, one conversion per write.
void BM_Encode(benchmark::State& state, const Walk* w, TerminalEncoding encoding) {
    if (w->frames.empty()) {
        state.SkipWithError("the walk drew no frames");
        return;
    }
    const Frame& f = w->frames.back();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Op& op : f) {
            if (op.kind != Op::write) continue;
            std::string out = encoding == TerminalEncoding::gbk ? bgz::utf8_to_gbk(op.text) : std::string(op.text);
            bytes += out.size();
            benchmark::DoNotOptimize(out);
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

const char* enc_name(TerminalEncoding e) { return e == TerminalEncoding::gbk ? "gbk" : "utf8"; }

std::string moves_name(const Walk& w, TerminalEncoding e) { return std::string("moves/") + w.name + "/" + enc_name(e); }
std::string encode_name(const Walk& w, TerminalEncoding e) {
    return std::string("encode/") + w.name + "/" + enc_name(e);
}

void summary(const bgz::bench::Results& r) {
    using bgz::bench::ratio;
    std::printf("Bytes per move: frames sent as their changes (ours) against the least the changed cells need\n");
    std::printf("%-7s %-5s %6s %7s %7s %11s %17s %12s\n", "walk", "enc", "moves", "ours", "least", "ours/least",
                "(without brackets)", "whole/least");
    for (const Walk& w : walks)
        for (TerminalEncoding e : {TerminalEncoding::utf8, TerminalEncoding::gbk}) {
            std::string n = moves_name(w, e);
            if (!r.has(n)) continue;
            double ours = r.counter(n, "ours"), least = r.counter(n, "least"), whole = r.counter(n, "whole");
            double bare = least - static_cast<double>(sync_bytes);
            std::printf("%-7s %-5s %6.0f %7.1f %7.1f %10.2fx %16.2fx %11.2fx\n", w.name, enc_name(e),
                        r.counter(n, "moves"), ours, least, ratio(ours, least),
                        ratio(ours - static_cast<double>(sync_bytes), bare), ratio(whole, least));
        }
    std::printf("\nA frame's text encoded, one conversion per write: GBK against UTF-8\n");
    std::printf("%-7s %10s %10s %9s\n", "frame", "gbk us", "utf8 us", "gbk/utf8");
    for (const Walk& w : walks) {
        std::string g = encode_name(w, TerminalEncoding::gbk), u = encode_name(w, TerminalEncoding::utf8);
        if (!r.has(g) || !r.has(u)) continue;
        std::printf("%-7s %10.2f %10.2f %8.1fx\n", w.name, r.seconds(g) * 1e6, r.seconds(u) * 1e6,
                    ratio(r.seconds(g), r.seconds(u)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    walks = recorded_walks();
    for (const Walk& w : walks)
        for (TerminalEncoding e : {TerminalEncoding::utf8, TerminalEncoding::gbk}) {
            benchmark::RegisterBenchmark(moves_name(w, e).c_str(), BM_Moves, &w, e)
                ->Iterations(3)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(encode_name(w, e).c_str(), BM_Encode, &w, e)
                ->UseRealTime()
                ->MinTime(0.05)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
        }
    return bgz::bench::run_with_summary(argc, argv, summary);
}
