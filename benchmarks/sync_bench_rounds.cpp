#include "sync_bench_rounds.h"

#include "bench_builder.h"
#include "hold_figures.h"
#include "hold_watch.h"
#include "sync_account.h"

#include "account/tavrin_client.h"
#include "cloud/batch.h"
#include "cloud/row_push.h"
#include "cloud/sync_round.h"
#include "cloud/table_read.h"
#include "cloud/whole_bench.h"
#include "model/bench_schema.h"
#include "platform/store/model_context.h"
#include "platform/uuid_text.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The longest holds of the interface thread during the client's rounds. The
// stand-in answers on the same thread, so its own work is in them too.
HoldFigures& holds()
{
    static HoldFigures figures;
    return figures;
}

// Bytes the backend answered, by what was measured.
std::map<std::string, qint64>& bytesRead()
{
    static std::map<std::string, qint64> read;
    return read;
}

std::string megabytes(const std::string& name)
{
    const auto found = bytesRead().find(name);
    return found == bytesRead().end() ? "failed" : RunCollector::figure(double(found->second) / 1e6, "%.1f");
}

// Names what holds the interface thread during a round: the stand-in, from
// the first bytes of a request until the client has its answer (a large body
// is read over many turns), or the client, from an answer until its next
// request, named by that request: the client's holds between two requests
// are the round's steps.
class RoundSteps {
public:
    explicit RoundSteps(SyncAccount& account)
        : m_account(account), m_first(account.standIn->requests().size()),
          m_firstBegun(account.standIn->requestsBegun())
    {
        QObject::connect(account.transport.findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished,
                         &m_context, [this] { ++m_answered; });
    }

    std::string whatRuns() const
    {
        const qsizetype arrived = m_account.standIn->requestsBegun() - m_firstBegun;
        return (arrived > m_answered ? "s" : "c") + std::to_string(arrived);
    }

    // The client's holds by step.
    std::vector<std::pair<double, std::string>> clientSteps(const std::map<std::string, double>& holds) const
    {
        std::vector<std::pair<double, std::string>> steps;
        const auto& requests = m_account.standIn->requests();
        for (const auto& [what, milliseconds] : holds) {
            if (what.front() != 'c')
                continue;
            const qsizetype next = m_first + std::stoll(what.substr(1));
            steps.emplace_back(milliseconds, next < requests.size()
                                                 ? "before " + requests.at(next).method.toStdString() + ' ' +
                                                       requests.at(next).path().replace("/rest/v1/", "").toStdString()
                                                 : std::string("after the last answer"));
        }
        return steps;
    }

private:
    SyncAccount& m_account;
    qsizetype m_first;
    int m_firstBegun;
    qsizetype m_answered = 0;
    QObject m_context;
};

// The client's longest holds of a case's rounds, by step.
std::map<std::string, std::map<std::string, double>>& clientHolds()
{
    static std::map<std::string, std::map<std::string, double>> steps;
    return steps;
}

// The case's five longest steps of the client, as "step: time" figures.
std::string longestSteps(const std::string& name)
{
    const auto found = clientHolds().find(name);
    if (found == clientHolds().end())
        return "failed";
    std::vector<std::pair<double, std::string>> steps;
    for (const auto& [step, milliseconds] : found->second)
        steps.emplace_back(milliseconds, step);
    std::ranges::sort(steps, std::greater{});
    std::string longest;
    for (const auto& [milliseconds, step] : steps | std::views::take(5))
        longest += (longest.empty() ? "" : ", ") + step + ' ' + RunCollector::figure(milliseconds, "%.1f") + " ms";
    return longest;
}

// Times the interface thread spent at work in a case's rounds, the most of
// any round, by case.
using WorkedTimes = std::map<std::string, double>;

// In the client's own steps.
WorkedTimes& clientWork()
{
    static WorkedTimes worked;
    return worked;
}

// In all, the stand-in's included.
WorkedTimes& threadWork()
{
    static WorkedTimes worked;
    return worked;
}

