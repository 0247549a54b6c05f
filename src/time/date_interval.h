#pragma once

#include <QDateTime>

// A stretch of absolute time. Both ends belong to it: an instant equal to the
// end lies inside this interval as well as inside one that starts there.
struct DateInterval {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& date) const { return start <= date && date <= end; }
    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};
