#pragma once

#include <QDateTime>
#include <QString>

// How long ago `since` was at `now`, as a change's age reads: "N minutes"
// under an hour, "N hours" under a day, else "N days", rounded half away from
// zero and never under one ("1 minute", "2 hours").
QString ageText(const QDateTime& since, const QDateTime& now);
