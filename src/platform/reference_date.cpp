#include "platform/reference_date.h"

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceMSecs = 978'307'200'000;

// Far beyond any real date and well inside what llround and QDateTime take.
constexpr double msecsLimit = 1e18;

} // namespace

double ReferenceDate::seconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

QDateTime ReferenceDate::date(double seconds)
{
    const double msecs = seconds * 1000.0;
    if (!(std::abs(msecs) < msecsLimit)) // also catches NaN
        return {};
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs) + referenceMSecs, Qt::UTC);
}
