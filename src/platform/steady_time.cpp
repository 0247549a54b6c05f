#include "platform/steady_time.h"

#include <ctime>

std::chrono::milliseconds SteadyTime::now()
{
    timespec spec{};
    // Boot time, unlike the monotonic clock, goes on through a suspend: a
    // window that began before one has passed after it.
    clock_gettime(CLOCK_BOOTTIME, &spec);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(spec.tv_sec) +
                                                                 std::chrono::nanoseconds(spec.tv_nsec));
}
