#pragma once

#include "cloud/cloud_store.h"
#include "cloud/pulled_apply.h"
#include "cloud/push.h"
#include "cloud/sync_records.h"
#include "cloud/table_upkeep.h"
#include "platform/step_recipe.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class ModelContext;

namespace CloudStore {

// One sync round between the bench and the signed-in account: checks the bench
// belongs to that account, pulls what changed since the marks, writes it into
// the store, pushes what changed here and hands back the new marks, counts,
// clocks running elsewhere and the account's settings to adopt. A failed
// round leaves the marks as they were, so the next one starts from the same
// place. `now` is taken just before the call; `thisComputer` is this
// computer's device id. The round has no guard against a second one: its
// caller runs one at a time. The run lets a caller for whom the round can
// stop mattering before the context goes (a sign-out) end it there.
RecipeRun sync(const Handle& store, ModelContext& bench, const Marks& marks, const std::optional<Policy>& policy,
               const QDateTime& now, const QUuid& thisComputer, const QObject* context, Done<Result> done);

// The round as a recipe of named steps: token, pull, apply, push, marks past
// the round's own rows, keep the marks, fetch missing files, finish; each
// step ends in the next one or in `fail`. It runs as a `StepRecipe`: a
// context destroyed or a round cancelled mid-way ends it without an answer,
// and nothing more is sent or applied; what it saved by then stays saved.
class SyncRound : public StepRecipe<SyncRound> {
public:
    struct From {
        Handle store;
        ModelContext& bench;
        Marks marks;
        std::optional<Policy> policy;
        QDateTime now;
        QUuid thisComputer;
    };

    [[nodiscard]] static RecipeRun start(From from, const QObject* context, Done<Result> done);

private:
    friend StepRecipe;

    SyncRound(From from, const QObject* context, Done<Result> done);

    void lookUpToken();
    void checkAccount(std::expected<QString, SupabaseError> token);
    void pullChanges();
    void applyPulled(std::expected<Pulled, SyncError> pulled);
    void keepPulled(const Applied& applied);
    // Gives shared ids their own, then pushes; `saved` holds the repeats
    // among the saved rows where they were read on the pool.
    void repairDuplicates(const std::optional<SavedRepeats>& saved);
    // Runs `slice` on turns of the event loop of their own until it says no
    // more is left, then `then`. Each slice's writes are saved, as the
    // round's own, unstamped, with the statements on the pool, and the next
    // slice waits for that save: the user's saves in between stamp what they
    // write, and would stamp the round's writes as changes made here, so
    // they settle it first. A failed save fails the round.
    void inSavedSlices(std::function<More()> slice, std::function<void()> then);
    void pushChanges();
    void moveMarksPastOwnRows(std::expected<Pushed, SyncError> pushed, const QDateTime& pushStart,
                              std::chrono::milliseconds steadyStart);
    void keepMarks(Marks moved);
    void fetchFiles();
    void keepFiles();
    // Works out the clocks running elsewhere, then `answer`s.
    void finish();
    void answer(QHash<QUuid, std::optional<ElsewhereClock>> clocks);
    void fail(const SyncError& error);
    // Hands the pulled rows over once the round has its answer.
    void letGoOfPulled();
    // Where this round's push starts: the last push's start, unless that lies
    // in the future (a clock set back), when everything goes.
    std::optional<QDateTime> pushSince() const;

    From m_from;
    Refill m_refill = Refill::none;
    Done<Result> m_done;
    QUuid m_user;
    QString m_token;
    Pulled m_pulled;
    Outcome m_outcome;
    QList<QUuid> m_revived;
    QSet<QUuid> m_behind;
    Marks m_moved;
    // When the round started (at `m_from.now`), on the steady clock.
    std::chrono::milliseconds m_started{};
};

} // namespace CloudStore
