// Wall time of presenting on a real Windows console: the recorded frames
// (level 1 to the locked door and back, level 7 to the boss's wake zone)
// drawn through the console API as their changes and drawn whole, the two
// rounds taking turns in the same run, with the calls of each counted.
//
// Run it in a console (under Wine: in a pseudo-terminal); the frames are
// drawn on it, the table goes to the file named by the first argument.
// Wine draws its console into the terminal itself: its times are Wine's,
// not those of conhost or Windows Terminal.
#include "text/win32/windows_api.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "drivers/win32/console_calls.h"
#include "term/console_painter.h"
#include "testing/cell_console_calls.h"

namespace {

using namespace bgz::bench;

double now_us() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(freq.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (argc < 2 || !GetConsoleMode(out, &mode)) {
        std::fprintf(stderr, "usage: bench_console_wall RESULTS-FILE, in a console\n");
        return 2;
    }
    SetConsoleOutputCP(936);
    std::vector<Walk> walks = recorded_walks();
    const int rounds = 5;
    std::string table = "Presenting on the console: drawn as their changes against drawn whole\n";
    table += "walk    frames  diffed calls  whole calls  diffed us/frame  whole us/frame  whole/diffed\n";
    for (const Walk& w : walks) {
        double us[2] = {0, 0};
        long long calls[2] = {0, 0};
        for (int round = 0; round < rounds; ++round)
            for (int diffing = 0; diffing < 2; ++diffing) {
                bgz::Painted<bgz::Counted<bgz::win32::ConsoleApiCalls>> p(diffing == 1, out);
                p.painter.start(0);
                double t0 = now_us();
                for (const Frame& f : w.frames) {
                    replay(f, p);
                    p.present();
                }
                us[diffing] += now_us() - t0;
                calls[diffing] += p.calls.calls;
            }
        double frames = static_cast<double>(w.frames.size()) * rounds;
        char line[200];
        std::snprintf(line, sizeof line, "%-7s %6zu %13.1f %12.1f %16.1f %15.1f %12.1fx\n", w.name, w.frames.size(),
                      calls[1] / frames, calls[0] / frames, us[1] / frames, us[0] / frames, us[0] / us[1]);
        table += line;
    }
    FILE* f = std::fopen(argv[1], "w");
    if (!f) return 1;
    std::fputs(table.c_str(), f);
    std::fclose(f);
    return 0;
}
