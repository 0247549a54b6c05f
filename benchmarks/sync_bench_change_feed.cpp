#include "sync_bench_change_feed.h"

#include "seeded_account.h"

#include "account/tavrin_client.h"
#include "cloud/change_stream.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One account on the stand-in with a task, and two clients of it: the
// editor writes through the row tables, the watcher's change feed listens.
struct TwoClients : SeededAccount {
    QUuid task;
    // The store whose rows decide which deletions concern the feed; the
    // benchmark only edits, so it holds none.
    std::unique_ptr<ModelContext> held = std::move(
        *ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
    std::unique_ptr<ChangeStream> feed;
    int rings = 0;

    TwoClients() : TwoClients(QUuid::createUuid()) {}
    explicit TwoClients(QUuid taskID)
        : SeededAccount([taskID](AccountStandIn& standIn, const QByteArray& user) {
              const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
              return standIn.insertRows(
                  user, "tasks",
                  {QJsonObject{{u"id"_s, taskID.toString(QUuid::WithoutBraces)}, {u"title"_s, u"Edit me"_s},
                               {u"note"_s, u""_s}, {u"board_column"_s, u"todo"_s}, {u"priority"_s, u"none"_s},
                               {u"sort_index"_s, 1}, {u"is_unseen"_s, false}, {u"created_at"_s, stamp},
                               {u"updated_at"_s, stamp}}});
          }),
          task(taskID)
    {
        if (!auth)
            return;
        feed = std::make_unique<ChangeStream>(*auth, *held, [this](ChangeStream::Half) { ++rings; }, ChangeStream::Timing{});
        feed->start();
        if (!waitUntil([&] { return feed->isConnected(); }, std::chrono::seconds(60)))
            failure = u"the change feed never joined"_s;
    }
    ~TwoClients()
    {
        if (feed)
            feed->stop();
    }

    // Renames the task through the row tables; false when the write failed.
    bool edit(int round)
    {
        std::optional<bool> written;
        QObject context;
        TavrinClient(*auth, transport)
            .writeRows("PATCH", u"tasks"_s, task, QJsonObject{{u"title"_s, u"Edit %1"_s.arg(round)}}, &context,
                       [&](std::expected<void, SupabaseError> answer) { written = answer.has_value(); });
        return waitUntil([&] { return written.has_value(); }, std::chrono::seconds(60)) && *written;
    }

    static std::unique_ptr<TwoClients>& shared()
    {
        static std::unique_ptr<TwoClients> clients;
        if (!clients)
            clients = std::make_unique<TwoClients>();
        return clients;
    }
};

TwoClients* twoClients(benchmark::State& state)
{
    TwoClients& clients = *TwoClients::shared();
    if (clients.failure.isEmpty())
        return &clients;
    state.SkipWithError(clients.failure.toStdString().c_str());
    return nullptr;
}

// From the edit's start to the watcher's ring, the feed's 0.75 seconds of
// quiet included.
void EditedRowReachesTheOtherFeed(benchmark::State& state)
{
    TwoClients* clients = twoClients(state);
    if (!clients)
        return;
    int round = 0;
    for (auto _ : state) {
        const int before = clients->rings;
        if (!clients->edit(++round) ||
            !waitUntil([&] { return clients->rings > before; }, std::chrono::seconds(60)))
            return state.SkipWithError("the edit never rang the other feed");
    }
}

// The reference: the edit's own round trip through the row tables.
void EditAlone(benchmark::State& state)
{
    TwoClients* clients = twoClients(state);
    if (!clients)
        return;
    int round = 1000;
    for (auto _ : state) {
        if (!clients->edit(++round))
            return state.SkipWithError("the edit failed");
        // Let its ring pass outside the timed part, so the next edit starts a
        // burst of its own.
        state.PauseTiming();
        const int before = clients->rings;
        (void)waitUntil([&] { return clients->rings > before; }, std::chrono::seconds(60));
        state.ResumeTiming();
    }
}

} // namespace

// The two clients go once a case is done: the stand-in runs on this thread
// and fans every change out to every feed that listens, so a feed left
// joined would have the later cases' first syncs pay for it row by row.
void endTwoClients(const benchmark::State&)
{
    TwoClients::shared().reset();
}

void registerChangeFeedCases()
{
    benchmark::RegisterBenchmark("EditedRowReachesTheOtherFeed", EditedRowReachesTheOtherFeed)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10)
        ->Teardown(endTwoClients);
    benchmark::RegisterBenchmark("EditAlone", EditAlone)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10)
        ->Teardown(endTwoClients);
}

void printChangeFeedFigures(const RunCollector& collector)
{
    std::printf("one edited task reaching another instance's change feed: %s ms (aim: under 1000, the feed's 750 ms "
                "of quiet included), %s times the edit's own round trip (%s ms)\n",
                RunCollector::figure(collector.time("EditedRowReachesTheOtherFeed"), "%.1f").c_str(),
                RunCollector::figure(collector.ratio("EditedRowReachesTheOtherFeed", "EditAlone"), "%.1f").c_str(),
                RunCollector::figure(collector.time("EditAlone"), "%.1f").c_str());
}
