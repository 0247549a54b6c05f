#pragma once

#include <cstddef>

// The engine's input calls of this test executable, seen through the
// linker's wrapper around them (tests/CMakeLists.txt).
namespace EngineCalls {

// The most bytes one call was given since the last reset.
std::size_t largestInput();
void reset();

} // namespace EngineCalls
