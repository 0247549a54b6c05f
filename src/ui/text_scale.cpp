#include "ui/text_scale.h"

#include <algorithm>
#include <cmath>

namespace TextScale {

double stepped(double current, double delta)
{
    const double sum = current + delta;
    if (sum <= minimum)
        return minimum;
    // std::round takes halves away from zero.
    return std::round(std::min(maximum, sum) * 100.0) / 100.0;
}

double loaded(double stored)
{
    // A value that is not a number cannot be clamped; it counts as unset.
    if (stored == 0.0 || std::isnan(stored))
        return actualSize;
    return std::clamp(stored, minimum, maximum);
}

bool canGrow(double current)
{
    return current < maximum - 0.001;
}

bool canShrink(double current)
{
    return current > 0.801;
}

} // namespace TextScale
