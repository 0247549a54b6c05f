#pragma once

#include <QString>

// What a refused phone request says, as the phone shows it.
inline const QString notAllowedText = QStringLiteral(
    "This computer answers only devices you've allowed on it. Update Tavrin on this device, then allow it on the computer.");
inline const QString unopenedText = QStringLiteral("This computer couldn't open that. Allow this device on it again.");
