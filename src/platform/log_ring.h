#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the app itself logged during this run, kept in memory for diagnostics
// and the bug report. Only the app's own categories ("com.brindlecove.Tavrin.*")
// are kept, the newest `capacity` of them; everything still goes on to the
// message handler that was in place before, so stderr output is unchanged.
class LogRing {
public:
    enum class Level { Debug, Info, Notice, Error, Fault };

    struct Line {
        QDateTime time; // UTC
        Level level;
        QString category; // the area after "com.brindlecove.Tavrin.", e.g. "store"
        QString message;
    };

    static constexpr qsizetype capacity = 5000;

    // Installs the message handler that feeds the ring. Later calls do nothing.
    static void install();

    // The kept lines, oldest first. Safe from any thread.
    static QList<Line> lines();
};
