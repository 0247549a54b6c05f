#include "cloud/sync_round.h"

#include "cloud/account_default_ids.h"
#include "cloud/attachment_transfer.h"
#include "cloud/first_sync_reconcile.h"
#include "cloud/marks_past_own_rows.h"
#include "cloud/migration_refusal.h"
#include "cloud/open_elsewhere.h"
#include "cloud/pull.h"
#include "cloud/pulled_apply.h"
#include "cloud/pulled_files.h"
#include "cloud/push.h"
#include "cloud/table_read.h"
#include "cloud/table_upkeep.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/stored_sync_marks.h"
#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/steady_time.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"
#include "platform/uuid_text.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace CloudStore {
namespace {

// The sync's own saves skip the pre-save stamp: rows from the account keep
// their times, and what a tombstone deleted leaves no tombstone of its own.
std::optional<SyncError> saveUnstamped(ModelContext& bench, const QString& label)
{
    auto saved = bench.save();
    if (saved)
        return std::nullopt;
    StoreHealth::shared().record(saved.error(), label);
    return SyncError{saved.error()};
}

// Runs `write`, one of the round's own writes, between two saves: first what
// the user left unsaved, stamped as every edit is, so that the round's own
// unstamped save does not take it along; then `write`'s, unstamped.
std::optional<SyncError> savedApart(ModelContext& bench, const std::function<void()>& write, const QString& label)
{
    if (bench.hasChanges())
        if (auto saved = saveBench(bench); !saved)
            return SyncError{saved.error()};
    write();
    return saveUnstamped(bench, label);
}

// How far the backend's clock has surely moved between the last round's
// reads and this round's: those all came back before its push started, and
// this round's go out after `started`, both on the steady clock. At most the
// overlap; none when the last round ran before this launch. A wall clock set
// forward in between would move the marks past what the backend's clock had
// reached, and the rows written meanwhile would never be read.
qint64 settledMSecs(const Marks& marks, std::chrono::milliseconds started)
{
    if (!marks.pushedFromSteady || *marks.pushedFromSteady > started)
        return 0;
    return std::min(qint64((started - *marks.pushedFromSteady).count()), qint64(markOverlapSeconds) * 1000);
}

// A table's mark never passes the backend's clock at the read that set it:
// the next read goes back the overlap from there, and a row stamped that long
// before a read is in it. This round read every table at least `settled`
// later on that clock than the last round did, so each mark moves on by that
// much even when no new row came. Otherwise a quiet account is read again for
// the whole overlap before its newest row on every round: after a large push,
// the whole push.
Marks movedMarks(Marks marks, const QUuid& user, const QDateTime& pushStart, std::chrono::milliseconds steadyStart,
                 const QMap<QString, QDateTime>& newest, qint64 settled)
{
    marks.user = user;
    marks.pushedFrom = pushStart;
    marks.pushedFromSteady = steadyStart;
    for (QDateTime& mark : marks.received)
        mark = mark.addMSecs(settled);
    for (auto it = newest.cbegin(); it != newest.cend(); ++it)
        if (!marks.received.contains(it.key()) || it.value() >= marks.received.value(it.key()))
            marks.received.insert(it.key(), it.value());
    return marks;
}

struct TiedMarks {
    Marks marks;
    Refill refill = Refill::none;
};

// Whether the settings' marks say some table was read further than the
// store's own marks do.
bool readFurther(const Marks& settings, const Marks& store)
{
    for (auto it = settings.received.cbegin(); it != settings.received.cend(); ++it)
        if (!store.received.contains(it.key()) || store.received.value(it.key()) < it.value())
            return true;
    return false;
}

// The marks a round starts from: the settings' own while the store holds the
// same, else only the account they name, so that the round reads the account
// in full: the store may hold less than the settings' marks say (a copy
// restored from before them, or a store emptied or made afresh). Only such a
// loss is told of; a store that holds content but no marks comes from a
// version that kept them in the settings alone, and one whose marks the
// settings only set back (an import sends everything again) lost nothing.
TiedMarks tiedToStore(const Marks& marks, const ModelContext& bench)
{
    const std::optional<QByteArray> stored = StoredSyncMarks::read(bench);
    if (stored == marks.encoded())
        return {.marks = marks};
    const Marks whole{.received = {}, .pushedFrom = std::nullopt, .user = marks.user};
    const std::optional<Marks> kept = stored ? Marks::decode(*stored) : std::nullopt;
    const bool lost =
        kept ? readFurther(marks, *kept)
             : !(marks == whole) && bench.count<Project>().value_or(0) == 0 && bench.count<Category>().value_or(0) == 0;
    if (!lost)
        return {.marks = whole};
    qCWarning(lcCloud, "The bench holds less than its sync marks say: reading the account in full");
    return {.marks = whole, .refill = Refill::storeHeldLess};
}

} // namespace

