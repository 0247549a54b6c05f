// The language server client's hot paths. Framing and parsing: a stream of
// 10,000 completion replies shaped like a TypeScript server's, written through
// a real pipe by one thread while another cuts and parses it, in MB/s; then
// decoding the parsed replies into completion items. Added
// latency: requests to a scripted server that answers at once, made through the
// client (transport thread, framing, posting to the event loop, id matching)
// and made directly with blocking pipe reads on the same server; the
// difference is what the client adds to every request. Last, a keystroke at
// the end of a 4 MiB file open in a server that takes whole texts: the
// interface thread's own time for the change and a question after it, against
// making and writing out the whole text's change there, as every keystroke
// once did. Prints the figures at the end.

#include "lsp/completion_item.h"
#include "lsp/frame_cutter.h"
#include "lsp/language_server.h"
#include "lsp/lsp_connection.h"
#include "lsp/lsp_frame_reader.h"
#include "lsp/process_transport.h"
#include "run_collector.h"
#include "server_environment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

// Set by the build when the tests' scripted server is built alongside.
#ifndef FAKE_LANGUAGE_SERVER
#define FAKE_LANGUAGE_SERVER ""
#endif

namespace {

using namespace Qt::StringLiterals;

constexpr int replyCount = 10000;
constexpr int itemsPerReply = 40;

// One completion reply of the usual shape: items with a kind, a sort text, an
// insert-or-replace edit and resolve data.
QByteArray completionReply(int id)
{
    JSON::Array items;
    for (int n = 0; n < itemsPerReply; ++n) {
        const QString label = u"candidate%1Name%2"_s.arg(id % 97).arg(n);
        const JSON range = JSON::object({{u"start"_s, JSON::object({{u"line"_s, 120}, {u"character"_s, 8}})},
                                         {u"end"_s, JSON::object({{u"line"_s, 120}, {u"character"_s, 14}})}});
        items.append(JSON::object({
            {u"label"_s, label},
            {u"kind"_s, 2 + n % 20},
            {u"sortText"_s, u"11"_s},
            {u"detail"_s, u"(method) Array<T>.filter(predicate: (value: T) => unknown): T[]"_s},
            {u"textEdit"_s, JSON::object({{u"insert"_s, range}, {u"replace"_s, range}, {u"newText"_s, label}})},
            {u"data"_s, JSON::object({{u"cacheId"_s, id * 100 + n}})},
        }));
    }
    const JSON result = JSON::object({{u"isIncomplete"_s, false}, {u"items"_s, JSON(std::move(items))}});
    return LSPFrameReader::frame(
        JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"result"_s, result}}).encoded());
}

const QByteArray& stream()
{
    static const QByteArray bytes = [] {
        QByteArray all;
        for (int id = 1; id <= replyCount; ++id)
            all += completionReply(id);
        return all;
    }();
    return bytes;
}

// The completion items one run of DecodingCompletionItems decodes.
qsizetype itemsPerDecoding = 0;

void FramingAndParsingOverAPipe(benchmark::State& state)
{
    const QByteArray& bytes = stream();
    for (auto _ : state) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::thread writer([&] {
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t wrote = ::write(fds[1], bytes.constData() + at, size_t(bytes.size() - at));
                if (wrote <= 0)
                    break;
                at += wrote;
            }
            ::close(fds[1]);
        });
        int messages = 0;
        qsizetype items = 0;
        bool broken = false;
        FrameCutter cutter(
            [&](JSON message) {
                ++messages;
                items += message.find({u"result"_s, u"items"_s})->array()->size();
            },
            [&](const LSPFrameReader::Failure&) { broken = true; });
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        while (true) {
            const ssize_t got = ::read(fds[0], chunk.data(), size_t(chunk.size()));
            if (got <= 0)
                break;
            cutter.feed(QByteArray(chunk.constData(), got));
        }
        writer.join();
        ::close(fds[0]);
        if (broken || messages != replyCount || items != qsizetype(replyCount) * itemsPerReply) {
            state.SkipWithError("lost messages");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["replies"] = replyCount;
}

