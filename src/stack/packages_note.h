#pragma once

#include <QString>

// The note a stack read leaves when it found no package: the packages tab's
// words, which the projects tab does not show.
inline QString nothingWatchedNote()
{
    return QStringLiteral("Nothing watched in Tavrin yet.");
}
