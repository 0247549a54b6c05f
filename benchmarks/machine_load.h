#pragma once

#include <cstdio>
#include <string>

// The machine's load averages over 1, 5 and 15 minutes, as `uptime` prints
// them, for the line a benchmark prints its figures under: a figure from a
// loaded machine reads differently from one taken on a quiet one.
inline std::string machineLoad()
{
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file)
        return "unknown";
    double one = 0, five = 0, fifteen = 0;
    const int read = std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen);
    std::fclose(file);
    if (read != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
    return text;
}
