// Runs a program's benchmarks and then prints a summary: ratios between
// benchmarks of the same run, so that both sides of a ratio were measured on
// the same machine at the same time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace bgz::bench {

// The runs of this invocation, by benchmark name (without the "/real_time"
// or "/manual_time" suffix); with repetitions, their median.
class Results {
public:
    using Run = benchmark::BenchmarkReporter::Run;

    bool has(const std::string& name) const { return runs_.count(name) != 0; }
    // Real time of one iteration, in seconds; 0 when it did not run.
    double seconds(const std::string& name) const {
        auto it = runs_.find(name);
        if (it == runs_.end() || it->second.iterations == 0) return 0;
        return it->second.real_accumulated_time / static_cast<double>(it->second.iterations);
    }
    // A counter as the report shows it; 0 when missing.
    double counter(const std::string& name, const std::string& counter) const {
        auto it = runs_.find(name);
        if (it == runs_.end()) return 0;
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? 0 : c->second.value;
    }
    void add(const Run& run) { runs_[run.run_name.function_name + args(run)] = run; }

private:
    static std::string args(const Run& run) {
        return run.run_name.args.empty() ? std::string() : "/" + run.run_name.args;
    }
    std::map<std::string, Run> runs_;
};

// The console report, keeping every run for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports)
            // With repetitions, the median stands for the benchmark.
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")) results.add(r);
        ConsoleReporter::ReportRuns(reports);
    }
    Results results;
};

// Runs the benchmarks chosen on the command line, then the summary.
inline int run_with_summary(int argc, char** argv, const std::function<void(const Results&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    std::printf("\n");
    summary(reporter.results);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

// A ratio, or 0 when the denominator is missing.
inline double ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace bgz::bench
