#pragma once

#include "run_collector.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The longest holds of a benchmark's cases, by case, kept across their runs.
class HoldFigures {
public:
    void add(const std::string& name, double milliseconds) { m_holds[name].push_back(milliseconds); }
    // The longest over every run of the case, for printing.
    std::string longest(const std::string& name) const
    {
        const auto found = m_holds.find(name);
        if (found == m_holds.end() || found->second.empty())
            return "failed";
        return RunCollector::figure(*std::ranges::max_element(found->second), "%.1f");
    }

private:
    std::map<std::string, std::vector<double>> m_holds;
};
