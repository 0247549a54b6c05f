#pragma once

#include <chrono>

// This computer's clock that never steps and counts on while it sleeps.
// Waits, windows and ages between two moments of this process are measured
// on it: the wall clock steps under NTP, a manual change or a resumed
// machine, and a moment read from it before a step back would stay "just
// now" for the length of the step.
namespace SteadyTime {

// Time since the machine started, to the millisecond.
std::chrono::milliseconds now();

} // namespace SteadyTime