std::string workedFigure(const WorkedTimes& times, const std::string& name)
{
    const auto found = times.find(name);
    return found == times.end() ? "failed" : RunCollector::figure(found->second, "%.0f");
}

// Runs a round under a hold watch, keeping its longest hold, the client's
// longest hold in each step and the client's time on the interface thread
// under `name`, the most over every round.
std::optional<QString> watchedRound(const std::string& name, SyncAccount& account, ModelContext& bench,
                                    CloudStore::Marks& marks)
{
    const RoundSteps steps(account);
    HoldWatch watch;
    watch.start([&steps] { return steps.whatRuns(); });
    const auto failed = account.round(bench, marks);
    holds().add(name, watch.longestMilliseconds());
    watch.stop();
    std::map<std::string, double>& kept = clientHolds()[name];
    for (const auto& [milliseconds, step] : steps.clientSteps(watch.longestByWhatRan()))
        kept[step] = std::max(kept[step], milliseconds);
    double worked = 0;
    for (const auto& [milliseconds, step] : steps.clientSteps(watch.workedByWhatRan()))
        worked += milliseconds;
    clientWork()[name] = std::max(clientWork()[name], worked);
    double busy = 0;
    for (const auto& [what, milliseconds] : watch.workedByWhatRan())
        busy += milliseconds;
    threadWork()[name] = std::max(threadWork()[name], busy);
    return failed;
}

SyncAccount* syncAccount(benchmark::State& state)
{
    SyncAccount& account = *SyncAccount::shared();
    if (account.failure.isEmpty())
        return &account;
    state.SkipWithError(account.failure.toStdString().c_str());
    return nullptr;
}

// The large bench's first sync into the emptied account, from a fresh copy
// of its file. The last copy stays as the synced bench.
void FirstSyncIntoEmptyAccount(benchmark::State& state, const QString& largeStore)
{
    SyncAccount* account = syncAccount(state);
    if (!account)
        return;
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = account->dir.filePath(u"pushed-%1.store"_s.arg(++copy));
        account->synced.reset();
        account->marks = {};
        if (!account->emptyAccount() || !QFile::copy(largeStore, path))
            return state.SkipWithError("the account or the store could not be made ready");
        account->synced = openBuiltBench(path);
        const qint64 before = account->standIn->bytesAnswered();
        state.ResumeTiming();
        if (const auto failed =
                watchedRound("sync/first_into_empty_account", *account, *account->synced, account->marks))
            return state.SkipWithError(failed->toStdString().c_str());
        bytesRead()["first sync"] = account->standIn->bytesAnswered() - before;
    }
}

template <typename Row> void setUser(QList<Row>& rows, const QUuid& user)
{
    for (Row& row : rows)
        row.user_id = user;
}

// The reference: the same rows, one upsert body a table, posted one after
// another into the emptied account.
void PostAlone(benchmark::State& state, const QString& largeStore)
{
    SyncAccount* account = syncAccount(state);
    if (!account)
        return;
    CloudRows::Batch rows = CloudStore::allRows(*openBuiltBench(largeStore));
    setUser(rows.categories, account->user);
    setUser(rows.projects, account->user);
    setUser(rows.tasks, account->user);
    setUser(rows.plannedDays, account->user);
    setUser(rows.timeEntries, account->user);
    setUser(rows.timeSessions, account->user);
    const QList<std::tuple<QString, QByteArray, qsizetype>> bodies{
        {u"categories"_s, CloudStore::upsertBody(rows.categories), rows.categories.size()},
        {u"projects"_s, CloudStore::upsertBody(rows.projects), rows.projects.size()},
        {u"tasks"_s, CloudStore::upsertBody(rows.tasks), rows.tasks.size()},
        {u"planned_days"_s, CloudStore::upsertBody(rows.plannedDays), rows.plannedDays.size()},
        {u"time_entries"_s, CloudStore::upsertBody(rows.timeEntries), rows.timeEntries.size()},
        {u"time_sessions"_s, CloudStore::upsertBody(rows.timeSessions), rows.timeSessions.size()},
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (!account->emptyAccount())
            return state.SkipWithError("the account could not be emptied");
        state.ResumeTiming();
        for (const auto& [table, body, count] : bodies) {
            using Sent = std::expected<qint64, CloudStore::SyncError>;
            const auto sent = answerOf<Sent>([&](const QObject* context, std::function<void(Sent)> done) {
                CloudStore::sendUpsert(account->handle, body, count, table, account->token, context, std::move(done));
            });
            if (!sent || !*sent)
                return state.SkipWithError("a post failed");
        }
    }
}