RecipeRun sync(const Handle& store, ModelContext& bench, const Marks& marks, const std::optional<Policy>& policy,
               const QDateTime& now, const QUuid& thisComputer, const QObject* context, Done<Result> done)
{
    return SyncRound::start(
        {.store = store, .bench = bench, .marks = marks, .policy = policy, .now = now, .thisComputer = thisComputer},
        context, std::move(done));
}

RecipeRun SyncRound::start(From from, const QObject* context, Done<Result> done)
{
    return begin(&SyncRound::lookUpToken, std::move(from), context, std::move(done));
}

SyncRound::SyncRound(From from, const QObject* context, Done<Result> done)
    : StepRecipe(context), m_from(std::move(from)), m_done(std::move(done))
{
    m_started = SteadyTime::now();
    TiedMarks tied = tiedToStore(m_from.marks, m_from.bench);
    m_from.marks = std::move(tied.marks);
    m_refill = tied.refill;
}

void SyncRound::lookUpToken()
{
    m_from.store.auth->bearerToken(context(), next(&SyncRound::checkAccount));
}

void SyncRound::checkAccount(std::expected<QString, SupabaseError> token)
{
    if (!token)
        return fail(SyncError{token.error()});
    m_token = *token;
    const std::optional<QUuid> user =
        m_from.store.auth->userID() ? parseUuid(*m_from.store.auth->userID()) : std::nullopt;
    if (!user)
        return fail(SyncError{SupabaseError::of(SupabaseError::Kind::notSignedIn)});
    if (m_from.marks.user && *m_from.marks.user != *user)
        return fail(SyncError{Problem::anotherAccount()});
    m_user = *user;
    pullChanges();
}

void SyncRound::pullChanges()
{
    pull(m_from.store, m_from.marks, heldVersionsIn(m_from.bench), m_token, context(), next(&SyncRound::applyPulled));
}

void SyncRound::applyPulled(std::expected<Pulled, SyncError> pulled)
{
    if (!pulled)
        return fail(classify(pulled.error()));
    m_pulled = std::move(*pulled);
    // A bench that has taken nothing in from the account meets it first:
    // before the rows are applied, so that their deletions meet the ids
    // and the projects that stay here.
    if (m_from.marks.received.isEmpty())
        if (auto failed = savedApart(
                m_from.bench,
                [this] {
                    adoptAccountDefaultIDs(m_from.bench, m_user, m_pulled);
                    dropDemoTheAccountLacks(m_from.bench, m_pulled.batch);
                },
                QStringLiteral("a sync's pull")))
            return fail(*failed);
    auto applying = std::make_shared<PulledApply>(m_pulled.batch, m_from.bench, m_from.now);
    inSavedSlices([applying] { return applying->next(); }, [this, applying] { keepPulled(applying->result()); });
}

