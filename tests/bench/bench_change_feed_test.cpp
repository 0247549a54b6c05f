#include "account/account_fixture.h"

#include "app/app_wide.h"
#include "bench/bench_background.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project_task.h"
#include "platform/defaults.h"
#include "platform/step_recipe.h"
#include "platform/store/model_context.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The bench's background work with the change feed of a session against the
// stand-in backend; the minute's ticks wait for the test to fire them.
class BenchChangeFeed : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        context = std::move(
            *ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
        background = std::make_unique<BenchBackground>(wide, *context);
        background->setAfter([this](std::chrono::milliseconds delay, std::function<void()> then) {
            ticks.append({delay, std::move(then)});
        });
    }

    BenchBackground::ChangeFeedMaker feedOf(SupabaseAuth& session)
    {
        return [this, &session](ChangeStream::Ring ring) {
            return std::make_unique<ChangeStream>(
                session, *context, std::move(ring),
                ChangeStream::Timing{.channel = {.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 10s},
                                     .ringWait = 50ms});
        };
    }

    // Fires the next minute's tick and gives the sync requests it made.
    qint64 tick()
    {
        const qint64 before = wide.cloudToken();
        EXPECT_EQ(ticks.first().first, BenchBackground::changeFeedTick);
        ticks.takeFirst().second();
        return wide.cloudToken() - before;
    }

    QJsonArray taskRow(const QUuid& id = QUuid::createUuid()) const
    {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        return {QJsonObject{{u"id"_s, id.toString(QUuid::WithoutBraces)}, {u"title"_s, u"Edit"_s},
                            {u"note"_s, u""_s}, {u"board_column"_s, u"todo"_s}, {u"priority"_s, u"none"_s},
                            {u"sort_index"_s, 1}, {u"is_unseen"_s, false}, {u"created_at"_s, stamp},
                            {u"updated_at"_s, stamp}}};
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> context;
    std::unique_ptr<BenchBackground> background;
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> ticks;
};

// Signed in, the feed joins; its ticks copy the feed's state and ask for a
// sync on every fifth; a change of the bench's rows asks for a sync at once
// and one of the account's stack rows for a stack read. Signing out stops
// the feed, and its pending tick asks for nothing.
TEST_F(BenchChangeFeed, FollowsTheSignInAndTurnsRingsAndTicksIntoRequests)
{
    background->setChangeFeed(feedOf(*auth));
    ASSERT_TRUE(background->changeFeed());
    ASSERT_TRUE(waitUntil([&] { return background->changeFeed()->isConnected(); }));
    wide.setIsStreamConnected(false);
    QList<qint64> asked;
    for (int minute = 1; minute <= 10; ++minute)
        asked.append(tick());
    EXPECT_EQ(asked, (QList<qint64>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(wide.isStreamConnected());

    const qint64 syncs = wide.cloudToken();
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRow()));
    ASSERT_TRUE(waitUntil([&] { return wide.cloudToken() == syncs + 1; }));
    const qint64 reads = wide.packagesToken();
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                    {QJsonObject{{u"name"_s, u"left-pad"_s}, {u"package_name"_s, u"left-pad"_s}}}));
    ASSERT_TRUE(waitUntil([&] { return wide.packagesToken() == reads + 1; }));
    EXPECT_EQ(wide.cloudToken(), syncs + 1);

    background->setChangeFeed(std::nullopt);
    EXPECT_FALSE(background->changeFeed());
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().joined(u"realtime:tavrin"_s) == 0; }));
    const qint64 afterSignOut = wide.cloudToken();
    ticks.takeFirst().second();
    EXPECT_EQ(wide.cloudToken(), afterSignOut);
    EXPECT_TRUE(ticks.isEmpty());
}

