#pragma once

#include "cloud/change_stream.h"
#include "cloud/sync_error.h"
#include "cloud/sync_records.h"
#include "forge/sync_service.h"
#include "platform/steady_time.h"
#include "platform/step_recipe.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class AppWide;
class ModelContext;

// The bench's background work, carried by the lead window only, so one
// instance runs however many windows are open: the periodic platform check,
// the change feed of the hosted account while signed in, the reads of the
// account's stack data and of the forges on each request, the reactions to
// the app becoming active or inactive, and the badge count.
//
// The stack read runs as a task of its own: a new request never cancels the
// read in flight; requests made during a read are folded into exactly one more
// read after it, and reads never overlap. Cloud syncs, asked for by raising
// the app-wide cloud counter, are serialized the same way.
class BenchBackground : public QObject {
    Q_OBJECT

public:
    // What one stack read brought in.
    struct StackCounts {
        qint64 packages = 0;
        qint64 projects = 0;
        qint64 platforms = 0;
        qint64 analyses = 0;
        qint64 briefings = 0;
    };
    // Why the account could not be read: a session waiting for its code, or
    // another failure with its user-facing text.
    struct ReadFailure {
        bool needsCode = false;
        QString message;
    };
    using ReadResult = std::expected<StackCounts, ReadFailure>;
    // Reads the account's stack data and calls back once with the outcome.
    using StackReader = std::function<void(std::function<void(ReadResult)>)>;

    // One cloud sync round from these marks and this computer's policy,
    // calling back once with its outcome unless cancelled through its run.
    using SyncDone = std::function<void(std::expected<CloudStore::Result, CloudStore::SyncError>)>;
    using CloudRound = std::function<RecipeRun(const CloudStore::Marks& marks, const CloudStore::Policy& policy,
                                               const QDateTime& now, SyncDone done)>;

    // How the work waits: runs `then` once after `delay` unless this object is
    // gone. Set before the change feed, as the lead window sets it.
    using After = std::function<void(std::chrono::milliseconds delay, std::function<void()> then)>;

    // Makes the change feed of the signed-in session, ringing `ring`.
    using ChangeFeedMaker = std::function<std::unique_ptr<ChangeStream>(ChangeStream::Ring ring)>;

    static constexpr std::chrono::milliseconds changeFeedTick = std::chrono::seconds(60);

    BenchBackground(AppWide& wide, ModelContext& context, QObject* parent = nullptr);
    ~BenchBackground() override;

    // Whether a signed-out session only waits for its authenticator code.
    enum class WaitsForCode { no, yes };

    void setAfter(After after) { m_after = std::move(after); }
    // Where the windows between two moments of this process are read.
    using SteadyClock = std::function<std::chrono::milliseconds()>;
    void setSteadyClock(SteadyClock clock) { m_steady = std::move(clock); }
    // The hosted account: a stack reader while signed in, none while not.
    void setAccount(std::optional<StackReader> signedIn, WaitsForCode waitsForCode = WaitsForCode::no);
    // The change feed: a maker while signed in, none while not. Each change
    // of the sign-in stops the feed; a sign-in starts a new one, whose state
    // is copied every minute into the app-wide flag, asking for a sync on
    // every fifth tick and on every tick while the feed is down.
    void setChangeFeed(std::optional<ChangeFeedMaker> signedIn);
    const ChangeStream* changeFeed() const { return m_feed.get(); }
    // What a ring of the feed asks for: a sync for the bench's rows (unless
    // one ended less than 2 seconds ago), a stack read for the account's own.
    void changeArrived(ChangeStream::Half half);
    // The sync round while signed in; none while signed out, and then a
    // request for a sync does nothing.
    void setCloudSync(std::optional<CloudRound> round) { m_cloudRound = std::move(round); }
    // Ends the round under way where it stands, unanswered, with the requests
    // made during it: it belongs to a session that went.
    void endCloudRound();

    // Starts the schedule and the first reads, as when the lead window shows.
    void start();

    // The agents that need the user, in terminals and behind the chats, and
    // the pull and merge requests waiting to be read, over every project not
    // marked deleted.
    int badgeCount() const;

    // Application activation, as the app reports it.
    void becameActive();
    void resignedActive();

    // One stack read, or a note that there will be one more after the read in
    // flight.
    void readPackages();

    // One cloud sync, or a note that there will be one more after the run in
    // flight; runs never overlap.
    void runCloudSync();
    // The status line of a successful sync: what it brought in.
    static QString syncSummary(qint64 pulled, qint64 removed);

    // One read of the forges into the projects' repositories, through the
    // app's forge services. A new read replaces one in flight: what the older
    // one brought in stays in the store, but only the newer reports.
    void readForges();
    void readConnectedForges();
    // The short status a finished forge read shows.
    static QString readStatusText(int repositoriesRead, const QStringList& repositoriesMissing);

Q_SIGNALS:
    // The badge count changed (0: no badge). The launcher entry follows it
    // where the desktop offers one.
    void badgeChanged(int count);

private:
    void tickChangeFeed(quint64 generation, int ticks);
    void stopChangeFeed();
    void runRead();
    static void noteRead(AppWide& wide, const ReadResult& result);
    void showBadge();
    void syncOnce();
    void noteSync(const std::expected<CloudStore::Result, CloudStore::SyncError>& result);
    void noteSyncFinished(const QDateTime& now);
    void finishForgeRead(QObject* run, std::expected<SyncService::Outcome, ClientError> result);
    void recheckSavedTokens(QList<Provider> providers, QObject* run, std::function<void()> then);

    AppWide& m_wide;
    ModelContext& m_context;
    After m_after;
    SteadyClock m_steady = SteadyTime::now;
    // When the last sync ended, on the steady clock.
    std::optional<std::chrono::milliseconds> m_syncFinished;
    std::unique_ptr<ChangeStream> m_feed;
    // Bumped whenever the feed is dropped, so a tick of an older feed ends.
    quint64 m_feedGeneration = 0;
    std::optional<StackReader> m_reader;
    std::optional<CloudRound> m_cloudRound;
    // The round under way; set only while one runs.
    std::optional<RecipeRun> m_syncRun;
    WaitsForCode m_waitsForCode = WaitsForCode::no;
    int m_badge = -1;
    // The forge read whose end is reported; it goes with this instance.
    QPointer<QObject> m_forgeRead;
};
