#pragma once

#include "model/provider.h"
#include "forge/commit_pipeline.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

class Defaults;

// The merged commits whose checks and deployments the bench follows until
// they settle, newest first, at most three, as the settings keep them under
// "deployWatches". The deploy strip shows them and removes them; the forge's
// polling loop, which starts watches and stores fresh reads, replaces the list
// through setWatches.
class DeployWatch : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumWatches = 3;
    // A watch gives up this many minutes after the merge.
    static constexpr int givingUpMinutes = 45;

    enum class Phase { finished, watching, nothingRan, gaveUp };

    struct Watch {
        QUuid id = QUuid::createUuid();
        QUuid projectID;
        QString slug;
        Provider provider = Provider::github;
        // The change's number text for a merge, the branch for a moved head.
        QString ref;
        QString title;
        // The branch the commit landed on.
        QString base;
        QString oid;
        QDateTime mergedAt;
        std::optional<CommitPipeline> pipeline;
        std::optional<QString> problem;
        Phase phase = Phase::watching;
        // When a finished watch settled.
        std::optional<QDateTime> finishedAt;
        int settledReads = 0;

        bool isWatching() const { return phase == Phase::watching; }
        // The one-line progress text of the watch.
        QString summary() const;

        friend bool operator==(const Watch&, const Watch&) = default;
    };

    // Reads the kept list; a record that does not read is left out.
    explicit DeployWatch(Defaults& defaults, QObject* parent = nullptr);

    QList<Watch> watches() const { return m_watches; }
    // Keeps the newest three, saves and tells observers when the list differs.
    void setWatches(QList<Watch> watches);
    void remove(const QUuid& id);

Q_SIGNALS:
    void watchesChanged();

private:
    void save();

    Defaults& m_defaults;
    QList<Watch> m_watches;
};
