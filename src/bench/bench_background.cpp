#include "bench/bench_background.h"
#include "platform/counted_text.h"

#include "account/supabase_auth.h"
#include "agents/agents_at_work.h"
#include "app/app_wide.h"
#include "bench/launcher_badge.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "model/branch_prefix.h"
#include "model/merge_method.h"
#include "model/project.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "stack/packages_note.h"
#include "stack/upgrade_report.h"

#include <QGuiApplication>
#include <QPointer>

namespace {

const QString signInFirst = QStringLiteral("Sign in under Settings \u2192 Account first.");
const QString enterCodeFirst = QStringLiteral("Enter your authenticator code under Settings \u2192 Account first.");

} // namespace

BenchBackground::BenchBackground(AppWide& wide, ModelContext& context, QObject* parent)
    : QObject(parent), m_wide(wide), m_context(context)
{
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::packagesToken && m_wide.packagesToken() > 0)
            readPackages();
        else if (field == AppWide::Field::refreshToken && m_wide.refreshToken() > 0)
            readForges();
        else if (field == AppWide::Field::cloudToken && m_wide.cloudToken() > 0)
            runCloudSync();
    });
    connect(&m_context, &ModelContext::changed, this, &BenchBackground::showBadge);
    connect(&m_wide.agents(), &AgentsAtWork::changed, this, &BenchBackground::showBadge);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                becameActive();
            else if (state == Qt::ApplicationInactive)
                resignedActive();
        });
    }
}

BenchBackground::~BenchBackground()
{
    stopChangeFeed();
    // So does a sync round. The app-wide flags it set stay for the next lead
    // to take over (runCloudSync): telling the windows now could reach one
    // that is being destroyed.
    if (m_syncRun)
        m_syncRun->cancel();
    // A forge read ends with the instance that started it.
    if (m_forgeRead)
        m_wide.setIsReading(false);
}

void BenchBackground::setAccount(std::optional<StackReader> signedIn, WaitsForCode waitsForCode)
{
    m_reader = std::move(signedIn);
    m_waitsForCode = waitsForCode;
}

void BenchBackground::start()
{
    showBadge();
    // Signed in, the work starts with a sync and the stack read.
    if (m_reader) {
        runCloudSync();
        readPackages();
    }
    // A lead that takes over later in the run reads at once when a read was
    // already asked for.
    else if (m_wide.packagesToken() > 0)
        readPackages();
    if (m_wide.refreshToken() > 0)
        readForges();
}

void BenchBackground::setChangeFeed(std::optional<ChangeFeedMaker> signedIn)
{
    // Only a change of the sign-in restarts the feed.
    if (signedIn.has_value() == (m_feed != nullptr))
        return;
    stopChangeFeed();
    if (!signedIn)
        return;
    m_feed = (*signedIn)([this](ChangeStream::Half half) { changeArrived(half); });
    m_feed->start();
    const quint64 generation = m_feedGeneration;
    m_after(changeFeedTick, [this, generation] { tickChangeFeed(generation, 0); });
}

void BenchBackground::tickChangeFeed(quint64 generation, int ticks)
{
    if (generation != m_feedGeneration || !m_feed)
        return;
    const bool connected = m_feed->isConnected();
    m_wide.setIsStreamConnected(connected);
    ++ticks;
    // The changes themselves arrive by ring; the fifth tick catches what a
    // ring may have missed, and every tick stands in while the feed is down.
    if (ticks % 5 == 0 || !connected)
        m_wide.askForSync();
    m_after(changeFeedTick, [this, generation, ticks] { tickChangeFeed(generation, ticks); });
}

void BenchBackground::stopChangeFeed()
{
    ++m_feedGeneration;
    if (!m_feed)
        return;
    m_feed->stop();
    m_feed.reset();
}

void BenchBackground::changeArrived(ChangeStream::Half half)
{
    switch (half) {
    case ChangeStream::Half::bench: {
        // A sync that just ended most likely brought in this very change.
        if (!m_syncFinished || m_steady() - *m_syncFinished >= std::chrono::seconds(2))
            m_wide.askForSync();
        break;
    }
    case ChangeStream::Half::tavrin:
        m_wide.askForPackageRead();
        break;
    }
}

