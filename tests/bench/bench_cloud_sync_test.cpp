/*
 * Runs the background sync of BenchBackground against rounds that the test answers by hand. A
 * request made on AppWide makes the background start a round, and the round parks its answer
 * callback in HeldRounds instead of talking to a backend. Calling finish then plays the backend's
 * reply, and the checks read what the background wrote back to AppWide. Requests and answers take
 * effect within the call, so the tests need no waiting, but a round must have started before
 * finish is called.
 */
#include "account/supabase_error.h"
#include "app/app_wide.h"
#include "bench/bench_background.h"
#include "model/bench_schema.h"
#include "platform/defaults.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A round held until the test answers it, as a recipe: once its run is
// cancelled, the answer reaches no one.
class HeldRound : public StepRecipe<HeldRound> {
public:
    // The recipe stops here: its next step is parked as a callback in the slot, and answer runs
    // only when the test calls that callback.
    void hold() { m_slot = next(&HeldRound::answer); }

private:
    // The constructor is private, so the base needs this to build the recipe in begin.
    friend StepRecipe;

    HeldRound(BenchBackground::SyncDone& slot, BenchBackground::SyncDone done)
        : StepRecipe(QCoreApplication::instance()), m_slot(slot), m_done(std::move(done))
    {}
    void answer(std::expected<CloudStore::Result, CloudStore::SyncError> result) { m_done(std::move(result)); }

    // Refers to HeldRounds::pending, so the HeldRounds must outlive the run. A later round
    // overwrites the same slot.
    BenchBackground::SyncDone& m_slot;
    BenchBackground::SyncDone m_done;
};

// Sync rounds the test answers by hand, counting how many ran at once.
struct HeldRounds {
    // Counts rounds over the whole test and never goes down, so an unchanged value shows that a
    // request started nothing.
    int started = 0;
    // Goes down only in finish. A round that is cancelled or whose background is destroyed still
    // counts until then.
    int inFlight = 0;
    int mostInFlight = 0;
    CloudStore::Marks lastMarks;
    BenchBackground::SyncDone pending;

    BenchBackground::CloudRound round()
    {
        // Captures this, so the HeldRounds must stay in place for as long as a background holds
        // the function.
        return [this](const CloudStore::Marks& marks, const CloudStore::Policy&, const QDateTime&,
                      BenchBackground::SyncDone done) {
            ++started;
            // The increment comes first so that the starting round counts itself: the first takes
            // inFlight from 0 to 1 and the peak to 1, while an overlapping one would make the peak
            // 2.
            mostInFlight = std::max(mostInFlight, ++inFlight);
            lastMarks = marks;
            return HeldRound::begin(&HeldRound::hold, pending, std::move(done));
        };
    }
    void finish(std::expected<CloudStore::Result, CloudStore::SyncError> result)
    {
        // Lowered before the answer is given, because the answer can start the next round inside
        // the call. Lowered afterwards, two rounds in a row would look like two at once.
        --inFlight;
        // The slot is emptied before the callback runs. A round started by the answer parks its
        // own callback there, and clearing the slot afterwards would lose it.
        std::exchange(pending, {})(std::move(result));
    }
};

class BenchCloudSync : public testing::Test {
protected:
    BenchCloudSync()
    {
        context = std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}}));
        background = std::make_unique<BenchBackground>(wide, *context);
        // Having a round to run is what lets a request sync; the signed-out case passes nullopt
        // instead.
        background->setCloudSync(rounds.round());
    }
    void askForSync() { wide.askForSync(); }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> context;
    HeldRounds rounds;
    // Declared last so that it is destroyed first, while the AppWide, the context and the rounds
    // it works with still exist.
    std::unique_ptr<BenchBackground> background;
};

