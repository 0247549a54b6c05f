#pragma once

#include "git/git_repository.h"

#include <QList>
#include <QObject>

class RepositoryCheckouts;

// The last 50 commits from the current checkout's HEAD, read on the pool and
// kept while that checkout is still the current one.
class CheckoutLog : public QObject {
    Q_OBJECT

public:
    // `checkouts` outlives the log.
    explicit CheckoutLog(const RepositoryCheckouts& checkouts, QObject* parent = nullptr);

    void loadLog();
    const QList<GitLogEntry>& log() const { return m_log; }
    // Another checkout opens: the commits of this one go.
    void clear();

Q_SIGNALS:
    void logChanged();

private:
    const RepositoryCheckouts& m_checkouts;
    QList<GitLogEntry> m_log;
};