// The service tells every subscriber of every user's deletions, by key: a
// deletion of a row this bench does not hold (another user's, or one it never
// had) asks for no sync, one of a task it holds does, and so does one whose
// key the bench cannot look up (a tombstone's). A stack read of a package is
// the barrier after each that shows the bench half stayed quiet, as each half
// waits on its own and the deletion came first.
TEST_F(BenchChangeFeed, AsksForASyncOnlyForDeletionsOfRowsItHolds)
{
    const auto deleteAs = [&](const QByteArray& user, const QByteArray& sql, const QUuid& id) {
        return standIn->database()
            .valueAsUser(user, sql, {id.toString(QUuid::WithoutBraces).toLatin1()})
            .has_value();
    };
    const auto quietAfter = [&](const std::function<void()>& change) {
        const qint64 syncs = wide.cloudToken();
        const qint64 reads = wide.packagesToken();
        change();
        EXPECT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                        {QJsonObject{{u"name"_s, QUuid::createUuid().toString()},
                                                     {u"package_name"_s, QUuid::createUuid().toString()}}}));
        EXPECT_TRUE(waitUntil([&] { return wide.packagesToken() > reads; }));
        return wide.cloudToken() - syncs;
    };
    const QByteArray other = standIn->addUser(u"grace@example.com"_s, u"correct horse"_s);
    const QUuid held = QUuid::createUuid();
    const QUuid theirs = QUuid::createUuid();
    const QUuid neverPulled = QUuid::createUuid();
    auto task = std::make_shared<ProjectTask>(u"Edit"_s, u""_s, TaskColumn::todo, Priority::medium, NextKind::doIt,
                                              std::nullopt, QDateTime::currentDateTimeUtc(), 1);
    task->setId(held);
    context->insert(task);
    ASSERT_TRUE(context->save());
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRow(held)));
    ASSERT_TRUE(standIn->insertRows(userID, "tasks", taskRow(neverPulled)));
    ASSERT_TRUE(standIn->insertRows(other, "tasks", taskRow(theirs)));
    ASSERT_TRUE(standIn->ringChangeFeed(userID));

    background->setChangeFeed(feedOf(*auth));
    ASSERT_TRUE(waitUntil([&] { return background->changeFeed()->isConnected(); }));
    const QByteArray deleteTask = "delete from tavrbench.tasks where id = $1::uuid";
    EXPECT_EQ(quietAfter([&] { EXPECT_TRUE(deleteAs(other, deleteTask, theirs)); }), 0) << "another user's";
    EXPECT_EQ(quietAfter([&] { EXPECT_TRUE(deleteAs(userID, deleteTask, neverPulled)); }), 0) << "never pulled";
    const qint64 syncs = wide.cloudToken();
    ASSERT_TRUE(deleteAs(userID, deleteTask, held));
    EXPECT_TRUE(waitUntil([&] { return wide.cloudToken() == syncs + 1; })) << "a held task's";
    const auto tombstone = standIn->database().value("select record_id from tavrbench.tombstones limit 1");
    ASSERT_TRUE(tombstone && *tombstone);
    ASSERT_TRUE(deleteAs(userID, "delete from tavrbench.tombstones where record_id = $1::uuid",
                         QUuid::fromString(QString::fromLatin1(**tombstone))));
    EXPECT_TRUE(waitUntil([&] { return wide.cloudToken() == syncs + 2; })) << "a tombstone's";
    background->setChangeFeed(std::nullopt);
}

// While the feed cannot connect, every tick asks for a sync and says so.
TEST_F(BenchChangeFeed, EveryTickAsksForASyncWhileTheFeedIsDown)
{
    SupabaseAuth unreachable(BackendConfig{}, TokenStore(keychain), transport, std::nullopt);
    background->setChangeFeed(feedOf(unreachable));
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 1);
    EXPECT_FALSE(wide.isStreamConnected());
    background->setChangeFeed(std::nullopt);
}

// A change of the bench's rows right after a sync ended is what that sync
// brought in; two seconds on it asks for another. The window is measured on
// the steady clock: a wall clock stepped back since the sync (NTP, a manual
// change, a resumed machine) does not deafen the computer for the step.
TEST_F(BenchChangeFeed, ARingRightAfterASyncEndedAsksForNothing)
{
    std::chrono::milliseconds steady{1'000'000};
    background->setSteadyClock([&steady] { return steady; });
    background->setCloudSync([](const CloudStore::Marks&, const CloudStore::Policy&, const QDateTime&,
                                BenchBackground::SyncDone done) {
        done(CloudStore::Result{});
        return RecipeRun();
    });
    struct Case {
        const char* name;
        bool synced;
        std::chrono::milliseconds since;
        // How far the wall clock stepped after the sync ended.
        std::chrono::minutes step;
        qint64 asked;
    };
    for (const Case& row : {Case{"no sync yet", false, 0ms, 0min, 1}, Case{"just ended", true, 500ms, 0min, 0},
                            Case{"ended a while ago", true, 10s, 0min, 1},
                            Case{"ended a while ago, the clock stepped back since", true, 3s, -10min, 1},
                            Case{"just ended, the clock stepped forward since", true, 500ms, 10min, 0}}) {
        SCOPED_TRACE(row.name);
        if (row.synced) {
            background->runCloudSync();
            ASSERT_TRUE(wide.lastCloudSyncFinishedAt().has_value());
            // What the wall clock read at the end lies that far the other way from now.
            wide.setLastCloudSyncFinishedAt(wide.lastCloudSyncFinishedAt()->addSecs(-row.step.count() * 60));
        }
        steady += row.since;
        const qint64 before = wide.cloudToken();
        background->changeArrived(ChangeStream::Half::bench);
        EXPECT_EQ(wide.cloudToken() - before, row.asked);
    }
}

} // namespace