// Requests made during a round are merged: three of them lead to one further round, and that
// round's end leaves none waiting.
TEST_F(BenchCloudSync, RequestsDuringARoundGiveExactlyOneMoreRoundAfterIt)
{
    askForSync();
    ASSERT_EQ(rounds.started, 1);
    EXPECT_TRUE(wide.isCloudSyncing());
    for (int i = 0; i < 3; ++i)
        askForSync();
    EXPECT_EQ(rounds.started, 1);

    CloudStore::Marks moved;
    moved.user = QUuid::createUuid();
    // The answer starts the second round before finish returns. The status counts what came in, 1
    // pulled and 2 removed; the 4 pushed rows are not mentioned.
    rounds.finish(CloudStore::Result{.outcome = {.pushed = 4, .pulled = 1, .removed = 2}, .marks = moved});
    // The next round starts from the marks the first one handed back.
    EXPECT_EQ(rounds.started, 2);
    EXPECT_EQ(rounds.lastMarks, moved);
    EXPECT_EQ(wide.cloudStatus(), u"Brought in 1 change and 2 removals."_s);

    rounds.finish(CloudStore::Result{.marks = moved});
    EXPECT_EQ(rounds.started, 2);
    EXPECT_EQ(rounds.mostInFlight, 1);
    EXPECT_FALSE(wide.isCloudSyncing());
    EXPECT_EQ(wide.cloudStatus(), u"Up to date."_s);
    EXPECT_EQ(wide.syncTrouble(), std::nullopt);
}

// A round ended for a session that went stays unanswered: what it would bring
// in belongs to that session, and so does a request made during it.
TEST_F(BenchCloudSync, AnEndedRoundStaysUnanswered)
{
    askForSync();
    // This request falls into the running round and would normally earn a second one; it has to go
    // with the ended round.
    askForSync();
    ASSERT_EQ(rounds.started, 1);

    background->endCloudRound();
    // Setting the new session's round starts nothing by itself, so started is still 1 below.
    background->setCloudSync(rounds.round());
    EXPECT_FALSE(wide.isCloudSyncing());
    CloudStore::Marks moved;
    moved.user = QUuid::createUuid();
    // The slot still holds the first round's callback, so this is a late answer to a cancelled
    // run.
    rounds.finish(CloudStore::Result{.marks = moved});
    EXPECT_EQ(wide.cloudMarks(), CloudStore::Marks{}) << "the ended round's answer was heard";
    EXPECT_EQ(rounds.started, 1);

    // The next request starts a round of the new session at once.
    askForSync();
    EXPECT_EQ(rounds.started, 2);
    EXPECT_TRUE(wide.isCloudSyncing());
}

// The lead window's work goes with it mid-round; the next lead syncs.
TEST_F(BenchCloudSync, ALeadThatGoesMidRoundLeavesTheNextOneFreeToSync)
{
    askForSync();
    ASSERT_TRUE(wide.isCloudSyncing());
    // AppWide outlives the background, so what is checked is that nothing the half-done round left
    // there holds back the next lead.
    background.reset();
    auto lead = std::make_unique<BenchBackground>(wide, *context);
    lead->setCloudSync(rounds.round());
    askForSync();
    EXPECT_EQ(rounds.started, 2);
}

// Signed in, the work starts with a round, as a lead that takes over starts
// afresh; signed out it starts none.
TEST_F(BenchCloudSync, ASignedInStartRunsARound)
{
    // The fixture's background has a round to run but no account set, and start alone then syncs
    // nothing.
    background->start();
    EXPECT_EQ(rounds.started, 0);

    int reads = 0;
    auto lead = std::make_unique<BenchBackground>(wide, *context);
    lead->setCloudSync(rounds.round());
    // Counts the read and drops its callback, so the account read is asked for but never answered.
    lead->setAccount([&reads](const std::function<void(BenchBackground::ReadResult)>&) { ++reads; });
    lead->start();
    EXPECT_EQ(rounds.started, 1);
    EXPECT_EQ(reads, 1);
}

