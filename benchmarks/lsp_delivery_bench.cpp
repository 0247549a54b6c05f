// What a language server's largest answers cost the interface thread as they
// are delivered: one "publishDiagnostics" of 300,000 findings on a minified
// line, and the outline of a 5 MB stylesheet of 275,942 rules, each sent by
// the scripted server through a real pipe. The figure is the longest the
// interface thread was held at a time, from the question to the delivery,
// against the same decoding done on the calling thread as the reference, and
// the aim is that no hold passes 50 ms. Prints the figures and the machine's
// load at the end.

#include "event_wait.h"
#include "hold_watch.h"
#include "lsp/language_server.h"
#include "lsp/lsp_position.h"
#include "lsp/process_transport.h"
#include "machine_load.h"
#include "run_collector.h"
#include "server_environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

// Set by the build when the tests' scripted server is built alongside.
#ifndef FAKE_LANGUAGE_SERVER
#define FAKE_LANGUAGE_SERVER ""
#endif

namespace {

using namespace Qt::StringLiterals;

constexpr double holdAim = 50;
constexpr int findingCount = 300'000;
constexpr int ruleCount = 275'942;

// A minified line with five findings on each character, some of them errors.
const QString& minified()
{
    static const QString text = QString(findingCount / 5 + 10, u'a') + u'\n';
    return text;
}

JSON findings()
{
    JSON::Array reported;
    reported.reserve(findingCount);
    for (int index = 0; index < findingCount; ++index) {
        const int character = index / 5;
        reported.append(JSON::object({{u"range"_s, JSON::object({{u"start"_s, LSPPosition{0, character}.json()},
                                                                 {u"end"_s, LSPPosition{0, character + 1}.json()}})},
                                      {u"message"_s, u"Finding %1 of the minified line"_s.arg(index)},
                                      {u"severity"_s, index % 7 == 0 ? 1 : 2}}));
    }
    return JSON(std::move(reported));
}

// A rule a line, about 5 MB in all.
const QString& stylesheet()
{
    static const QString text = [] {
        QString all;
        for (int rule = 0; rule < ruleCount; ++rule)
            all += u".r%1{color:red}\n"_s.arg(rule);
        return all;
    }();
    return text;
}

// The outline a CSS server gives of the stylesheet: one class symbol a rule.
JSON symbols()
{
    JSON::Array list;
    list.reserve(ruleCount);
    for (int rule = 0; rule < ruleCount; ++rule) {
        const QString name = u".r%1"_s.arg(rule);
        const JSON range = JSON::object(
            {{u"start"_s, LSPPosition{rule, 0}.json()}, {u"end"_s, LSPPosition{rule, int(name.size()) + 11}.json()}});
        list.append(JSON::object(
            {{u"name"_s, name},
             {u"kind"_s, 5},
             {u"range"_s, range},
             {u"selectionRange"_s, JSON::object({{u"start"_s, LSPPosition{rule, 0}.json()},
                                                 {u"end"_s, LSPPosition{rule, int(name.size())}.json()}})}}));
    }
    return JSON(std::move(list));
}

// The longest a delivery may take on a busy machine: a bound against
// hanging, not a measure.
constexpr std::chrono::seconds deliveryWait{300};

bool run(const std::function<bool()>& done)
{
    return waitForEvents(done, deliveryWait);
}

// A running client of the scripted server with `rules`; none when the
// server is not built or did not start.
struct Scripted {
    QTemporaryDir folder;
    std::unique_ptr<LanguageServer> client;

