#pragma once

#include "forge/commit_pipeline.h"
#include "forge/forge.h"
#include "forge/repo_slug.h"
#include "model/provider.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Defaults;

// The merged commits whose checks and deployments the bench follows until
// they settle, newest first, at most three. A loop reads every watch still
// watching through its forge, five seconds after it starts and then every
// twenty while a watch needs it, and stops by itself. A watch finishes on the
// second settled read in a row, or on the first that holds a failure; it ran
// nothing when the forge reports nothing, and gives up after 45 minutes. One
// notification tells how a finished watch ended. The watches still watching
// are kept under "deployWatches" and restored at the next start within 45
// minutes of their merge. Lives on the interface thread.
class DeployWatch : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maximumWatches = 3;
    static constexpr int givingUpMinutes = 45;
    static constexpr std::chrono::seconds firstPass{5};
    static constexpr std::chrono::seconds betweenPasses{20};
    static constexpr qint64 nothingRanSeconds = 180;
    static constexpr qint64 givingUpSeconds = givingUpMinutes * 60;
    // A finished watch without a failure leaves the list this long after.
    static constexpr qint64 lingerSeconds = 120;

    enum class Phase { finished, watching, nothingRan, gaveUp };

    struct Watch {
        QUuid id = QUuid::createUuid();
        QUuid projectID;
        RepoSlug slug;
        Provider provider = Provider::github;
        // The change's number text for a merge, the branch for a moved tip.
        QString ref;
        QString title;
        // The branch the commit landed on.
        QString base;
        QString oid;
        QDateTime mergedAt;
        // The last pipeline read.
        std::optional<CommitPipeline> pipeline;
        // The last read's failure, until a read succeeds.
        std::optional<QString> problem;
        Phase phase = Phase::watching;
        // The start of the pass that finished it.
        std::optional<QDateTime> finishedAt;
        // Reads in a row that found everything settled.
        qint64 settledReads = 0;

        bool isWatching() const { return phase == Phase::watching; }
        // The one-line progress text of the watch.
        QString summary() const;

        friend bool operator==(const Watch&, const Watch&) = default;
    };

    using Read = std::function<void(const RepoSlug& slug, Provider provider, const QString& oid, const QObject* context,
                                    Forge::Done<CommitPipeline> done)>;
    // Calls `then` after the wait unless `context` is gone first.
    using Sleep = std::function<void(std::chrono::seconds wait, QObject* context, std::function<void()> then)>;
    using Clock = std::function<QDateTime()>;

    // How the watch waits between passes and dates what it sees: a timer and
    // the system clock, unless a test moves time on by hand.
    struct Timing {
        Sleep sleep = sleepOnTimer;
        Clock clock = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // Restores the kept watches and, when any is left, starts the loop, which
    // reads the pipelines through `read`. A finished watch is told as a log
    // line and a desktop notification that opens the change's project.
    DeployWatch(Defaults& defaults, Read read, Timing timing, QObject* parent = nullptr);
    DeployWatch(Defaults& defaults, Read read, QObject* parent = nullptr)
        : DeployWatch(defaults, std::move(read), Timing{}, parent)
    {}
    ~DeployWatch() override;

    const QList<Watch>& watches() const { return m_watches; }
    // Replaces the list, keeping the newest three, saves and tells observers
    // when it differs.
    void setWatches(QList<Watch> watches);
    // Starts watching the commit unless it is GitLab's, has no id or is
    // watched already.
    void track(const QUuid& projectID, const RepoSlug& slug, Provider provider, const QString& ref,
               const QString& title, const QString& base, const QString& oid);
    void remove(const QUuid& id);
    // True while a loop runs.
    bool looping() const { return m_looping; }

    // The finished pipeline's ending, as the notification's title says it.
    static QString outcome(const CommitPipeline& pipeline);
    // Reads a pipeline through the forge `forges` gives for the provider,
    // keeping the forge alive until it answers.
    static Read readThrough(std::function<std::shared_ptr<const Forge>(Provider)> forges);

Q_SIGNALS:
    void watchesChanged();

private:
    static void sleepOnTimer(std::chrono::seconds wait, QObject* context, std::function<void()> then);

    void restore();
    void save();
    bool needsLoop() const;
    void startLoop();
    void pass();
    void readNext(QList<Watch> pending, QDateTime now);
    void settle(Watch& watch, const QDateTime& now) const;
    void announceFinish(const Watch& watch) const;

    Defaults& m_defaults;
    Read m_read;
    Timing m_timing;
    QList<Watch> m_watches;
    bool m_looping = false;
};
