// The account's session against the hosted account's stand-in on loopback:
// fifty callers ask for a bearer token at once just as the access token runs
// out, and must share exactly one renewal. Prints the renewals counted per
// round (the aim is exactly one) and the time for the fifty to be served. The
// refresh token lives in the keychain, so the program runs itself inside a
// Secret Service session of its own.

#include "account/supabase_auth.h"
#include "run_collector.h"
#include "support/account/account_stand_in.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int callers = 50;
int mostRenewals = 0;
int fewestRenewals = callers;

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
    if (!TokenStore(keychain).save(QString::fromLatin1((*standIn)->refreshToken(user)),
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

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("TAVRIN_SECRET_SERVICE_SESSION")) {
        std::vector<char*> arguments{const_cast<char*>(WITH_SECRET_SERVICE)};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execv(WITH_SECRET_SERVICE, arguments.data());
        std::perror("with-secret-service");
        return 1;
    }
    qputenv("TAVRIN_TEST_HOST", "1");
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"com.brindlecove.Tavrin.*.debug=false"_s);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::printf("%d callers of bearerToken at expiry: %d to %d renewals per round (aim: exactly 1), served in %s ms\n",
                callers, fewestRenewals, mostRenewals,
                RunCollector::figure(collector.time("FiftyCallersAtExpiry"), "%.2f").c_str());
    return collector.anyFailed() || mostRenewals != 1 || fewestRenewals != 1 ? 1 : 0;
}
