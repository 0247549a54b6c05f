#pragma once

#include <QObject>
#include <QString>

class Defaults;

// The in-process notice that a repository's language-tools answer was stored.
// Every window on the same repository listens, so all of them follow one answer.
class LanguageTrustChanges : public QObject {
    Q_OBJECT

public:
    // The one notice board of the process; lives on the interface thread.
    static LanguageTrustChanges& shared()
    {
        static LanguageTrustChanges changes;
        return changes;
    }

Q_SIGNALS:
    // Sent on every store, even one that left the value as it was. `defaults`
    // is the store that was written: a code workspace listens only to its own,
    // a single-file window to any.
    void changed(Defaults* defaults, const QString& repository);
};
