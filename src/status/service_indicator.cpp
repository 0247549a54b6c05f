/*
 * Gives each health level a rank, a colour and a word, and folds a list of levels into one by
 * comparing ranks. The switches name every level and have no default, so a compiler that warns
 * about unhandled enumerators can point at a level added later.
 */
#include "status/service_indicator.h"

#include "stack/stack_color.h"

#include <algorithm>

int severity(ServiceIndicator indicator)
{
    switch (indicator) {
    case ServiceIndicator::ok:
        return 1;
    case ServiceIndicator::minor:
        return 2;
    case ServiceIndicator::major:
        return 3;
    case ServiceIndicator::critical:
        return 4;
    case ServiceIndicator::unknown:
        break;
    }
    // Unknown leaves the switch and gets 0, one below ok.
    return 0;
}

QColor color(ServiceIndicator indicator)
{
    switch (indicator) {
    case ServiceIndicator::ok:
        return StackColor::stackGreen;
    case ServiceIndicator::minor:
        return StackColor::stackOrange;
    case ServiceIndicator::major:
    case ServiceIndicator::critical:
        return StackColor::stackRed;
    case ServiceIndicator::unknown:
        break;
    }
    return StackColor::stackTeal;
}

QString label(ServiceIndicator indicator)
{
    switch (indicator) {
    case ServiceIndicator::ok:
        return QStringLiteral("Operational");
    case ServiceIndicator::minor:
        return QStringLiteral("Minor issue");
    case ServiceIndicator::major:
        return QStringLiteral("Major outage");
    case ServiceIndicator::critical:
        return QStringLiteral("Critical outage");
    case ServiceIndicator::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

// A test for "all of them" is true on an empty list, so the emptiness check is what makes an empty
// list give ok and not unknown.
ServiceIndicator worst(const QList<ServiceIndicator>& indicators)
{
    // Nothing read at all is no health: only a level that was read can say
    // all is well.
    if (!indicators.isEmpty() && std::ranges::all_of(indicators, [](ServiceIndicator indicator) {
            return indicator == ServiceIndicator::unknown;
        }))
        return ServiceIndicator::unknown;
    // Starting at ok, rank 1, only minor or higher can replace it: unknown and ok give ok; minor,
    // unknown, major give major.
    ServiceIndicator result = ServiceIndicator::ok;
    for (ServiceIndicator indicator : indicators) {
        if (severity(indicator) > severity(result))
            result = indicator;
    }
    return result;
}
