#include "cloud/sync_round.h"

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
#include "model/category.h"
#include "model/project.h"
#include "model/stored_sync_marks.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"
#include "platform/uuid_text.h"

#include <QPointer>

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

// How far the backend's clock has surely moved between the last round's
// reads and this round's: those all came back before its push started, and
// this round's go out after `now`. At most the overlap, so a computer clock
// set forward between two rounds costs no more than the overlap is for.
qint64 settledMSecs(const Marks& marks, const QDateTime& now)
{
    if (!marks.pushedFrom || *marks.pushedFrom > now)
        return 0;
    return std::min(marks.pushedFrom->msecsTo(now), qint64(markOverlapSeconds) * 1000);
}

// A table's mark never passes the backend's clock at the read that set it:
// the next read goes back the overlap from there, and a row stamped that long
// before a read is in it. This round read every table at least `settled`
// later on that clock than the last round did, so each mark moves on by that
// much even when no new row came. Otherwise a quiet account is read again for
// the whole overlap before its newest row on every round: after a large push,
// the whole push.
Marks movedMarks(Marks marks, const QUuid& user, const QDateTime& pushStart, const QMap<QString, QDateTime>& newest,
                 qint64 settled)
{
    marks.user = user;
    marks.pushedFrom = pushStart;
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
    const bool lost = kept ? readFurther(marks, *kept)
                           : !(marks == whole) && bench.count<Project>().value_or(0) == 0 &&
                                 bench.count<Category>().value_or(0) == 0;
    if (!lost)
        return {.marks = whole};
    qCWarning(lcCloud, "The bench holds less than its sync marks say: reading the account in full");
    return {.marks = whole, .refill = Refill::storeHeldLess};
}

struct Round {
    Handle store;
    ModelContext* bench;
    Marks marks;
    std::optional<Policy> policy;
    QDateTime now;
    QUuid thisComputer;
    QPointer<const QObject> context;
    Done<Result> done;
    QUuid user;
    QString token;
    Pulled pulled;
    Outcome outcome;
    QList<QUuid> revived;
    QSet<QUuid> behind;
    Marks moved;
    Refill refill = Refill::none;
};

void finish(const std::shared_ptr<Round>& round)
{
    Result result{.outcome = round->outcome,
                  .marks = round->moved,
                  .openElsewhere = openElsewhere(round->pulled.batch, *round->bench, round->now, round->thisComputer),
                  .policy = round->pulled.settings,
                  .refill = round->refill};
    const std::optional<Policy>& policy = round->policy;
    if (result.policy && policy && policy->chosenAt && result.policy->updated_at <= *policy->chosenAt)
        result.policy.reset();
    qCDebug(lcCloud, "Pushed %lld, pulled %lld, removed %lld", round->outcome.pushed, round->outcome.pulled,
            round->outcome.removed);
    round->done(std::move(result));
}

void keepMarksAndFinish(const std::shared_ptr<Round>& round, Marks moved)
{
    round->moved = std::move(moved);
    // The store keeps the marks with what they say it holds, in one save.
    StoredSyncMarks::keep(*round->bench, round->moved.encoded());
    if (auto failed = saveUnstamped(*round->bench, QStringLiteral("a sync's push")))
        return round->done(std::unexpected(*failed));
    if (round->store.downloadsFiles == DownloadsFiles::no)
        return finish(round);
    fetchMissingFiles(round->store, *round->bench, round->user, round->token, round->context, [round] {
        if (auto failed = saveUnstamped(*round->bench, QStringLiteral("a sync's downloads")))
            return round->done(std::unexpected(*failed));
        finish(round);
    });
}

// Where this round's push starts: the last push's start, unless that lies in
// the future (a clock set back), when everything goes.
std::optional<QDateTime> pushSince(const Round& round)
{
    return round.marks.pushedFrom && *round.marks.pushedFrom <= round.now ? round.marks.pushedFrom : std::nullopt;
}

void pushAndFinish(const std::shared_ptr<Round>& round)
{
    const std::optional<QDateTime> since = pushSince(*round);
    const QDateTime pushStart = QDateTime::currentDateTimeUtc();
    const PushFrom from{.user = round->user,
                        .since = since,
                        .policy = round->policy,
                        .pulled = round->pulled,
                        .revived = round->revived,
                        .behind = round->behind,
                        .token = round->token};
    push(round->store, *round->bench, from, round->context, [round, pushStart](std::expected<Pushed, SyncError> pushed) {
        if (!pushed)
            return round->done(std::unexpected(classify(pushed.error())));
        round->outcome.pushed = pushed->rows;
        const Marks moved = movedMarks(round->marks, round->user, pushStart, round->pulled.newest,
                                       settledMSecs(round->marks, round->now));
        markPastOwnRows(round->store, moved, *pushed, round->pulled, round->token, round->context,
                        [round](Marks marks) { keepMarksAndFinish(round, std::move(marks)); });
    });
}

void applyPulled(const std::shared_ptr<Round>& round, Pulled pulled)
{
    round->pulled = std::move(pulled);
    ModelContext& bench = *round->bench;
    const Applied applied = apply(round->pulled.batch, bench, round->now);
    const Applied files = applyPulledFiles(round->pulled.files, round->pulled.batch.tombstones, bench, round->now);
    round->outcome.pulled = applied.applied + files.applied;
    round->outcome.removed = applied.removed + files.removed;
    round->revived = applied.revived + files.revived;
    round->behind = applied.behind;
    if (round->marks.received.isEmpty())
        firstSyncReconcile(bench, round->pulled.batch, round->now);
    // What the last round left saved holds no copies; only what changed since
    // it started can, and a round that pushes everything looks at everything.
    repairDuplicateIDs(bench, round->now, pushSince(*round));
    mergeDefaultCategoryCopies(bench, round->now);
    if (auto failed = saveUnstamped(bench, QStringLiteral("a sync's pull")))
        return round->done(std::unexpected(*failed));
    pushAndFinish(round);
}

} // namespace

void sync(const Handle& store, ModelContext& bench, const Marks& marks, const std::optional<Policy>& policy,
          const QDateTime& now, const QUuid& thisComputer, const QObject* context, Done<Result> done)
{
    const TiedMarks tied = tiedToStore(marks, bench);
    auto round = std::make_shared<Round>(Round{.store = store,
                                               .bench = &bench,
                                               .marks = tied.marks,
                                               .policy = policy,
                                               .now = now,
                                               .thisComputer = thisComputer,
                                               .context = context,
                                               .done = std::move(done),
                                               .refill = tied.refill});
    store.auth->bearerToken(context, [round](std::expected<QString, SupabaseError> token) {
        if (!token)
            return round->done(std::unexpected(SyncError{token.error()}));
        round->token = *token;
        const std::optional<QUuid> user =
            round->store.auth->userID() ? parseUuid(*round->store.auth->userID()) : std::nullopt;
        if (!user)
            return round->done(std::unexpected(SyncError{SupabaseError::of(SupabaseError::Kind::notSignedIn)}));
        if (round->marks.user && *round->marks.user != *user)
            return round->done(std::unexpected(SyncError{Problem::anotherAccount()}));
        round->user = *user;
        if (!round->context)
            return;
        pull(round->store, round->marks, round->token, round->context, [round](std::expected<Pulled, SyncError> pulled) {
            if (!pulled)
                return round->done(std::unexpected(classify(pulled.error())));
            applyPulled(round, std::move(*pulled));
        });
    });
}

} // namespace CloudStore
