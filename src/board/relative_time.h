#pragma once

#include <QDateTime>
#include <QString>

// A date against now as the locale says it in words, in the largest unit that
// fits ("5 minutes ago", "yesterday", "in 2 hours").
QString relativeTime(const QDateTime& date, const QDateTime& now);
