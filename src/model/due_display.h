#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class Calendar;

// How pressing a due date is; the views colour the date by it.
enum class DueUrgency { normal, soon, today, overdue };

// The due-date text of a task card and its urgency.
struct DueDisplay {
    QString text;
    DueUrgency urgency = DueUrgency::normal;

    friend bool operator==(const DueDisplay&, const DueDisplay&) = default;
};

// Only the calendar day of the due date counts: "Today", "Mar 6 · 1d" up to four
// days ahead, "Mar 2 · 3d late" for past days, the date alone further out. None
// without a due date.
std::optional<DueDisplay> dueDisplay(const std::optional<QDateTime>& due, const QDateTime& now,
                                     const Calendar& calendar);
