#include "terminal/engine_calls.h"

#include <vterm.h>

#include <algorithm>

namespace {

std::size_t engineLargestInput = 0;

} // namespace

extern "C" {

std::size_t __real_vterm_input_write(VTerm* vterm, const char* bytes, std::size_t length);

// The linker sends every call of the code under test here first.
std::size_t __wrap_vterm_input_write(VTerm* vterm, const char* bytes, std::size_t length)
{
    engineLargestInput = std::max(engineLargestInput, length);
    return __real_vterm_input_write(vterm, bytes, length);
}
}

namespace EngineCalls {

std::size_t largestInput()
{
    return engineLargestInput;
}

void reset()
{
    engineLargestInput = 0;
}

} // namespace EngineCalls
