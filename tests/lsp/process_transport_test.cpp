/*
 * Runs small shell scripts through ProcessTransport and checks what it reports: the output, and
 * one explanation of how the process ended. The handlers run on the transport's threads and record
 * into Reports under its lock, while the test polls with waitUntil. Tests read the recorded fields
 * directly only after waiting for the end. Reports is declared before the transport, so it
 * outlives the handlers that point to it.
 */
#include "lsp/process_transport.h"

#include "lsp_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// What a transport reported, gathered from its threads.
struct Reports {
    std::mutex lock;
    QByteArray output;
    // The outer optional tells whether the process has ended, the inner one whether there was
    // anything to explain. A quiet exit is thus an engaged value holding nullopt.
    std::optional<std::optional<QString>> end;

    // Searches everything gathered so far, so a text split over two chunks is still found.
    bool saw(QByteArrayView text)
    {
        const std::lock_guard guard(lock);
        return output.contains(text);
    }

    bool ended()
    {
        const std::lock_guard guard(lock);
        return end.has_value();
    }

    // Starts the transport with handlers that record here.
    bool start(ProcessTransport& transport)
    {
        return transport
            .start(
                [this](const QByteArray& chunk) {
                    const std::lock_guard guard(lock);
                    output += chunk;
                },
                [this](std::optional<QString> explanation) {
                    const std::lock_guard guard(lock);
                    // Engages the outer optional even when the explanation is nullopt, so ended()
                    // turns true after a quiet exit too.
                    end = explanation;
                })
            .has_value();
    }
};

std::unique_ptr<ProcessTransport> shell(const QString& script)
{
    return std::make_unique<ProcessTransport>(u"/bin/sh"_s, QStringList{u"-c"_s, script}, QDir::tempPath(),
                                              inheritedEnvironment());
}

// Uses EXPECT because ASSERT can't return from a function with a result. A process that never
// ended gives a text that no case expects, which keeps it apart from the nullopt of a quiet exit.
std::optional<QString> endOf(ProcessTransport& transport, Reports& reports)
{
    EXPECT_TRUE(reports.start(transport));
    EXPECT_TRUE(waitUntil([&] { return reports.ended(); }));
    return reports.end.value_or(u"never ended"_s);
}

TEST(ProcessTransport, ExplainsAnEndByTheLastErrorLineOrTheStatus)
{
    // A zero status gives no explanation, even with a warning written. In the second case the
    // empty line and the two trailing spaces are passed over, so `second` is the last line that
    // says something.
    struct Case {
        QString script;
        std::optional<QString> explanation;
    } cases[] = {
        {u"echo warning >&2; exit 0"_s, std::nullopt},
        {u"printf 'first\\nsecond\\n\\n  ' >&2; exit 1"_s, u"second"_s},
        {u"exit 3"_s, u"It stopped with status 3."_s},
        {u"kill -9 $$"_s, u"It was ended by signal 9 (SIGKILL)."_s},
        // A program that exits tells its unfinished line; one a signal ends
        // was cut off inside it, so its last whole line tells.
        {u"printf 'whole\\nfatal' >&2; exit 1"_s, u"fatal"_s},
        {u"printf 'whole\\nerro' >&2; kill -9 $$"_s, u"whole"_s},
        {u"printf 'erro' >&2; kill -9 $$"_s, u"erro"_s},
        {u"node -e 'undefined.rootPath'"_s, u"TypeError: Cannot read properties of undefined (reading 'rootPath')"_s},
    };
    for (const Case& row : cases) {
        Reports reports;
        auto transport = shell(row.script);
        EXPECT_EQ(endOf(*transport, reports), row.explanation) << row.script.toStdString();
    }
}