int BenchBackground::badgeCount() const
{
    int count = int(m_wide.agents().needsYou().size());
    for (const Project* project : m_context.fetch<Project>().value_or(QList<Project*>{})) {
        if (!project->isDeleted())
            count += int(project->readingQueue().size());
    }
    return count;
}

void BenchBackground::showBadge()
{
    const int count = badgeCount();
    if (count == m_badge)
        return;
    m_badge = count;
    LauncherBadge::show(count);
    Q_EMIT badgeChanged(count);
}

void BenchBackground::becameActive()
{
    if (ForgeServices* forges = m_wide.forges(); forges && forges->auth().firstConnected())
        m_wide.refreshIfStale(QDateTime::currentDateTimeUtc());
    if (!m_reader)
        return;
    m_wide.askForSync();
    m_wide.askForPackageRead();
}

void BenchBackground::resignedActive()
{
    if (m_reader)
        m_wide.askForSync();
}

void BenchBackground::endCloudRound()
{
    if (!m_syncRun)
        return;
    std::exchange(m_syncRun, std::nullopt)->cancel();
    m_wide.setCloudSyncPending(false);
    m_wide.setIsCloudSyncing(false);
}

void BenchBackground::runCloudSync()
{
    if (!m_cloudRound)
        return;
    // A round is under way only while this instance runs it: one a former
    // lead left behind when it went never answers.
    if (m_wide.isCloudSyncing() && m_syncRun) {
        m_wide.setCloudSyncPending(true);
        return;
    }
    m_wide.setIsCloudSyncing(true);
    m_wide.setCloudSyncPending(false);
    syncOnce();
}

void BenchBackground::syncOnce()
{
    const CloudStore::Policy policy{.mergeMethod = rawText(m_wide.mergeMethod()),
                                    .coolingHours = m_wide.coolingHours(),
                                    .branchPrefix = rawText(m_wide.branchPrefix()),
                                    .chosenAt = m_wide.policyChosenAt()};
    const QPointer<BenchBackground> self(this);
    m_syncRun = (*m_cloudRound)(m_wide.cloudMarks(), policy, QDateTime::currentDateTimeUtc(),
                                [self](std::expected<CloudStore::Result, CloudStore::SyncError> result) {
                                    if (!self)
                                        return;
                                    self->m_syncRun.reset();
                                    self->noteSync(result);
                                    // Requests made during the run are folded into one more.
                                    if (self->m_wide.cloudSyncPending() && self->m_cloudRound) {
                                        self->m_wide.setCloudSyncPending(false);
                                        return self->syncOnce();
                                    }
                                    self->m_wide.setCloudSyncPending(false);
                                    self->m_wide.setIsCloudSyncing(false);
                                });
}

void BenchBackground::noteSync(const std::expected<CloudStore::Result, CloudStore::SyncError>& result)
{
    if (!result) {
        const SupabaseError* backend = result.error().backend();
        if (backend && backend->kind == SupabaseError::Kind::needsCode) {
            qCWarning(lcSync, "Sync waits for the authenticator code");
            return;
        }
        qCCritical(lcSync).noquote() << QStringLiteral("Sync failed: %1").arg(result.error().logText());
        // A refusal that ended the session reads as that ending, as every
        // screen of the account tells it; the backend's words stay in the log.
        const SupabaseAuth* account = m_wide.account();
        const QString text = backend && account ? account->explain(*backend) : result.error().errorDescription();
        noteSyncFinished(QDateTime::currentDateTimeUtc());
        const CloudStore::Problem* problem = result.error().problem();
        m_wide.setBenchBelongsToAnotherAccount(problem && problem->kind == CloudStore::Problem::Kind::anotherAccount);
        m_wide.setSyncTrouble(text);
        m_wide.setCloudStatus(text, AppWide::Sticky::yes);
        return;
    }
    m_wide.setCloudMarks(result->marks);
    if (const auto& row = result->policy) {
        // Taken from the account, so chosen when the account's row was.
        if (const auto method = fromRawText<MergeMethod>(row->merge_method))
            m_wide.setMergeMethod(*method);
        m_wide.setCoolingHours(int(row->cooling_hours));
        if (const auto prefix = fromRawText<BranchPrefix>(row->branch_prefix))
            m_wide.setBranchPrefix(*prefix);
        m_wide.setPolicyChosenAt(row->updated_at);
    }
    QHash<QUuid, AppWide::ClockElsewhere> elsewhere = m_wide.runningElsewhere();
    for (auto it = result->openElsewhere.cbegin(); it != result->openElsewhere.cend(); ++it) {
        if (it.value())
            elsewhere.insert(it.key(), AppWide::ClockElsewhere{it.value()->project, it.value()->since});
        else
            elsewhere.remove(it.key());
    }
    m_wide.setRunningElsewhere(elsewhere);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_wide.setLastCloudSyncAt(now);
    noteSyncFinished(now);
    m_wide.setBenchBelongsToAnotherAccount(false);
    m_wide.setSyncTrouble(std::nullopt);
    const QString summary = syncSummary(result->outcome.pulled, result->outcome.removed);
    switch (result->refill) {
    case CloudStore::Refill::none:
        return m_wide.setCloudStatus(summary, AppWide::Sticky::no);
    case CloudStore::Refill::storeHeldLess:
        return m_wide.setCloudStatus(
            QStringLiteral("The bench on this computer held less than its last sync, so it was read again in full "
                           "from your account. ") + summary,
            AppWide::Sticky::yes);
    }
}

