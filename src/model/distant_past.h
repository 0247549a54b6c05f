#pragma once

#include <QDateTime>

// The earliest date the bench represents, which stands for "never" where a
// date must be present.
inline QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}