void SyncRound::keepPulled(const Applied& applied)
{
    ModelContext& bench = m_from.bench;
    const Applied files = applyPulledFiles(m_pulled.files, m_pulled.batch.tombstones, bench, m_from.now);
    m_outcome.pulled = applied.applied + files.applied;
    m_outcome.removed = applied.removed + files.removed;
    m_revived = applied.revived + files.revived;
    m_behind = applied.behind;
    if (m_from.marks.received.isEmpty())
        firstSyncReconcile(bench, m_pulled.batch, m_from.now);
    if (auto failed = saveUnstamped(bench, QStringLiteral("a sync's pull")))
        return fail(*failed);
    // What the last round left saved holds no copies; only what changed since
    // it started can, and a round that pushes everything looks at everything:
    // every saved id, read on the pool where the store is a file.
    const std::optional<QDateTime> since = pushSince();
    const auto stores = since ? std::nullopt : bench.readerConfigurations(Category::entityDescription().name());
    if (!stores)
        return repairDuplicates(std::nullopt);
    const auto read = next([](SyncRound& round, const std::expected<SavedRepeats, StoreError>& repeats) {
        // Unreadable there, the ids are read here, as without a file.
        if (!repeats)
            qCWarning(lcCloud, "Reading the saved ids on the pool failed (%s); reading them here",
                      qPrintable(repeats.error().message()));
        round.repairDuplicates(repeats ? std::optional(*repeats) : std::nullopt);
    });
    // The round is handed back with the ids, so that the pool never holds it last.
    startInBackground([read, guard = QPointer(context()), stores = *stores]() mutable {
        auto reader = ModelContext::openReader(stores);
        auto repeats = reader ? repeatedSavedIDs(**reader) : std::unexpected(reader.error());
        reportToOwner(guard, [read = std::move(read), repeats = std::move(repeats)] { read(repeats); });
    });
}

void SyncRound::repairDuplicates(const std::optional<SavedRepeats>& saved)
{
    auto repair = std::make_shared<DuplicateRepair>(m_from.bench, m_from.now, pushSince(), saved);
    inSavedSlices([repair] { return repair->next(); },
                  [this] {
                      mergeDefaultCategoryCopies(m_from.bench, m_user, m_from.now);
                      if (auto failed = saveUnstamped(m_from.bench, QStringLiteral("a sync's pull")))
                          return fail(*failed);
                      pushChanges();
                  });
}

void SyncRound::inSavedSlices(std::function<More()> slice, std::function<void()> then)
{
    ModelContext& bench = m_from.bench;
    // What the user left unsaved goes first, stamped as every edit is, so
    // that the slice's unstamped save does not take it along.
    if (bench.hasChanges())
        if (auto saved = saveBench(bench); !saved)
            return fail(SyncError{saved.error()});
    const More more = slice();
    // The slice's rows are written on the pool; only their values are taken
    // here. The write may be settled inside a save of the user's, before its
    // stamp: the next slice waits for a turn of its own.
    bench.saveInBackground(next([slice = std::move(slice), then = std::move(then),
                                 more](SyncRound& round, const std::expected<void, StoreError>& saved) {
        if (!saved) {
            StoreHealth::shared().record(saved.error(), QStringLiteral("a sync's pull"));
            return round.fail(SyncError{saved.error()});
        }
        auto goOn = round.next([slice, then, more](SyncRound& again) {
            if (more == More::no)
                return then();
            again.inSavedSlices(slice, then);
        });
        QMetaObject::invokeMethod(QCoreApplication::instance(), [goOn = std::move(goOn)] { goOn(); },
                                  Qt::QueuedConnection);
    }));
}

std::optional<QDateTime> SyncRound::pushSince() const
{
    const Marks& marks = m_from.marks;
    return marks.pushedFrom && *marks.pushedFrom <= m_from.now ? marks.pushedFrom : std::nullopt;
}

