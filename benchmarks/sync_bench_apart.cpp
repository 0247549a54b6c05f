#include "sync_bench_apart.h"

#include "bench_builder.h"
#include "hold_figures.h"
#include "hold_watch.h"
#include "sync_account.h"

#include "cloud/change_stream.h"
#include "cloud/table_read.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

HoldFigures& apartHolds()
{
    static HoldFigures figures;
    return figures;
}

std::unique_ptr<SyncAccount>& apartAccount()
{
    static std::unique_ptr<SyncAccount> account;
    if (!account)
        account = std::make_unique<SyncAccount>(SyncAccount::Serving::apart);
    return account;
}

// Empties the account; its database belongs to the stand-in's thread.
bool emptied(SyncAccount& account)
{
    bool done = false;
    QMetaObject::invokeMethod(
        account.servingContext.get(), [&] { done = account.emptyAccount(); }, Qt::BlockingQueuedConnection);
    return done;
}

enum class Feed { open, closed };

// One first push of a fresh copy of the large bench into the emptied
// account, watched until the feed has rung for the push's last echoes, or,
// with the feed closed, until the round ends.
void FirstPush(benchmark::State& state, const QString& largeStore, Feed feed, const std::string& name)
{
    SyncAccount& account = *apartAccount();
    if (!account.failure.isEmpty())
        return state.SkipWithError(account.failure.toStdString().c_str());
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = account.dir.filePath(u"feed-%1-%2.store"_s.arg(int(feed)).arg(++copy));
        if (!emptied(account) || !QFile::copy(largeStore, path))
            return state.SkipWithError("the account or the store could not be made ready");
        std::unique_ptr<ModelContext> bench = openBuiltBench(path);
        CloudStore::Marks marks;
        int rings = 0;
        std::unique_ptr<ChangeStream> stream;
        if (feed == Feed::open) {
            stream = std::make_unique<ChangeStream>(
                *account.auth, *bench, [&rings](ChangeStream::Half) { ++rings; }, ChangeStream::Timing{});
            stream->start();
            if (!waitUntil([&] { return stream->isConnected(); }, std::chrono::seconds(60)))
                return state.SkipWithError("the change feed never joined");
        }
        state.ResumeTiming();
        HoldWatch watch;
        watch.start();
        if (const auto failed = account.round(*bench, marks))
            return state.SkipWithError(failed->toStdString().c_str());
        // The echoes of the last rows may still be coming: the watch goes on
        // until the ring after them, which comes 0.75 seconds after the last,
        // unless the feed had rung for every echo before the round ended.
        const int rungDuringTheRound = rings;
        if (stream)
            (void)waitUntil([&] { return rings > rungDuringTheRound; }, std::chrono::seconds(20));
        if (stream && rings == 0)
            return state.SkipWithError("the feed never rang for the push");
        apartHolds().add(name, watch.longestMilliseconds());
        watch.stop();
        state.PauseTiming();
        if (stream)
            stream->stop();
        stream.reset();
        bench.reset();
        state.ResumeTiming();
    }
}

// A round with nothing changed, as every focus change runs one, of the huge
// bench synced into the emptied account, each from a context opened afresh
// on its file, holding no object yet.
void QuietRoundFreshContext(benchmark::State& state, const QString& dir)
{
    SyncAccount& account = *apartAccount();
    if (!account.failure.isEmpty())
        return state.SkipWithError(account.failure.toStdString().c_str());
    const QString path = buildBench(dir + u"/huge.store"_s, hugeBench);
    CloudStore::Marks marks;
    {
        if (!emptied(account))
            return state.SkipWithError("the account could not be emptied");
        std::unique_ptr<ModelContext> bench = openBuiltBench(path);
        // The first round pushes; the next takes in what it pushed, and one
        // an overlap later reads the overlap again for the last time.
        if (const auto failed = account.round(*bench, marks))
            return state.SkipWithError(failed->toStdString().c_str());
        QElapsedTimer sincePushed;
        sincePushed.start();
        if (const auto failed = account.round(*bench, marks))
            return state.SkipWithError(failed->toStdString().c_str());
        waitUntil([&] { return sincePushed.hasExpired(CloudStore::markOverlapSeconds * 1000); }, longestWait);
        for (int round = 0; round < 2; ++round)
            if (const auto failed = account.round(*bench, marks))
                return state.SkipWithError(failed->toStdString().c_str());
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ModelContext> bench = openBuiltBench(path);
        state.ResumeTiming();
        HoldWatch watch;
        watch.start();
        if (const auto failed = account.round(*bench, marks))
            return state.SkipWithError(failed->toStdString().c_str());
        apartHolds().add("sync/quiet_round_fresh_context", watch.longestMilliseconds());
        watch.stop();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

} // namespace

void registerApartCases(const QString& largeStore, const QString& dir)
{
    const std::pair<const char*, Feed> cases[] = {{"feed/first_push_feed_open", Feed::open},
                                                  {"feed/first_push_feed_closed", Feed::closed}};
    for (const auto& [name, feed] : cases)
        benchmark::RegisterBenchmark(name, [largeStore, feed, name = std::string(name)](
                                               benchmark::State& s) { FirstPush(s, largeStore, feed, name); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    benchmark::RegisterBenchmark("sync/quiet_round_fresh_context",
                                 [dir](benchmark::State& s) { QuietRoundFreshContext(s, dir); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
}

void printApartFigures()
{
    std::printf("first push with the change feed open: longest interface-thread hold %s ms (aim: at most 50), "
                "with the feed closed %s ms\n",
                apartHolds().longest("feed/first_push_feed_open").c_str(),
                apartHolds().longest("feed/first_push_feed_closed").c_str());
    std::printf("a quiet round after a focus change, %d projects: longest interface-thread hold %s ms (aim: at most "
                "16)\n",
                hugeBench.projects, apartHolds().longest("sync/quiet_round_fresh_context").c_str());
}

void endApartCases()
{
    apartAccount().reset();
}