void DecodingCompletionItems(benchmark::State& state)
{
    QList<JSON> replies;
    FrameCutter cutter([&](JSON message) { replies.append(*message.find(u"result"_s)); },
                       [&](const LSPFrameReader::Failure&) { replies.clear(); });
    cutter.feed(stream().first(stream().size() / 10));
    if (replies.isEmpty()) {
        state.SkipWithError("no replies were cut");
        return;
    }
    itemsPerDecoding = 0;
    for (auto _ : state) {
        qsizetype items = 0;
        for (const JSON& reply : replies)
            items += CompletionItem::list(reply).items.size();
        if (items != qsizetype(replies.size()) * itemsPerReply) {
            state.SkipWithError("items were lost in decoding");
            return;
        }
        itemsPerDecoding = items;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * itemsPerDecoding);
}

// The scripted server, answering every request at once with null unless its
// script says otherwise.
struct FakeServer {
    QTemporaryDir folder;
    QStringList arguments() const { return {folder.filePath(u"script"_s), u"/dev/null"_s}; }
    explicit FakeServer(const QByteArray& rules = {})
    {
        QFile script(folder.filePath(u"script"_s));
        script.open(QIODevice::WriteOnly);
        script.write(rules);
    }
};

bool haveFakeServer(benchmark::State& state)
{
    if (QStringLiteral(FAKE_LANGUAGE_SERVER).isEmpty())
        state.SkipWithError("the scripted server is built with the tests (TAVRIN_BUILD_TESTS)");
    return !QStringLiteral(FAKE_LANGUAGE_SERVER).isEmpty();
}

void RequestThroughTheClient(benchmark::State& state)
{
    if (!haveFakeServer(state))
        return;
    FakeServer server;
    LSPConnection connection(std::make_unique<ProcessTransport>(
        QStringLiteral(FAKE_LANGUAGE_SERVER), server.arguments(), server.folder.path(), serverEnvironment()));
    if (!connection.start()) {
        state.SkipWithError("the fake server did not start");
        return;
    }
    const JSON params = JSON::object({{u"textDocument"_s, JSON::object({{u"uri"_s, u"file:///a.ts"_s}})}});
    for (auto _ : state) {
        std::optional<bool> answered;
        connection.request(u"ping"_s, params, std::chrono::seconds(5),
                           [&](const LSPConnection::Reply& reply) { answered = reply.has_value(); });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!*answered) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    connection.transport().stop();
    connection.end(std::nullopt);
}

// The same exchange without the client: a frame written and the answer read
// with blocking calls on the server's pipes.
void RequestDirectly(benchmark::State& state)
{
    if (!haveFakeServer(state))
        return;
    FakeServer server;
    QProcess process;
    process.start(QStringLiteral(FAKE_LANGUAGE_SERVER), server.arguments());
    if (!process.waitForStarted()) {
        state.SkipWithError("the fake server did not start");
        return;
    }
    qint64 id = 0;
    for (auto _ : state) {
        const QByteArray body =
            JSON::object(
                {{u"jsonrpc"_s, u"2.0"_s},
                 {u"id"_s, ++id},
                 {u"method"_s, u"ping"_s},
                 {u"params"_s, JSON::object({{u"textDocument"_s, JSON::object({{u"uri"_s, u"file:///a.ts"_s}})}})}})
                .encoded();
        process.write(LSPFrameReader::frame(body));
        LSPFrameReader reader;
        std::expected<std::optional<QByteArray>, LSPFrameReader::Failure> answer;
        while (answer && !*answer && process.waitForReadyRead(5000)) {
            reader.append(process.readAllStandardOutput());
            answer = reader.next();
        }
        if (!answer || !*answer) {
            state.SkipWithError("no answer came");
            break;
        }
        benchmark::DoNotOptimize(JSON::parse(**answer));
    }
    process.closeWriteChannel();
    process.waitForFinished();
}

constexpr qsizetype largeFileSize = 4 * 1024 * 1024;
constexpr double keystrokeAim = 16;

QString largeSource()
{
    QString text;
    text.reserve(largeFileSize + 100);
    for (int line = 0; text.size() < largeFileSize; ++line)
        text += u"    int value_%1 = compute(%1, \"text\"); // line %1 of a large file\n"_s.arg(line);
    return text;
}

