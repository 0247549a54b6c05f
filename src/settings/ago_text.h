#pragma once

#include <QtGlobal>
#include <QString>

// How long ago `seconds` were, in whole units rounded down: "1 minute ago"
// under an hour, "2 hours ago" under a day, else "3 days ago".
QString agoText(qint64 seconds);