// The first sync from the account, which holds the large bench, into an
// empty store.
void FirstSyncIntoEmptyStore(benchmark::State& state)
{
    SyncAccount* account = syncAccount(state);
    if (!account)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = openBuiltBench(QString());
        CloudStore::Marks marks;
        state.ResumeTiming();
        if (const auto failed = watchedRound("sync/first_into_empty_store", *account, *bench, marks))
            return state.SkipWithError(failed->toStdString().c_str());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

// The reference: the same tables read page by page by the account client,
// undecoded.
void FetchAlone(benchmark::State& state)
{
    SyncAccount* account = syncAccount(state);
    if (!account)
        return;
    const TavrinClient client(*account->auth, account->transport);
    for (auto _ : state) {
        for (const auto& [table, order] : syncedTables) {
            using Read = std::expected<QJsonArray, SupabaseError>;
            const auto read = answerOf<Read>([&](const QObject* context, std::function<void(Read)> done) {
                client.fetchAllRows(table, order, account->token, context, std::move(done));
            });
            if (!read || !*read)
                return state.SkipWithError("a read failed");
        }
    }
}

// A round of the synced bench when nothing changed on either side.
void NothingChanged(benchmark::State& state)
{
    SyncAccount* account = syncAccount(state);
    if (!account || !account->synced)
        return state.SkipWithError("no synced bench");
    // The round after the first takes in what the first pushed. The app's
    // rounds come a feed tick or more apart, so the next one is an overlap
    // later: it reads the overlap before the newest row once more, for rows
    // written late, and the rounds after it no longer do.
    const qint64 before = account->standIn->bytesAnswered();
    if (const auto failed = account->round(*account->synced, account->marks))
        return state.SkipWithError(failed->toStdString().c_str());
    QElapsedTimer sinceTakenIn;
    sinceTakenIn.start();
    waitUntil([&] { return sinceTakenIn.hasExpired(CloudStore::markOverlapSeconds * 1000); }, longestWait);
    for (int round = 0; round < 2; ++round)
        if (const auto failed = account->round(*account->synced, account->marks))
            return state.SkipWithError(failed->toStdString().c_str());
    bytesRead()["three rounds after"] = account->standIn->bytesAnswered() - before;
    for (auto _ : state)
        if (const auto failed = watchedRound("sync/nothing_changed", *account, *account->synced, account->marks))
            return state.SkipWithError(failed->toStdString().c_str());
}

// How far away a hosted backend answers, about.
constexpr std::chrono::milliseconds farAway{30};

// The same round with every answer `farAway` late.
void NothingChangedFarAway(benchmark::State& state)
{
    SyncAccount* account = syncAccount(state);
    if (!account || !account->synced)
        return state.SkipWithError("no synced bench");
    account->standIn->setLatency(farAway);
    for (auto _ : state)
        if (const auto failed = account->round(*account->synced, account->marks)) {
            state.SkipWithError(failed->toStdString().c_str());
            break;
        }
    account->standIn->setLatency({});
}

// The reference: one read of the account's settings row.
void OneRead(benchmark::State& state)
{
    SyncAccount* account = syncAccount(state);
    if (!account)
        return;
    const TavrinClient client(*account->auth, account->transport);
    for (auto _ : state) {
        using Read = std::expected<QJsonArray, SupabaseError>;
        const auto read = answerOf<Read>([&](const QObject* context, std::function<void(Read)> done) {
            client.fetchRowsOnce(u"settings"_s, account->token, context, std::move(done));
        });
        if (!read || !*read)
            return state.SkipWithError("the read failed");
    }
}

} // namespace

