#include "platform/child_process.h"

#include "platform/process_groups.h"

#include "support/case_name.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <signal.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Every row's program first starts a grandchild in its group that ignores
// SIGTERM, says so, and never ends on its own.
const QString stubbornGrandchild = u"sh -c \"trap '' TERM; echo stubborn; while :; do sleep 1; done\" & "_s;

enum class Ask { nothing, stop };

struct EndingRow {
    std::string name;
    QString script;
    Ask ask;
    ProcessExit expected;
};

class ChildProcessEnding : public testing::TestWithParam<EndingRow> {};

// However the program ends, `finished` says how, and nothing of its group is
// left by then.
TEST_P(ChildProcessEnding, ReportsTheEndOnceTheWholeGroupIsGone)
{
    const EndingRow& row = GetParam();
    auto child = ChildProcess::start({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, stubbornGrandchild + row.script}},
                                     {.input = ChildProcess::Input::none, .grace = 300ms});
    ASSERT_TRUE(child) << child.error().message().toStdString();
    QByteArray output;
    std::optional<ProcessExit> exit;
    bool groupLeftAtEnd = true;
    const pid_t group = (*child)->pid();
    QObject::connect(child->get(), &ChildProcess::output, child->get(), [&](const QByteArray& bytes) { output += bytes; });
    QObject::connect(child->get(), &ChildProcess::finished, child->get(), [&](ProcessExit end) {
        exit = end;
        groupLeftAtEnd = ProcessGroups::alive(group);
    });
    if (row.ask == Ask::stop) {
        ASSERT_TRUE(waitUntil([&] { return output.contains("ready") && output.contains("stubborn"); }));
        (*child)->stop();
    }
    ASSERT_TRUE(waitUntil([&] { return exit.has_value(); }));
    EXPECT_EQ(exit->status, row.expected.status);
    EXPECT_EQ(exit->signal, row.expected.signal);
    EXPECT_FALSE(groupLeftAtEnd);
    EXPECT_FALSE((*child)->isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChildProcessEnding,
    testing::Values(EndingRow{"ExitCode", u"exit 3"_s, Ask::nothing, {.status = 3}},
                    EndingRow{"SignalWithItsNumber", u"kill -SEGV $$"_s, Ask::nothing, {.status = -1, .signal = SIGSEGV}},
                    EndingRow{"StopBySigterm", u"echo ready; exec sleep 60"_s, Ask::stop,
                              {.status = -1, .signal = SIGTERM}},
                    EndingRow{"IgnoredSigtermEscalatesToSigkill",
                              u"trap '' TERM; echo ready; while :; do sleep 1; done"_s, Ask::stop,
                              {.status = -1, .signal = SIGKILL}}),
    CaseName());

// Whether the process is gone, or dead and only waiting to be collected.
bool processGone(pid_t pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// A grandchild that left its program's group and session for its own
// (setsid) still ends with the program: while its parent waits for it, and
// once its parent has ended at the SIGTERM and left it to another parent,
// ignoring SIGTERM itself.
TEST(ChildProcess, AGrandchildInASessionOfItsOwnEndsWithItsProgram)
{
    const struct {
        const char* name;
        QString script;
    } rows[] = {
        {"the parent waits", u"echo ready; wait"_s},
        {"the parent ends first", u"echo ready; exec sleep 60"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto child = ChildProcess::start(
            {.program = u"/bin/sh"_s,
             .arguments = {u"-c"_s, u"setsid sh -c \"trap '' TERM; echo escaped \\$\\$; while :; do sleep 1; done\" & "_s +
                                        row.script}},
            {.input = ChildProcess::Input::none, .grace = 300ms});
        ASSERT_TRUE(child) << child.error().message().toStdString();
        QByteArray output;
        bool finished = false;
        QObject::connect(child->get(), &ChildProcess::output, child->get(), [&](const QByteArray& bytes) { output += bytes; });
        QObject::connect(child->get(), &ChildProcess::finished, child->get(), [&](ProcessExit) { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return output.contains("ready") && output.contains("escaped ") && output.endsWith('\n'); }));
        const qsizetype at = output.indexOf("escaped ") + 8;
        const pid_t escaped = output.mid(at, output.indexOf('\n', at) - at).toInt();
        ASSERT_GT(escaped, 0) << output.constData();
        ASSERT_FALSE(processGone(escaped));

        (*child)->stop();
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_TRUE(waitUntil([&] { return processGone(escaped); })) << "the grandchild in its own session outlived its program";
        if (!processGone(escaped))
            ::kill(escaped, SIGKILL);
    }
}

TEST(ChildProcess, NamesAMissingProgramInItsFailure)
{
    const auto child = ChildProcess::start({.program = u"/nonexistent/server"_s}, {});
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().kind(), Tools::RunError::Kind::failedToStart);
    EXPECT_EQ(child.error().message(), u"/nonexistent/server couldn't be started: there is no program at that path; install it, or set where it is."_s);
}