void BenchBackground::noteSyncFinished(const QDateTime& now)
{
    m_wide.setLastCloudSyncFinishedAt(now);
    m_syncFinished = m_steady();
}

QString BenchBackground::syncSummary(qint64 pulled, qint64 removed)
{
    if (pulled < 1 && removed < 1)
        return QStringLiteral("Up to date.");
    QStringList parts;
    if (pulled >= 1)
        parts.append(countedText(pulled, u"change", u"changes"));
    if (removed >= 1)
        parts.append(countedText(removed, u"removal", u"removals"));
    return QStringLiteral("Brought in ") + parts.join(QStringLiteral(" and ")) + QLatin1Char('.');
}

void BenchBackground::readPackages()
{
    if (!m_reader) {
        m_wide.setPackagesNote(m_waitsForCode == WaitsForCode::yes ? enterCodeFirst : signInFirst);
        return;
    }
    if (m_wide.isReadingPackages()) {
        m_wide.setPackagesReadPending(true);
        return;
    }
    m_wide.setIsReadingPackages(true);
    runRead();
}

void BenchBackground::runRead()
{
    m_wide.setPackagesReadPending(false);
    // The read is not tied to this window: when the lead passes on while it
    // runs, its end is still recorded and a read asked for meanwhile goes to
    // the new lead.
    QPointer<BenchBackground> guard(this);
    AppWide* wide = &m_wide;
    ModelContext* context = &m_context;
    (*m_reader)([guard, wide, context](ReadResult result) {
        noteRead(*wide, result);
        // Only a read that succeeded says what is ready: a failed one leaves
        // the caches as they were and the batch-upgrade tasks alone.
        if (result)
            UpgradeReport::syncUpgradeTasks(*context, QDateTime::currentDateTimeUtc());
        if (guard && guard->m_reader && wide->packagesReadPending()) {
            guard->runRead();
            return;
        }
        wide->setIsReadingPackages(false);
        if (!guard && wide->packagesReadPending()) {
            wide->setPackagesReadPending(false);
            wide->askForPackageRead();
        }
    });
}

void BenchBackground::noteRead(AppWide& wide, const ReadResult& result)
{
    if (!result) {
        wide.setPackagesNote(result.error().needsCode ? enterCodeFirst : result.error().message);
        return;
    }
    const StackCounts& counts = *result;
    wide.setPackagesNote(
        counts.packages == 0
            ? nothingWatchedNote()
            : QStringLiteral("Read %1, %2, %3, %4, %5.")
                  .arg(countedText(counts.packages, QStringLiteral("package"), QStringLiteral("packages")),
                       countedText(counts.projects, QStringLiteral("project"), QStringLiteral("projects")),
                       countedText(counts.platforms, QStringLiteral("service"), QStringLiteral("services")),
                       countedText(counts.analyses, QStringLiteral("analysis"), QStringLiteral("analyses")),
                       countedText(counts.briefings, QStringLiteral("briefing"), QStringLiteral("briefings"))));
}

#include "moc_bench_background.cpp"
