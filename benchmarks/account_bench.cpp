// The account's session and client against the hosted account's stand-in on
// loopback. Fifty callers ask for a bearer token at once just as the access
// token runs out, and must share exactly one renewal: prints the renewals
// counted per round (the aim is exactly one) and the time for the fifty to be
// served. A stack of 200 projects and 10,000 packages (ten pages) is read and
// reconciled into empty stack caches, whose one save then runs on the pool:
// prints the time until the read answers (aim: under 500 ms) and its ratio to
// the same requests answered without being read or kept (aim: at most 1.2), the
// medians of rounds that run the two in turn. The
// refresh token lives in the keychain, so the program runs
// itself inside a Secret Service session of its own.

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "model/cache_schema.h"
#include "platform/store/model_context.h"
#include "run_collector.h"
#include "secret_service_session.h"
#include "seeded_account.h"
#include "support/account/account_stand_in.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int callers = 50;
int mostRenewals = 0;
int fewestRenewals = callers;
constexpr int stackPackages = 10000;
constexpr int stackProjects = 200;

// A signed-in account on the stand-in whose stack tables hold the large stack.
struct StackAccount : SeededAccount {
    StackAccount() : SeededAccount(seedStack) {}

    static bool seedStack(AccountStandIn& standIn, const QByteArray& user)
    {
        QJsonArray packages;
        for (int i = 0; i < stackPackages; ++i)
            packages.append(QJsonObject{{u"package_name"_s, u"package-%1"_s.arg(i, 5, 10, QChar(u'0'))},
                                        {u"latest_version"_s, u"2.0.0"_s},
                                        {u"versions_by_repo"_s, QJsonObject{{u"github:acme/app-%1"_s.arg(i % stackProjects), u"1.4.2"_s}}},
                                        {u"projects"_s, QJsonArray{u"app-%1"_s.arg(i % stackProjects)}},
                                        {u"last_checked"_s, u"2026-03-01T12:30:05.123456+00:00"_s}});
        QJsonArray projects;
        for (int i = 0; i < stackProjects; ++i)
            projects.append(QJsonObject{{u"name"_s, u"app-%1"_s.arg(i)}, {u"repo"_s, u"github:acme/app-%1"_s.arg(i)}});
        return standIn.insertRows(user, "tavrin_packages", packages) && standIn.insertRows(user, "tavrin_projects", projects);
    }

    // Made on first use, and let go by main while the application still runs
    // its events, which the keychain needs.
    static std::unique_ptr<StackAccount>& shared()
    {
        static std::unique_ptr<StackAccount> account;
        if (!account)
            account = std::make_unique<StackAccount>();
        return account;
    }
};

void FiftyCallersAtExpiry(benchmark::State& state)
{
    auto standIn = AccountStandIn::create();
    if (!standIn) {
        state.SkipWithError(standIn.error().toStdString().c_str());
        return;
    }
    const QByteArray user = (*standIn)->addUser(u"ada@example.com"_s, u"hunter2 hunter2"_s);
    const Keychain keychain(Keychain::standardService() + u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces));
    HTTPTransport transport;
    QDateTime now = QDateTime::currentDateTimeUtc();
    SupabaseAuth auth({.baseURL = (*standIn)->baseAddress(), .anonKey = (*standIn)->anonKey(), .siteURL = std::nullopt},
                      TokenStore(keychain), transport, std::nullopt,
                      SupabaseAuth::Options{.timeout = std::chrono::seconds(20), .clock = [&] { return now; }});
    if (!WaitingTokens::save(TokenStore(keychain), QString::fromLatin1((*standIn)->refreshToken(user)),
                             SupabaseAuth::refreshTokenItem.toString())) {
        state.SkipWithError("the keychain refused the refresh token");
        return;
    }
    for (auto _ : state) {
        // Past the access token's life: the next call must renew.
        now = now.addSecs(7200);
        const int before = (*standIn)->renewals();
        QObject context;
        int served = 0;
        bool failed = false;
        for (int i = 0; i < callers; ++i)
            auth.bearerToken(&context, [&](std::expected<QString, SupabaseError> token) {
                ++served;
                failed = failed || !token;
            });
        if (!waitUntil([&] { return served == callers; }) || failed) {
            state.SkipWithError("not every caller got a token");
            return;
        }
        const int renewals = (*standIn)->renewals() - before;
        mostRenewals = std::max(mostRenewals, renewals);
        fewestRenewals = std::min(fewestRenewals, renewals);
    }
    (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString());
}
BENCHMARK(FiftyCallersAtExpiry)->Unit(benchmark::kMillisecond)->UseRealTime();

// Waits for one operation of the client; false when it failed or never ended.
template <typename T, typename Start> bool finished(Start start)
{
    std::optional<std::expected<T, SupabaseError>> result;
    QObject context;
    start(&context, [&](std::expected<T, SupabaseError> answer) { result = std::move(answer); });
    return waitUntil([&] { return result.has_value(); }, std::chrono::seconds(120)) && *result;
}

// The account of the large stack, or none with the run skipped.
StackAccount* stackAccount(benchmark::State& state)
{
    StackAccount& account = *StackAccount::shared();
    if (account.auth)
        return &account;
    state.SkipWithError(account.failure.toStdString().c_str());
    return nullptr;
}