// More than a pipe holds, both ways at once: the input waits for the program
// to take it, and the output is read meanwhile.
TEST(ChildProcess, WritesInputAsTheProgramTakesItAndClosesItAfter)
{
    auto child = ChildProcess::start({.program = u"/bin/cat"_s}, {});
    ASSERT_TRUE(child);
    QByteArray output;
    std::optional<ProcessExit> exit;
    QObject::connect(child->get(), &ChildProcess::output, child->get(), [&](const QByteArray& bytes) { output += bytes; });
    QObject::connect(child->get(), &ChildProcess::finished, child->get(), [&](ProcessExit end) { exit = end; });
    QByteArray sent;
    for (int part = 0; part < 40; ++part) {
        const QByteArray chunk = QByteArray(64 * 1024, char('a' + part % 26));
        sent += chunk;
        (*child)->write(chunk);
    }
    (*child)->closeInput();
    ASSERT_TRUE(waitUntil([&] { return exit.has_value(); }));
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(output.size(), sent.size());
    EXPECT_TRUE(output == sent);
}

// Writing to a closed pipe raises SIGPIPE, which would end this whole process.
TEST(ChildProcess, ReportsInputTheProgramNoLongerReads)
{
    auto child = ChildProcess::start({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"exec 0<&-; echo closed; exec sleep 60"_s}}, {});
    ASSERT_TRUE(child);
    QByteArray output;
    std::optional<QString> failed;
    QObject::connect(child->get(), &ChildProcess::output, child->get(), [&](const QByteArray& bytes) { output += bytes; });
    QObject::connect(child->get(), &ChildProcess::inputFailed, child->get(), [&](const QString& why) { failed = why; });
    ASSERT_TRUE(waitUntil([&] { return output.contains("closed"); }));
    (*child)->write("anyone there?\n");
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    EXPECT_EQ(*failed, u"Broken pipe"_s);
    EXPECT_TRUE((*child)->isRunning());
}

// A program that writes without pause and without a line feed: the interface
// thread goes on running its timers while the output streams, and the output
// comes in pieces no bigger than a pipe holds, so whoever reads it can drop
// what it will not keep before more is read.
TEST(ChildProcess, AWriterThatNeverPausesLeavesTheEventLoopRunning)
{
    auto child = ChildProcess::start({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"exec dd if=/dev/zero bs=1M count=1024 status=none"_s}},
                                     {.input = ChildProcess::Input::none});
    ASSERT_TRUE(child);
    qsizetype total = 0;
    qsizetype largest = 0;
    int ticksWhileStreaming = 0;
    QObject::connect(child->get(), &ChildProcess::output, child->get(), [&](const QByteArray& bytes) {
        total += bytes.size();
        largest = std::max(largest, bytes.size());
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        if (total > 0 && (*child)->isRunning())
            ++ticksWhileStreaming;
    });
    tick.start(1ms);
    ASSERT_TRUE(waitUntil([&] { return ticksWhileStreaming >= 20 && total >= 16 * 1024 * 1024; }, 120s));
    EXPECT_TRUE((*child)->isRunning());
    EXPECT_LE(largest, 1024 * 1024);
    (*child)->stopNow();
}

} // namespace