TEST_F(BenchCloudSync, FailuresAreShownAndKeepTheMarks)
{
    // Marks that are not empty, so that keeping them can be told apart from resetting them.
    CloudStore::Marks before;
    before.received.insert(u"tasks"_s, QDateTime::currentDateTimeUtc());
    wide.setCloudMarks(before);

    askForSync();
    rounds.finish(std::unexpected(CloudStore::SyncError{CloudStore::Problem::anotherAccount()}));
    EXPECT_TRUE(wide.benchBelongsToAnotherAccount());
    EXPECT_EQ(wide.syncTrouble(), CloudStore::Problem::anotherAccount().errorDescription());
    EXPECT_EQ(wide.cloudStatus(), CloudStore::Problem::anotherAccount().errorDescription());
    EXPECT_EQ(wide.cloudMarks(), before);
    EXPECT_FALSE(wide.isCloudSyncing());

    // A session waiting for its code changes nothing.
    const auto finishedAt = wide.lastCloudSyncFinishedAt();
    askForSync();
    // Unlike the failure before it, this one leaves the finish time alone, and the earlier trouble
    // with the other account stays shown.
    rounds.finish(std::unexpected(CloudStore::SyncError{SupabaseError::of(SupabaseError::Kind::needsCode)}));
    EXPECT_EQ(wide.lastCloudSyncFinishedAt(), finishedAt);
    EXPECT_TRUE(wide.benchBelongsToAnotherAccount());

    // Signed out, a request runs nothing.
    background->setCloudSync(std::nullopt);
    askForSync();
    // Both rounds are the ones answered above; the last request added none.
    EXPECT_EQ(rounds.started, 2);
}

// A round that failed at one table's request says what went wrong and what
// to do, never which table it was: that goes to the log alone.
TEST_F(BenchCloudSync, AFailedRoundTellsTheUserWithoutTheTablesName)
{
    // Each error names its table in view, which the shown text must not contain. The other parts
    // do show: the refusal's text is taken out of its JSON body, and the unreadable row's path of
    // 0 and title is told as the column title, without the row's index.
    const struct {
        const char* name;
        SupabaseError error;
        QString text;
    } rows[] = {
        {"no connection",
         {.kind = SupabaseError::Kind::transport,
          .transport = TransportError{TransportError::Kind::refused, {}},
          .view = u"categories"_s},
         u"The server turned the connection away. It may be down for a while; try again later."_s},
        {"a refusal",
         {.kind = SupabaseError::Kind::rejected,
          .status = 503,
          .message = uR"({"message":"The service is unavailable"})"_s,
          .view = u"tasks"_s},
         u"Supabase replied 503: The service is unavailable"_s},
        {"a row this build cannot read",
         {.kind = SupabaseError::Kind::unreadable,
          .read = ReadFailure{.kind = ReadFailure::Kind::missingKey, .path = {u"0"_s, u"title"_s}},
          .view = u"reviews"_s},
         u"column title is missing"_s},
    };
    // The rows share one background, so each failed round must also leave the next request free to
    // start another.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        askForSync();
        rounds.finish(std::unexpected(CloudStore::SyncError{row.error}));
        EXPECT_EQ(wide.syncTrouble(), row.text);
        EXPECT_EQ(wide.cloudStatus(), row.text);
        EXPECT_FALSE(wide.cloudStatus().value_or(QString()).contains(row.error.view));
    }
}

// The reason for the refill comes before the usual counts in one status. With 3 pulled and 0
// removed, the removals are left out of the sentence.
TEST_F(BenchCloudSync, ARoundThatRefilledAStoreHoldingLessSaysSo)
{
    askForSync();
    rounds.finish(CloudStore::Result{.outcome = {.pushed = 0, .pulled = 3, .removed = 0},
                                     .marks = {},
                                     .openElsewhere = {},
                                     .policy = std::nullopt,
                                     .refill = CloudStore::Refill::storeHeldLess});
    EXPECT_EQ(wide.cloudStatus(), u"The bench on this computer held less than its last sync, so it was read again "
                                  u"in full from your account. Brought in 3 changes."_s);
}

TEST_F(BenchCloudSync, TheAccountsNewerSettingsAreAdoptedWithTheirTime)
{
    // A fixed time rather than the current one, so the last check shows that the row's own time is
    // kept and not the moment it arrived.
    const QDateTime chosen = QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC);
    askForSync();
    rounds.finish(CloudStore::Result{.policy = CloudRows::SettingsRow{.user_id = {},
                                                                      .merge_method = u"rebase"_s,
                                                                      .cooling_hours = 6,
                                                                      .branch_prefix = u"fix"_s,
                                                                      .updated_at = chosen}});
    // The row carries its choices as text, and they arrive here as the matching enum values.
    EXPECT_EQ(wide.mergeMethod(), MergeMethod::rebase);
    EXPECT_EQ(wide.coolingHours(), 6);
    EXPECT_EQ(wide.branchPrefix(), BranchPrefix::fix);
    EXPECT_EQ(wide.policyChosenAt(), chosen);
}

} // namespace