    explicit Scripted(const QByteArray& rules)
    {
        if (QStringLiteral(FAKE_LANGUAGE_SERVER).isEmpty())
            return;
        QFile script(folder.filePath(u"script"_s));
        script.open(QIODevice::WriteOnly);
        script.write(rules);
        script.close();
        client = std::make_unique<LanguageServer>(
            u"scripted"_s, JSON(), QUrl::fromLocalFile(folder.path()),
            std::make_unique<ProcessTransport>(QStringLiteral(FAKE_LANGUAGE_SERVER),
                                               QStringList{script.fileName(), u"/dev/null"_s}, folder.path(),
                                               serverEnvironment()),
            JSON());
        client->start();
        run([&] { return client->state().phase != LanguageServer::Phase::starting; });
        if (client->state().phase != LanguageServer::Phase::running)
            client.reset();
    }
    ~Scripted()
    {
        if (!client)
            return;
        bool ended = false;
        LanguageServer::shutdown(client->connection(), [&] { ended = true; });
        run([&] { return ended; });
    }
};

// Opening the minified file makes the server report its findings; the
// longest hold until they are delivered is the iteration's time.
void FindingsDelivered(benchmark::State& state)
{
    const QUrl url = QUrl::fromLocalFile(u"/tmp/minified.js"_s);
    const JSON report = JSON::object(
        {{u"jsonrpc"_s, u"2.0"_s},
         {u"method"_s, u"textDocument/publishDiagnostics"_s},
         {u"params"_s, JSON::object({{u"uri"_s, LanguageServer::uriText(url)}, {u"diagnostics"_s, findings()}})}});
    Scripted server("initialize result {\"capabilities\": {}}\ntextDocument/didOpen send " + report.encoded() + "\n");
    if (!server.client) {
        state.SkipWithError("the scripted server did not start (it is built with the tests)");
        return;
    }
    qsizetype kept = 0;
    server.client->onDiagnostics = [&](const QUrl&, const LanguageServer::Issues& issues) {
        kept = issues.kept.size() + issues.more;
    };
    HoldWatch watch;
    for (auto _ : state) {
        kept = 0;
        watch.start();
        server.client->open(url, u"javascript"_s, minified());
        if (!run([&] { return kept > 0; })) {
            state.SkipWithError("the findings never came");
            return;
        }
        state.SetIterationTime(watch.longestMilliseconds() / 1e3);
        watch.stop();
        server.client->close(url);
    }
    state.counters["issues"] = double(kept);
}

// The reference: the same findings decoded on the calling thread.
void FindingsDecodedHere(benchmark::State& state)
{
    const JSON reported = findings();
    for (auto _ : state)
        benchmark::DoNotOptimize(LanguageServer::issues(&reported, &minified()));
}

void OutlineDelivered(benchmark::State& state)
{
    Scripted server("initialize result {\"capabilities\": {\"documentSymbolProvider\": true}}\n"
                    "textDocument/documentSymbol result " +
                    symbols().encoded() + "\n");
    if (!server.client) {
        state.SkipWithError("the scripted server did not start (it is built with the tests)");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(server.folder.filePath(u"large.css"_s));
    server.client->open(url, u"css"_s, stylesheet());
    HoldWatch watch;
    qsizetype listed = 0;
    for (auto _ : state) {
        std::optional<bool> answered;
        watch.start();
        server.client->documentSymbols(url, [&](LSPResult<SymbolOutline::Listed> outline) {
            answered = outline.has_value();
            listed = outline ? outline->kept.size() + outline->more : 0;
        });
        const bool came = run([&] { return answered.has_value(); });
        state.SetIterationTime(watch.longestMilliseconds() / 1e3);
        watch.stop();
        if (!came || !*answered) {
            state.SkipWithError("the outline failed");
            return;
        }
    }
    state.counters["symbols"] = double(listed);
}

} // namespace

BENCHMARK(FindingsDelivered)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(FindingsDecodedHere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OutlineDelivered)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nlarge answers from a language server (load average %s):\n", machineLoad().c_str());
    std::printf("  %d findings in one report: the longest hold of the interface thread %s ms, against decoding "
                "them there %s ms (aim: no hold over %.0f ms)\n",
                findingCount, RunCollector::figure(collector.time("FindingsDelivered"), "%.1f").c_str(),
                RunCollector::figure(collector.time("FindingsDecodedHere"), "%.1f").c_str(), holdAim);
    std::printf("  the outline of a %.1f MB stylesheet of %d rules: the longest hold %s ms (aim: no hold over %.0f "
                "ms)\n",
                stylesheet().size() / 1e6, ruleCount,
                RunCollector::figure(collector.time("OutlineDelivered"), "%.1f").c_str(), holdAim);
    return collector.anyFailed() ? 1 : 0;
}
