#pragma once

#include "cloud/marks.h"
#include "platform/defaults_keys.h"

#include <QSettings>

// The start of the push of the last successful sync round of the app whose
// settings file is `settingsPath`, as the app keeps its sync marks. Read as a
// bare settings file: the app's own settings reader would take over a lock
// file a running app has just made and not yet locked, as one a killed run
// left.
inline std::optional<QDateTime> lastPushFrom(const QString& settingsPath)
{
    const QByteArray stored =
        QSettings(settingsPath, QSettings::IniFormat).value(DefaultsKeys::cloudMarks.toString()).toByteArray();
    const std::optional<CloudStore::Marks> marks = CloudStore::Marks::decode(stored);
    return marks ? marks->pushedFrom : std::nullopt;
}

// Whether a round of that app pushed what it held at `moment`.
inline bool syncedSince(const QString& settingsPath, const QDateTime& moment)
{
    const std::optional<QDateTime> from = lastPushFrom(settingsPath);
    return from && *from > moment;
}