// What servers really write as they crash: the error is told, not the frames
// of its trace or the runtime's version after it.
TEST(ProcessTransport, ExplainsACrashByItsErrorRatherThanItsTrace)
{
    // The tails go straight to the static function, so no runtime has to crash here. A line that
    // names an error wins over later notes, as with `shutting down`; without one, the last plain
    // line is told. Where only frames and a version are left, the status is all there is to tell.
    struct Case {
        const char* name;
        QByteArray tail;
        QString explanation;
    } cases[] = {
        {"node throws",
         "/tmp/server/server.js:2\n"
         "function start() { return settings.rootPath; }\n"
         "                                   ^\n"
         "\n"
         "TypeError: Cannot read properties of undefined (reading 'rootPath')\n"
         "    at start (/tmp/server/server.js:2:36)\n"
         "    at Object.<anonymous> (/tmp/server/server.js:3:1)\n"
         "    at Module._compile (node:internal/modules/cjs/loader:1521:14)\n"
         "    at node:internal/main/run_main_module:28:49\n"
         "\n"
         "Node.js v20.20.2\n",
         u"TypeError: Cannot read properties of undefined (reading 'rootPath')"_s},
        {"node cannot find a module",
         "node:internal/modules/cjs/loader:1210\n"
         "  throw err;\n"
         "  ^\n"
         "\n"
         "Error: Cannot find module '/tmp/server/missing.js'\n"
         "    at Module._resolveFilename (node:internal/modules/cjs/loader:1207:15)\n"
         "    at Module._load (node:internal/modules/cjs/loader:1038:27)\n"
         "    at Function.executeUserEntryPoint [as runMain] (node:internal/modules/run_main:164:12)\n"
         "    at node:internal/main/run_main_module:28:49 {\n"
         "  code: 'MODULE_NOT_FOUND',\n"
         "  requireStack: []\n"
         "}\n"
         "\n"
         "Node.js v20.20.2\n",
         u"Error: Cannot find module '/tmp/server/missing.js'"_s},
        {"a goroutine panics",
         "panic: runtime error: index out of range [3] with length 0\n"
         "\n"
         "goroutine 17 [running]:\n"
         "main.main.func1()\n"
         "\t/tmp/server/main.go:8 +0x1a\n"
         "created by main.main\n"
         "\t/tmp/server/main.go:6 +0x25\n",
         u"panic: runtime error: index out of range [3] with length 0"_s},
        {"an error before later notes", "error: no workspace folder\nshutting down\n", u"error: no workspace folder"_s},
        {"a plain last line", "starting\nThe folder /tmp/x cannot be read\n", u"The folder /tmp/x cannot be read"_s},
        {"nothing but frames and a version", "    at main (x.js:1:1)\n\nNode.js v20.20.2\n",
         u"It stopped with status 1."_s},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ProcessTransport::explanation({.status = 1}, row.tail), row.explanation) << row.name;
}

TEST(ProcessTransport, KeepsOnlyTheLast4096BytesOfErrorOutput)
{
    EXPECT_EQ(ProcessTransport::explanation({.status = 1}, QByteArray(10000, 'a') + "\nlast line\n"), u"last line"_s);
    Reports reports;
    // Ten thousand bytes, then a line that is whole in the tail.
    auto transport = shell(u"head -c 10000 /dev/zero | tr '\\0' a >&2; echo >&2; echo tail >&2; exit 2"_s);
    // The script writes 10006 bytes: the long line, its newline, and `tail` with its own. The
    // closing line is whole within the last 4096, so it is told rather than status 2.
    EXPECT_EQ(endOf(*transport, reports), u"tail"_s);
}