void SyncRound::pushChanges()
{
    const PushFrom from{.user = m_user,
                        .since = pushSince(),
                        .policy = m_from.policy,
                        .pulled = m_pulled,
                        .revived = m_revived,
                        .behind = m_behind,
                        .token = m_token};
    // On the clock `now` came from, as every time the round keeps: one that
    // runs behind stamps its edits behind as well.
    const std::chrono::milliseconds steadyStart = SteadyTime::now();
    const QDateTime pushStart = m_from.now.addMSecs((steadyStart - m_started).count());
    push(m_from.store, m_from.bench, from, context(),
         next([pushStart, steadyStart](SyncRound& round, std::expected<Pushed, SyncError> pushed) {
             round.moveMarksPastOwnRows(std::move(pushed), pushStart, steadyStart);
         }));
}

void SyncRound::moveMarksPastOwnRows(std::expected<Pushed, SyncError> pushed, const QDateTime& pushStart,
                                     std::chrono::milliseconds steadyStart)
{
    if (!pushed)
        return fail(classify(pushed.error()));
    m_outcome.pushed = pushed->rows;
    const Marks moved = movedMarks(m_from.marks, m_user, pushStart, steadyStart, m_pulled.newest,
                                   settledMSecs(m_from.marks, m_started));
    markPastOwnRows(m_from.store, moved, *pushed, m_pulled, m_token, context(), next(&SyncRound::keepMarks));
}

void SyncRound::keepMarks(Marks moved)
{
    m_moved = std::move(moved);
    // The store keeps the marks with what they say it holds, in one save.
    StoredSyncMarks::keep(m_from.bench, m_moved.encoded());
    if (auto failed = saveUnstamped(m_from.bench, QStringLiteral("a sync's push")))
        return fail(*failed);
    if (m_from.store.downloadsFiles == DownloadsFiles::no)
        return finish();
    fetchFiles();
}

void SyncRound::fetchFiles()
{
    fetchMissingFiles(m_from.store, m_from.bench, m_user, m_token, context(), next(&SyncRound::keepFiles));
}

void SyncRound::keepFiles()
{
    if (auto failed = saveUnstamped(m_from.bench, QStringLiteral("a sync's downloads")))
        return fail(*failed);
    finish();
}

void SyncRound::finish()
{
    const QList<CloudRows::TimeSessionRow>& sessions = m_pulled.batch.timeSessions;
    if (sessions.size() <= rowsPerSlice)
        return answer(openElsewhere(m_pulled.batch, m_from.bench, m_from.now, m_from.thisComputer));
    // A first sync pulls every session of the account: they are read for the
    // clocks elsewhere on the pool, around the store's few answers here.
    runInBackground(
        QCoreApplication::instance(), [sessions, now = m_from.now] { return openSessions(sessions, now); },
        next([sessions](SyncRound& round, const OpenSessions& open) {
            runInBackground(
                QCoreApplication::instance(),
                [sessions, now = round.m_from.now,
                 here = clocksHere(open, round.m_from.bench, round.m_from.thisComputer)] {
                    return clocksOf(sessions, now, here);
                },
                round.next(&SyncRound::answer));
        }));
}

void SyncRound::answer(QHash<QUuid, std::optional<ElsewhereClock>> clocks)
{
    Result result{.outcome = m_outcome,
                  .marks = m_moved,
                  .openElsewhere = std::move(clocks),
                  .policy = m_pulled.settings,
                  .refill = m_refill};
    const std::optional<Policy>& policy = m_from.policy;
    if (result.policy && policy && policy->chosenAt && result.policy->updated_at <= *policy->chosenAt)
        result.policy.reset();
    qCDebug(lcCloud, "Pushed %lld, pulled %lld, removed %lld", m_outcome.pushed, m_outcome.pulled, m_outcome.removed);
    letGoOfPulled();
    m_done(std::move(result));
}

void SyncRound::fail(const SyncError& error)
{
    letGoOfPulled();
    m_done(std::unexpected(error));
}

void SyncRound::letGoOfPulled()
{
    // Freed on the pool: a first sync's rows are the whole account, and
    // freeing them here holds the window for tens of milliseconds.
    dropInBackground(std::exchange(m_pulled, {}));
}

} // namespace CloudStore
