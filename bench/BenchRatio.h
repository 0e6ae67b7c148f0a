#pragma once

// The main of a benchmark that measures our code against a reference doing the same work: the
// benchmarks run as interleaved repetitions, and after the table each measured path's median CPU
// time is printed over its reference's (below 1 is faster than the reference).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench
{

struct RatioPair {
    std::string measured;
    std::string reference;
};

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<RatioPair> pairs) : ConsoleReporter(OO_Tabular), m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) m_times[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const RatioPair& pair : m_pairs) {
            const auto measured = m_times.find(pair.measured);
            const auto reference = m_times.find(pair.reference);
            if (measured == m_times.end() || reference == m_times.end() || reference->second <= 0) continue;
            std::printf("ratio %s / %s = %.2f\n", pair.measured.c_str(), pair.reference.c_str(),
                        measured->second / reference->second);
        }
        std::fflush(stdout);
    }

private:
    std::vector<RatioPair> m_pairs;
    std::map<std::string, double> m_times;
};

// Without a repetition count of the caller's, each benchmark runs 25 short rounds in random order
// with the others, so that a slower spell of the machine falls on both sides of a ratio alike, and
// only the aggregates are shown.
inline int runWithRatios(int argc, char** argv, std::vector<RatioPair> pairs)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* arg : args)
        repetitionsGiven = repetitionsGiven || std::strncmp(arg, "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=25";
    static char roundTime[] = "--benchmark_min_time=0.1";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) args.insert(args.begin() + 1, {repetitions, roundTime, interleaving, aggregates});

    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