TEST(ProcessTransport, SurvivesAServerThatWritesErrorsWithoutEnd)
{
    // The tail stays bounded while megabytes go by (a full pipe would hold the
    // writer, so "ready" comes only once they have been read); the stop then
    // ends it.
    Reports reports;
    // The last `exec` puts `yes` in the shell's place, so the terminate signal reaches the endless
    // writer itself and not a shell waiting for it.
    auto transport = shell(u"{ head -c 4000000 /dev/zero | tr '\\0' x; echo; yes error-line | head -n 1000; } >&2; "
                           u"echo ready; exec yes error-line >&2"_s);
    ASSERT_TRUE(reports.start(*transport));
    ASSERT_TRUE(waitUntil([&] { return reports.saw("ready"); }));
    transport->stop();
    ASSERT_TRUE(waitUntil([&] { return reports.ended(); }));
    // The signal may cut the writer off inside a line. The last whole one is told, and the signal
    // goes unnamed because there was error output.
    EXPECT_EQ(reports.end->value_or(QString()), u"error-line"_s);
}

TEST(ProcessTransport, StopsWithTheTerminateSignal)
{
    Reports reports;
    // `sleep` doesn't read its input, so closing that can't end it. It writes no errors either,
    // which leaves the signal as the explanation.
    auto transport = shell(u"exec sleep 60"_s);
    ASSERT_TRUE(reports.start(*transport));
    transport->stop();
    ASSERT_TRUE(waitUntil([&] { return reports.ended(); }));
    EXPECT_EQ(*reports.end, u"It was ended by signal 15 (SIGTERM)."_s);
}

TEST(ProcessTransport, KillsAServerThatIgnoresTheTerminateSignal)
{
    Reports reports;
    // `ready` comes after the trap is set. Stopping before that could end the shell with signal 15
    // instead. The naps are short so that a child left by the kill soon lets go of the pipes.
    auto transport = shell(u"trap '' TERM; echo ready; while :; do sleep 0.05; done"_s);
    ASSERT_TRUE(reports.start(*transport));
    ASSERT_TRUE(waitUntil([&] { return reports.saw("ready"); }));
    transport->stop();
    ASSERT_TRUE(waitUntil([&] { return reports.ended(); }));
    EXPECT_EQ(*reports.end, u"It was ended by signal 9 (SIGKILL)."_s);
}

TEST(ProcessTransport, WritesFramesInOrderAndClosesInputAfterThem)
{
    Reports reports;
    auto transport = shell(u"cat"_s);
    ASSERT_TRUE(reports.start(*transport));
    QByteArray expected;
    for (int n = 0; n < 200; ++n) {
        // Numbered frames all differ, so one that was swapped, doubled or lost in the middle would
        // break the comparison by prefix.
        const QByteArray frame = "frame " + QByteArray::number(n) + "\n";
        expected += frame;
        transport->send(frame);
    }
    transport->stop();
    ASSERT_TRUE(waitUntil([&] { return reports.ended(); }));
    // cat ends on the closed input before the terminate request reaches it, or
    // is terminated; either way what it echoed is in order.
    EXPECT_TRUE(expected.startsWith(reports.output));
}

TEST(ProcessTransport, FailsToStartAMissingProgramAndReportsNothing)
{
    // Counts calls to either handler, and is atomic because they may come from another thread.
    // Events are processed before the check so that a call already queued would be counted.
    std::atomic<int> calls = 0;
    ProcessTransport transport(u"/nonexistent/server"_s, {}, QDir::tempPath(), inheritedEnvironment());
    const auto started = transport.start([&](const QByteArray&) { ++calls; }, [&](std::optional<QString>) { ++calls; });
    ASSERT_FALSE(started.has_value());
    EXPECT_FALSE(started.error().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(ProcessTransport, GivesTheServerExactlyItsEnvironmentAndFolder)
{
    QTemporaryDir folder;
    Reports reports;
    // The one variable given prints `this`. HOME isn't passed on, so nothing stands between the
    // two colons, and the folder follows with its links resolved.
    ProcessTransport transport(u"/bin/sh"_s, {u"-c"_s, u"echo \"$ONLY:$HOME:$(pwd)\""_s}, folder.path(),
                               {{u"ONLY"_s, u"this"_s}});
    endOf(transport, reports);
    EXPECT_EQ(reports.output, "this::" + QDir(folder.path()).canonicalPath().toUtf8() + "\n");
}

} // namespace
