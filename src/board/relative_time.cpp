/*
 * Turns the signed distance between two dates into words through ICU, picking the first unit in a
 * table ordered from seconds to years whose limit exceeds the distance.
 */
#include "board/relative_time.h"

#include "platform/icu_bridge.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <cmath>
#include <cstdlib>

QString relativeTime(const QDateTime& date, const QDateTime& now)
{
    const double seconds = double(now.msecsTo(date)) / 1000;
    const double span = std::abs(seconds);
    const struct {
        double limit;
        double length;
        URelativeDateTimeUnit unit;
    } units[] = {
        {60, 1, UDAT_REL_UNIT_SECOND},
        {3600, 60, UDAT_REL_UNIT_MINUTE},
        {86400, 3600, UDAT_REL_UNIT_HOUR},
        {7 * 86400, 86400, UDAT_REL_UNIT_DAY},
        {30 * 86400, 7 * 86400, UDAT_REL_UNIT_WEEK},
        {365 * 86400, 30 * 86400, UDAT_REL_UNIT_MONTH},
        {INFINITY, 365 * 86400, UDAT_REL_UNIT_YEAR},
    };
    // ICU calls do nothing once the status holds a failure, so the one check after format() also
    // covers the formatter's construction.
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    for (const auto& unit : units) {
        if (span >= unit.limit)
            continue;
        icu::UnicodeString text;
        // Truncates towards zero and keeps the sign: 90 seconds ago is -1.5 minutes and is told as
        // -1.
        formatter.format(std::trunc(seconds / unit.length), unit.unit, text, status);
        if (U_FAILURE(status))
            return QString();
        return fromIcu(text);
    }
    return QString();
}