// A current bearer token, renewed if need be, outside the timed part.
std::optional<QString> currentToken(SupabaseAuth& auth)
{
    std::optional<QString> token;
    (void)finished<QString>([&](QObject* context, auto done) {
        auth.bearerToken(context, [&token, done](std::expected<QString, SupabaseError> answer) {
            if (answer)
                token = *answer;
            done(answer);
        });
    });
    return token;
}

// One round of the stack benchmark: the read's time and the reference's, in
// milliseconds.
struct StackRound {
    double read = 0;
    double pages = 0;
};
std::vector<StackRound> stackRounds;

double millisecondsOf(const std::function<bool()>& run, bool& failed)
{
    const auto start = std::chrono::steady_clock::now();
    failed = failed || !run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The stack tables as the read asks for them, each with its order.
const QList<std::pair<QString, QString>> stackTables{
    {u"tavrin_packages"_s, u"id"_s},  {u"tavrin_projects"_s, u"id"_s},  {u"tavrin_services"_s, u"id"_s},
    {u"tavrin_analyses"_s, u"id"_s},  {u"tavrin_briefings"_s, u"id"_s}, {u"tavrin_lockfiles"_s, u"repo,registry"_s}};

// The stack read into empty caches, and the reference: every request the
// read makes, the six tables whole and the profile's row, sent at once as the
// read sends them, but the replies neither read into records nor kept. The
// two take turns within each round, which goes first alternating, so that a
// machine whose load changes weighs on both alike; each round's ratio pairs
// runs made moments apart.
void StackReadIntoTheCaches(benchmark::State& state)
{
    StackAccount* account = stackAccount(state);
    if (!account)
        return;
    const TavrinClient client(*account->auth, account->transport);
    std::unique_ptr<ModelContext> caches;
    for (auto _ : state) {
        // The last round's caches go outside the timing, their save with them.
        caches.reset();
        auto opened = ModelContext::open({StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}});
        const std::optional<QString> token = currentToken(*account->auth);
        if (!opened || !token)
            return state.SkipWithError("the caches or the token are missing");
        caches = std::move(*opened);
        const auto read = [&] {
            return finished<TavrinClient::StackCounts>(
                [&](QObject* context, auto done) { client.readStack(*caches, context, done); });
        };
        const auto pages = [&] {
            QObject context;
            qsizetype answered = 0;
            bool refused = false;
            const auto heard = [&](const std::expected<QJsonArray, SupabaseError>& answer) {
                ++answered;
                refused = refused || !answer;
            };
            for (const auto& [table, order] : stackTables)
                client.fetchAllRows(table, order, *token, &context, heard);
            client.fetchRowsOnce(u"tavrin_profile"_s, *token, &context, heard,
                                 {{u"id"_s, u"eq."_s + account->auth->userID().value_or(QString()).toLower()}});
            return waitUntil([&] { return answered == stackTables.size() + 1; }, std::chrono::seconds(120)) &&
                   !refused;
        };
        bool failed = false;
        StackRound round;
        if (stackRounds.size() % 2 == 0) {
            round.pages = millisecondsOf(pages, failed);
            round.read = millisecondsOf(read, failed);
        } else {
            round.read = millisecondsOf(read, failed);
            // The read's save, on the pool, ends before the reference starts.
            failed = failed || !waitUntil([&] { return !caches->hasChanges(); });
            round.pages = millisecondsOf(pages, failed);
        }
        if (failed)
            return state.SkipWithError("the stack read or its pages failed");
        stackRounds.push_back(round);
        state.SetIterationTime(round.read / 1e3);
    }
}
BENCHMARK(StackReadIntoTheCaches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// The median of the rounds' figure `of`.
std::optional<double> medianOf(const std::function<double(const StackRound&)>& of)
{
    std::vector<double> figures;
    for (const StackRound& round : stackRounds)
        figures.push_back(of(round));
    return RunCollector::median(std::move(figures));
}

} // namespace

int main(int argc, char** argv)
{
    enterSecretServiceSession(argc, argv);
    qputenv("TAVRIN_TEST_HOST", "1");
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"com.brindlecove.Tavrin.*.debug=false"_s);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    StackAccount::shared().reset();
    std::printf("%d callers of bearerToken at expiry: %d to %d renewals per round (aim: exactly 1), served in %s ms\n",
                callers, fewestRenewals, mostRenewals,
                RunCollector::figure(collector.time("FiftyCallersAtExpiry"), "%.2f").c_str());
    const bool measured = collector.time("StackReadIntoTheCaches").has_value();
    const auto stackFigure = [&](const std::function<double(const StackRound&)>& of, const char* format) {
        return RunCollector::figure(measured ? medianOf(of) : std::nullopt, format);
    };
    std::printf("stack read of %d projects and %d packages into the caches: %s ms (aim: under 500), %s times the "
                "pages fetched alone (%s ms; aim: at most 1.2); medians of %zu rounds of the two in turn\n",
                stackProjects, stackPackages, stackFigure(&StackRound::read, "%.1f").c_str(),
                stackFigure([](const StackRound& round) { return round.read / round.pages; }, "%.2f").c_str(),
                stackFigure(&StackRound::pages, "%.1f").c_str(), stackRounds.size());
    return collector.anyFailed() || mostRenewals != 1 || fewestRenewals != 1 ? 1 : 0;
}
