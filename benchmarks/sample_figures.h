#pragma once

#include <algorithm>
#include <vector>

// The median of timed samples, 0 when there are none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// The slowest of timed samples, 0 when there are none.
inline double slowest(const std::vector<double>& values)
{
    return values.empty() ? 0 : std::ranges::max(values);
}
