#pragma once

#include <QDateTime>

// A stretch of absolute time from its start up to, but not including, its end,
// so periods that meet share no instant: an entry that starts exactly where one
// work day ends belongs to the next day only.
struct DateInterval {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& date) const { return start <= date && date < end; }
    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};
