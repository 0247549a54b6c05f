#pragma once

#include "git/tree_scan.h"

#include <QHash>
#include <QObject>
#include <QString>

class CheckoutScan;
class Defaults;
class RepositoryCheckouts;

// Per changed file of the current checkout, the state the user last saw it
// in (its blob id's hex text, or "deleted"), kept under "codeSeen".
class SeenMarks : public QObject {
    Q_OBJECT

public:
    // The marks are read from and written to `defaults`; all three outlive
    // the marks.
    SeenMarks(Defaults& defaults, const RepositoryCheckouts& checkouts, const CheckoutScan& scan,
              QObject* parent = nullptr);

    const QHash<QString, QString>& seen() const { return m_seen; }
    // Reads the current checkout's marks.
    void loadSeen();
    // Forgets the marks in memory, as a new checkout opens.
    void clear() { setSeen({}); }
    // Records the file's current state as seen and saves the marks.
    void markSeen(const CodeFile& file);
    // Keeps the marks of the scan's changed files only and stores them.
    void saveSeen();
    // A changed file the user has not seen in its current state.
    bool isUnseen(const CodeFile& file) const;

Q_SIGNALS:
    void seenChanged();

private:
    void setSeen(const QHash<QString, QString>& seen);

    Defaults& m_defaults;
    const RepositoryCheckouts& m_checkouts;
    const CheckoutScan& m_scan;
    QHash<QString, QString> m_seen;
};
