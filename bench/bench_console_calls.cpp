// Console calls per frame on the Windows console: frames drawn as their
// changes against the same frames drawn whole, as every frame was drawn
// before.
//
// The frames are the game's own: level 1 walked to the locked door and
// back, and level 7 walked to the boss's wake zone, recorded frame by frame
// on the scripted console (the first frame with the map on and all after
// it). They are replayed one after another into two ConsolePainters that
// draw on the stand-in console of cells, one diffing, one drawing whole,
// and each present's calls are counted (a fill of cells counts as its two
// calls, glyphs and colours). The stand-in is no Windows console: the time
// of the calls themselves is not measured here; the benchmark's own time is
// the painter's work per frame, the two side by side.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "bench/recorded_frames.h"
#include "testing/cell_console_calls.h"

namespace {

using namespace bgz::bench;

std::vector<Walk> walks;

void BM_Calls(benchmark::State& state, const Walk* w, bool diffing) {
    long long calls = 0, frames = 0, most = 0;
    for (auto _ : state) {
        bgz::PaintedCells console(diffing);
        calls = frames = most = 0;
        for (const Frame& f : w->frames) {
            replay(f, console);
            long n = console.present();
            calls += n;
            most = std::max<long long>(most, n);
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["calls"] = frames ? static_cast<double>(calls) / static_cast<double>(frames) : 0;
    state.counters["most"] = static_cast<double>(most);
}

std::string name(const Walk& w, bool diffing) {
    return std::string("calls/") + w.name + (diffing ? "/diffed" : "/whole");
}

void summary(const Results& r) {
    std::printf("Console calls per frame: drawn as their changes against drawn whole\n");
    std::printf("%-7s %6s %8s %8s %8s %12s %10s %10s\n", "walk", "frames", "diffed", "whole", "whole/d", "most diffed",
                "diffed us", "whole us");
    for (const Walk& w : walks) {
        std::string d = name(w, true), h = name(w, false);
        if (!r.has(d) || !r.has(h)) continue;
        std::printf("%-7s %6.0f %8.1f %8.1f %7.1fx %12.0f %10.2f %10.2f\n", w.name, r.counter(d, "frames"),
                    r.counter(d, "calls"), r.counter(h, "calls"), ratio(r.counter(h, "calls"), r.counter(d, "calls")),
                    r.counter(d, "most"), r.seconds(d) * 1e6 / r.counter(d, "frames"),
                    r.seconds(h) * 1e6 / r.counter(h, "frames"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    walks = recorded_walks();
    for (const Walk& w : walks)
        for (bool diffing : {true, false})
            benchmark::RegisterBenchmark(name(w, diffing).c_str(), BM_Calls, &w, diffing)
                ->UseRealTime()
                ->MinTime(0.05)
                ->Unit(benchmark::kMicrosecond);
    return run_with_summary(argc, argv, summary);
}