// The calling thread's own time: waiting for another thread or process does
// not count.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void run(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A character typed at the end of the large file, then a question about it,
// which sends the held-back text at once: each keystroke's whole text goes
// out, as when every keystroke is followed by a pause. The text's append is
// the editor's and is not counted.
void KeystrokeToAWholeTextServer(benchmark::State& state)
{
    if (!haveFakeServer(state))
        return;
    FakeServer server("initialize result {\"capabilities\": {\"textDocumentSync\": 1, \"hoverProvider\": true}}\n");
    LanguageServer client(u"fake"_s, JSON(), QUrl::fromLocalFile(server.folder.path()),
                          std::make_unique<ProcessTransport>(QStringLiteral(FAKE_LANGUAGE_SERVER), server.arguments(),
                                                             server.folder.path(), serverEnvironment()),
                          JSON());
    client.start();
    run([&] { return client.state().phase != LanguageServer::Phase::starting; });
    if (client.state().phase != LanguageServer::Phase::running) {
        state.SkipWithError("the fake server did not start");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(server.folder.filePath(u"large.c"_s));
    QString text = largeSource();
    client.open(url, u"c"_s, text);
    for (auto _ : state) {
        text += u'x';
        const double start = threadSeconds();
        client.change(url, text);
        std::optional<bool> answered;
        client.hover(url, text.size(),
                     [&](const LSPResult<std::optional<QString>>& reply) { answered = reply.has_value(); });
        run([&] { return answered.has_value(); });
        state.SetIterationTime(threadSeconds() - start);
        if (!*answered) {
            state.SkipWithError("a question failed");
            break;
        }
    }
    bool ended = false;
    LanguageServer::shutdown(client.connection(), [&] { ended = true; });
    run([&] { return ended; });
}

// The reference: the whole text's change made and written out on the calling
// thread.
void WholeTextChangeWrittenHere(benchmark::State& state)
{
    QString text = largeSource();
    for (auto _ : state) {
        text += u'x';
        const double start = threadSeconds();
        const JSON change = JSON::object({
            {u"jsonrpc"_s, u"2.0"_s},
            {u"method"_s, u"textDocument/didChange"_s},
            {u"params"_s, JSON::object({{u"contentChanges"_s, JSON::array({JSON::object({{u"text"_s, text}})})}})},
        });
        benchmark::DoNotOptimize(LSPFrameReader::frame(change.encoded()));
        state.SetIterationTime(threadSeconds() - start);
    }
}

} // namespace

BENCHMARK(FramingAndParsingOverAPipe)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DecodingCompletionItems)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RequestThroughTheClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RequestDirectly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(KeystrokeToAWholeTextServer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK(WholeTextChangeWrittenHere)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Per second from a time per run in milliseconds; nothing for a failed run.
    const auto perSecond = [](double amount, std::optional<double> milliseconds) -> std::optional<double> {
        if (!milliseconds || *milliseconds <= 0)
            return std::nullopt;
        return amount / (*milliseconds / 1e3);
    };
    const auto client = collector.time("RequestThroughTheClient");
    const auto direct = collector.time("RequestDirectly");
    std::printf(
        "\nFraming and parsing %d completion replies (%.1f MB) over a pipe: %s MB/s\n", replyCount,
        stream().size() / 1e6,
        RunCollector::figure(perSecond(stream().size() / 1e6, collector.time("FramingAndParsingOverAPipe")), "%.0f")
            .c_str());
    std::printf(
        "Decoding completion items: %s million items/s\n",
        RunCollector::figure(perSecond(itemsPerDecoding / 1e6, collector.time("DecodingCompletionItems"))).c_str());
    std::printf(
        "Request round trip through the client (transport thread, framing, event loop): %s us; directly "
        "with blocking reads on the same server's pipes: %s us; the client adds %s us per request\n",
        RunCollector::figure(client, "%.1f").c_str(), RunCollector::figure(direct, "%.1f").c_str(),
        RunCollector::figure(client && direct ? std::optional(*client - *direct) : std::nullopt, "%.1f").c_str());
    std::printf("A keystroke in a %.0f MiB file open in a server that takes whole texts: %s ms of the interface "
                "thread (aim: under %.0f ms); making and writing out its whole text there: %s ms\n",
                largeFileSize / 1048576.0, RunCollector::figure(collector.time("KeystrokeToAWholeTextServer")).c_str(),
                keystrokeAim, RunCollector::figure(collector.time("WholeTextChangeWrittenHere")).c_str());
    return collector.anyFailed() ? 1 : 0;
}
