#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Prints the runs and keeps each one's time, so a benchmark program can print
// ratios and aims at the end. A benchmark with any failed run keeps no time at
// all: a median over the repetitions that happened to work, or the zero of a
// run that never measured anything, is not a figure.
class RunCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const std::string& benchmark = run.run_name.function_name;
            if (run.error_occurred)
                m_failed.insert(benchmark);
            else
                m_times[{benchmark, run.aggregate_name}] = run.GetAdjustedRealTime();
            // Every repetition reaches this reporter so that none can fail
            // unseen; only the failed ones are printed beside the aggregates.
            if (run.error_occurred || run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // The time of a benchmark (as registered, without the iteration and
    // repetition suffixes) in its own unit, or of one of its aggregates such as
    // "median"; nothing when any of its runs failed or it did not run.
    std::optional<double> time(const std::string& benchmark, const std::string& aggregate = {}) const
    {
        const auto found = m_times.find({benchmark, aggregate});
        if (m_failed.contains(benchmark) || found == m_times.end())
            return std::nullopt;
        return found->second;
    }

    // One of the figures of time() divided by another.
    std::optional<double> ratio(const std::string& numerator, const std::string& denominator,
                                const std::string& aggregate = {}) const
    {
        const auto top = time(numerator, aggregate), bottom = time(denominator, aggregate);
        if (!top || !bottom || *bottom <= 0)
            return std::nullopt;
        return *top / *bottom;
    }

    // A figure for a summary line, or "failed" where there is none.
    static std::string figure(std::optional<double> value, const char* format = "%.2f")
    {
        if (!value)
            return "failed";
        char text[64];
        std::snprintf(text, sizeof text, format, *value);
        return text;
    }

    // The middle one of figures a benchmark kept itself, such as one per
    // round; none of none.
    static std::optional<double> median(std::vector<double> figures)
    {
        if (figures.empty())
            return std::nullopt;
        std::ranges::sort(figures);
        return figures[figures.size() / 2];
    }

    // Whether any run failed, for the program's exit status.
    bool anyFailed() const { return !m_failed.empty(); }

private:
    std::map<std::pair<std::string, std::string>, double> m_times;
    std::set<std::string> m_failed;
};
