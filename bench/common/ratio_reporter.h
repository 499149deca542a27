#pragma once
// The console table followed by our CPU time over the raw baseline's, one
// line per pair. With --benchmark_repetitions each side is the median of its
// repetitions, which is what to quote on a busy machine (the ratio of the
// medians, not the median of ratios).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct RatioPair {
    std::string label;    // what the line says
    std::string ours;     // benchmark name as printed, e.g. "StrictReader"
    std::string baseline; // the raw baseline's name
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioPair> pairs)
        : ConsoleReporter(OO_None), pairs_(std::move(pairs)) {}

    // Each repetition arrives as an iteration run unless only aggregates are
    // reported; then the median aggregate stands for them.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                times_[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "median")
                medians_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const RatioPair& pair : pairs_) {
            const double ours = median(pair.ours), base = median(pair.baseline);
            if (ours <= 0 || base <= 0)
                continue;
            char line[256];
            std::snprintf(line, sizeof line, "%s: %.2fx (CPU time)\n", pair.label.c_str(),
                          ours / base);
            GetOutputStream() << line;
        }
    }

private:
    double median(const std::string& name) {
        if (auto reported = medians_.find(name); reported != medians_.end())
            return reported->second;
        auto found = times_.find(name);
        if (found == times_.end() || found->second.empty())
            return 0;
        std::vector<double> t = found->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

    std::vector<RatioPair> pairs_;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

// main() for a benchmark binary that ends with the given ratio lines.
inline int run_with_ratios(int argc, char** argv, std::vector<RatioPair> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