void registerSyncRoundCases(const QString& largeStore)
{
    // The large cases run once each: one run takes many seconds.
    const std::pair<const char*, std::function<void(benchmark::State&)>> large[] = {
        {"sync/post_alone", [largeStore](benchmark::State& s) { PostAlone(s, largeStore); }},
        {"sync/first_into_empty_account",
         [largeStore](benchmark::State& s) { FirstSyncIntoEmptyAccount(s, largeStore); }},
        {"sync/fetch_alone", FetchAlone},
        {"sync/first_into_empty_store", FirstSyncIntoEmptyStore},
    };
    for (const auto& [name, run] : large)
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("sync/nothing_changed", NothingChanged)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
    benchmark::RegisterBenchmark("sync/nothing_changed_far_away", NothingChangedFarAway)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark("sync/one_read", OneRead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20);
}

void printSyncRoundFigures(const RunCollector& collector)
{
    struct Figure {
        const char* measured;
        const char* what;
        const char* reference;
        const char* against;
        const char* aim;
    };
    const Figure figures[] = {
        {"sync/first_into_empty_account", "first sync of the large bench into an empty account", "sync/post_alone",
         "the same rows posted alone", "under 30000 ms"},
        {"sync/first_into_empty_store", "first sync from that account into an empty store", "sync/fetch_alone",
         "the same rows fetched alone", "under 30000 ms"},
        {"sync/nothing_changed", "a round with nothing changed", "sync/one_read", "one read of a row table",
         "under 25 ms"},
    };
    for (const Figure& figure : figures)
        std::printf("%s: %s ms (aim: %s), the interface thread at work %s ms of it, stand-in included; / %s (%s ms) "
                    "= %s\n",
                    figure.what, RunCollector::figure(collector.time(figure.measured), "%.1f").c_str(), figure.aim,
                    workedFigure(threadWork(), figure.measured).c_str(), figure.against,
                    RunCollector::figure(collector.time(figure.reference), "%.1f").c_str(),
                    RunCollector::figure(collector.ratio(figure.measured, figure.reference)).c_str());
    const std::optional<double> far = collector.time("sync/nothing_changed_far_away");
    std::printf("the same round with every answer %lld ms away: %s ms, %s times that wait\n",
                static_cast<long long>(farAway.count()), RunCollector::figure(far, "%.1f").c_str(),
                RunCollector::figure(far ? std::optional(*far / double(farAway.count())) : std::nullopt, "%.1f")
                    .c_str());
    for (const auto& [name, what] : {std::pair{"sync/nothing_changed", "a round with nothing changed"},
                                     std::pair{"sync/first_into_empty_account", "the first sync into an empty account"},
                                     std::pair{"sync/first_into_empty_store", "the first sync into an empty store"}})
        std::printf("longest hold of the interface thread in %s: %s ms, stand-in included (aim: at most 16 ms); the "
                    "client's longest steps: %s\n",
                    what, holds().longest(name).c_str(), longestSteps(name).c_str());
    std::printf("the client's own time on the interface thread in the first sync into an empty account: %s ms "
                "(aim: under 300 ms), into an empty store: %s ms, in a round with nothing changed: %s ms\n",
                workedFigure(clientWork(), "sync/first_into_empty_account").c_str(),
                workedFigure(clientWork(), "sync/first_into_empty_store").c_str(), workedFigure(clientWork(), "sync/nothing_changed").c_str());
    std::printf("bytes read by the three rounds after a first sync into an empty account: %s MB (aim: at most the "
                "overlap's rows again), the first sync's own: %s MB\n",
                megabytes("three rounds after").c_str(), megabytes("first sync").c_str());
}

void endSyncRoundCases()
{
    SyncAccount::shared().reset();
}
