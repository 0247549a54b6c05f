/*
 * Runs real system programs through Tools::run and checks what comes back: an Output with both
 * streams, an exit status and an ending signal, or else a RunError with a kind and a message.
 * Shell scripts go through the sh helpers, while tests about arguments, folders or the environment
 * call Tools::run directly. Where a process has to die, the script writes its process id to a
 * file, and the test polls that id until the process is gone. Tests that change signal handling or
 * the environment of the whole test process put it back before they look at their results.
 */
#include "platform/process_runner.h"

#include "support/case_name.h"
#include "support/log_lines.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

using namespace std::chrono_literals;

namespace {

// Long enough never to decide a test that goes right; a runner that deadlocks
// fails on it instead of hanging the suite.
constexpr auto generous = 60s;

// The arguments end up as -c, the script, then the caller's own. The shell takes the first of
// those as $0 and the next as $1, so a caller passes a filler such as "probe" before the values
// its script reads.
std::expected<Tools::Output, Tools::RunError> sh(const QString& script, Tools::RunOptions options)
{
    options.arguments.prepend(script);
    options.arguments.prepend(QStringLiteral("-c"));
    return Tools::run(QStringLiteral("/bin/sh"), options);
}

std::expected<Tools::Output, Tools::RunError> sh(const QString& script)
{
    return sh(script, {.limit = generous});
}

// Text for a failed assertion. The error is read only when there is no result, because error() on
// a successful expected is undefined.
std::string describe(const std::expected<Tools::Output, Tools::RunError>& result)
{
    return result ? "finished" : result.error().message().toStdString();
}

// Gone: no such process, or only a zombie waiting for a parent that is not
// this test (an orphan's new parent may be slow to collect it).
bool isGone(pid_t pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. A failure other than
    // ESRCH, such as a lack of permission, still means that there is one.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may have been collected since the check above, and its /proc entry goes with it.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program's name stands in parentheses and may itself hold spaces or a closing one, so the
    // search runs from the end. In "41 (a) b) Z 1" the last parenthesis is followed by a space and
    // then the state letter, hence the step of 2.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

// A killed process dies soon after the signal, not during the call that sent it.
bool diesSoon(pid_t pid)
{
    // Polls for up to five seconds, so a process that stays alive makes this false instead of
    // blocking the test.
    return waitUntil([pid] { return isGone(pid); }, 5s);
}

pid_t readPid(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The scripts write the id with echo, so the newline has to go before the conversion.
    return static_cast<pid_t>(file.readAll().trimmed().toInt());
}

// One row of the table below. Fields of expected that a row leaves out keep their defaults, so the
// row for "exit 0" can give {} and still check all four fields.
struct EndingCase {
    std::string name;
    QString script;
    Tools::Output expected;
};

class RunnerEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(RunnerEnding, ReportsBothStreamsTheExitStatusAndTheEndingSignal)
{
    const EndingCase& row = GetParam();
    const auto result = sh(row.script);
    // Has to be an assertion that leaves the test: the lines below reach into the result, which is
    // undefined when it holds an error.
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->stdout, row.expected.stdout);
    EXPECT_EQ(result->stderr, row.expected.stderr);
    EXPECT_EQ(result->status, row.expected.status);
    EXPECT_EQ(result->signal, row.expected.signal);
}

// A script that ends by a signal sends it to its own shell through $$, and the expected status is
// then -1, which no exit status can equal. In the invalid text row the shell's printf turns \377
// into the byte 0xFF, which never occurs in UTF-8, so one replacement character is expected
// between a and b.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerEnding,
    testing::Values(
        EndingCase{"SilentSuccess", QStringLiteral("exit 0"), {}},
        EndingCase{"ExitStatusKept", QStringLiteral("exit 3"), {.status = 3}},
        EndingCase{"StreamsKeptApart",
                   QStringLiteral("printf out; printf err >&2; exit 1"),
                   {.stdout = QStringLiteral("out"), .stderr = QStringLiteral("err"), .status = 1}},
        EndingCase{"InvalidUtf8Replaced", QStringLiteral("printf 'a\\377b'"), {.stdout = QStringLiteral("a\uFFFDb")}},
        EndingCase{"EndedBySigterm",
                   QStringLiteral("printf before; kill -TERM $$"),
                   {.stdout = QStringLiteral("before"), .status = -1, .signal = SIGTERM}},
        EndingCase{"EndedBySigkill", QStringLiteral("kill -KILL $$"), {.status = -1, .signal = SIGKILL}},
        EndingCase{"EndedBySigsegv", QStringLiteral("kill -SEGV $$"), {.status = -1, .signal = SIGSEGV}}),
    CaseName());

// Ignoring SIGPIPE and blocking signals in a thread are common in a host
// process; the program must start with neither.
TEST(Runner, StartsTheProgramWithDefaultSignalsWhateverThisProcessSetUp)
{
    // Ignored signals stay ignored across exec, and a blocked mask is inherited across both fork
    // and exec. Without a reset in the runner, both settings made here would reach the shell.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t previousMask;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &previousMask), 0);

    // The shell signals itself. Were SIGPIPE still ignored, or SIGTERM still blocked, the script
    // would run to its end and exit normally, with no ending signal to report.
    const auto pipe = sh(QStringLiteral("kill -PIPE $$"));
    const auto terminate = sh(QStringLiteral("kill -TERM $$"));

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Checked only after the old handler and mask are back, since a failed ASSERT returns at once
    // and would leave later tests with the changed settings.
    ASSERT_TRUE(pipe) << describe(pipe);
    EXPECT_EQ(pipe->signal, SIGPIPE);
    ASSERT_TRUE(terminate) << describe(terminate);
    EXPECT_EQ(terminate->signal, SIGTERM);
}

TEST(Runner, PassesArgumentsOneByOneUnexpanded)
{
    // The first argument is printf's format, which it reuses for each of the six that follow. An
    // argument split at its space would add a bar to the output, an expanded one would change its
    // text, and a dropped empty one would lose the double bar near the end.
    const QStringList arguments{QStringLiteral("%s|"), QStringLiteral("two words"),          QStringLiteral("$HOME"),
                                QStringLiteral("*"),   QStringLiteral("'quoted' \"twice\""), QString(),
                                QStringLiteral("ü€")};
    const auto result = Tools::run(QStringLiteral("/usr/bin/printf"), {.arguments = arguments, .limit = generous});
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->stdout, QStringLiteral("two words|$HOME|*|'quoted' \"twice\"||ü€|"));
}

// A runner that reads one pipe to its end before the other stalls here: the
// program fills one pipe while the runner waits on the other.
TEST(Runner, CollectsSeveralMegabytesOnBothStreamsWhateverTheOrder)
{
    constexpr int size = 4 * 1024 * 1024;
    // Each %1 becomes 4194304, so the script writes 4 MiB of errors, then 4 MiB of output, then 4
    // MiB of errors again. Each part is far more than a pipe holds, so neither reading order alone
    // would get through it.
    const auto result = sh(QStringLiteral("head -c %1 /dev/zero | tr '\\0' e >&2; head -c %1 /dev/zero | tr '\\0' o; "
                                          "head -c %1 /dev/zero | tr '\\0' E >&2")
                               .arg(size));
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->stdout, QString(size, u'o'));
    // The two parts use different letters so that lost, doubled or swapped pieces show up, not
    // just a wrong length.
    EXPECT_EQ(result->stderr, QString(size, u'e') + QString(size, u'E'));
    EXPECT_EQ(result->status, 0);
}

// The stream field is the wording the error uses, checked both as its description and inside its
// message.
struct FloodCase {
    std::string name;
    QString script;
    QString stream;
};

class RunnerFlood : public testing::TestWithParam<FloodCase> {};

// A program that writes without end is stopped at the limit instead of filling
// this process's memory, and the run says why.
TEST_P(RunnerFlood, StopsAProgramThatWritesMoreThanTheLimitToAnOutput)
{
    const FloodCase& row = GetParam();
    const auto result = sh(row.script);
    ASSERT_FALSE(result) << "finished";
    // The scripts run under the same 60 second limit as others, so the kind also shows that the
    // size stopped them and not the time.
    EXPECT_EQ(result.error().kind(), Tools::RunError::Kind::outputTooLarge);
    EXPECT_EQ(result.error().description(), row.stream);
    EXPECT_EQ(result.error().message(),
              QStringLiteral("/bin/sh wrote more than 64 MiB to its %1 and was stopped.").arg(row.stream));
}

// The last row writes 64 * 1024 * 1024 + 1 = 67108865 bytes and would end by itself. It still has
// to fail, so a limit that is checked only while the program keeps writing is not enough.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerFlood,
    testing::Values(FloodCase{"EndlessOutput", QStringLiteral("exec yes"), QStringLiteral("standard output")},
                    FloodCase{"EndlessErrors", QStringLiteral("exec yes >&2"), QStringLiteral("standard error")},
                    FloodCase{"OneByteTooManyThenExit", QStringLiteral("head -c 67108865 /dev/zero"),
                              QStringLiteral("standard output")}),
    CaseName());

// Counterpart of the one-byte-too-many row: 67108864 bytes are still allowed, so the limit itself
// is inclusive. The zero bytes are turned into x, one byte and one UTF-16 unit each, which makes
// the size of the string equal the number of bytes.
TEST(Runner, KeepsOutputOfExactlyTheLimit)
{
    const auto result = sh(QStringLiteral("head -c 67108864 /dev/zero | tr '\\0' x"));
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->stdout.size(), Tools::outputLimit);
}

QByteArray largeInput(int lines)
{
    QByteArray input;
    for (int i = 0; i < lines; ++i)
        input += QStringLiteral("line %1: ü € 𝄞\n").arg(i).toUtf8();
    return input;
}

struct InputCase {
    std::string name;
    QString script;
};

class RunnerInput : public testing::TestWithParam<InputCase> {};

// The input is far larger than a pipe holds, and the program echoes it while it
// reads, so writing and reading must go on together.
TEST_P(RunnerInput, DeliversLargeInputWhileTheOutputIsRead)
{
    const QByteArray input = largeInput(150'000);
    const auto result = sh(GetParam().script, {.input = input, .limit = generous});
    ASSERT_TRUE(result) << describe(result);
    // Decoding each chunk on its own would put replacement characters where a chunk ends inside a
    // character, and the bytes would no longer match.
    EXPECT_EQ(result->stdout.toUtf8(), input);
    EXPECT_EQ(result->status, 0);
}

// The rows differ in when the program reads: right away, after the input pipe has had time to
// fill, and 512 bytes at a time, which also cuts through characters.
INSTANTIATE_TEST_SUITE_P(Table, RunnerInput,
                         testing::Values(InputCase{"ReadAtOnce", QStringLiteral("cat")},
                                         InputCase{"ReadAfterAPause", QStringLiteral("sleep 0.5; cat")},
                                         InputCase{"ReadInSmallSips", QStringLiteral("dd bs=512 status=none")}),
                         CaseName());

// With no arguments cat copies its input until end of file. If the runner left the input open, or
// passed on this process's own, cat could wait there until the limit.
TEST(Runner, GivesEmptyInputAsAClosedStream)
{
    const auto result = Tools::run(QStringLiteral("/bin/cat"), {.limit = generous});
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->stdout, QString());
    EXPECT_EQ(result->status, 0);
}

// The writer meets a broken pipe; it must not end this process.
TEST(Runner, SurvivesAProgramThatEndsWithoutReadingItsInput)
{
    // 300,000 lines are over 6 MB, too much to fit into the pipe before the shell exits, so the
    // write is sure to fail midway. That failure must not hide the program's own status of 7.
    const auto result = sh(QStringLiteral("exit 7"), {.input = largeInput(300'000), .limit = generous});
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(result->status, 7);
}

// Gives each test a fresh folder for the process ids its scripts write; the folder is removed with
// the fixture.
class RunnerTimeOut : public testing::Test {
protected:
    QString pidFile(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

TEST_F(RunnerTimeOut, StopsAProgramThatNeverReadsItsInputAndNeverEnds)
{
    // "probe" becomes $0 and the file path $1. The exec keeps the shell's process id, so the
    // number written before it is that of the sleeping program.
    const auto result = sh(QStringLiteral("echo $$ > \"$1\"; exec sleep 60"),
                           {.arguments = {QStringLiteral("probe"), pidFile(QStringLiteral("child"))},
                            .input = largeInput(300'000),
                            .limit = 500ms});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Tools::RunError::Kind::timedOut);
    // The returned error alone would not show that the program was stopped; it could have been
    // abandoned while still running.
    EXPECT_TRUE(diesSoon(readPid(pidFile(QStringLiteral("child")))));
}

TEST_F(RunnerTimeOut, DropsThePartialOutputOfAProgramPastItsLimit)
{
    // The script prints before it sleeps, so there is output to drop. The result then holds an
    // error in place of an Output, and the text has nowhere to appear.
    const auto result = sh(QStringLiteral("echo partial; exec sleep 60"), {.limit = 300ms});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Tools::RunError::Kind::timedOut);
    EXPECT_TRUE(result.error().message().contains(QStringLiteral("/bin/sh")));
}

// Both the program and the grandchild it started ignore SIGTERM; after the
// grace both are killed, and nothing is left running.
TEST_F(RunnerTimeOut, KillsTheWholeGroupWhenSigtermIsIgnored)
{
    // The empty trap makes the shell ignore SIGTERM, and processes it starts inherit that, so the
    // inner sh ignores it too without a trap of its own. $$ gives the outer shell's id and $! that
    // of the background one.
    const QString script = QStringLiteral("trap '' TERM; echo $$ > \"$1\"; "
                                          "sh -c 'while :; do sleep 1; done' & echo $! > \"$2\"; "
                                          "while :; do sleep 1; done");
    // Two seconds leave the shell time to write both files before it is stopped; the checks at the
    // end depend on them.
    const auto result = sh(script, {.arguments = {QStringLiteral("probe"), pidFile(QStringLiteral("child")),
                                                  pidFile(QStringLiteral("grandchild"))},
                                    .limit = 2s});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Tools::RunError::Kind::timedOut);
    EXPECT_TRUE(diesSoon(readPid(pidFile(QStringLiteral("child")))));
    EXPECT_TRUE(diesSoon(readPid(pidFile(QStringLiteral("grandchild")))));
}

// A program that ends while a child of its own still holds standard output
// comes back with what it wrote, without waiting for that child, and leaves
// the child alone.
TEST(Runner, ReturnsWhileAGrandchildStillHoldsTheOutputOfAnEndedProgram)
{
    // The background sleep inherits standard output, so the pipe reaches no end of file for a
    // minute. A runner that waits for that end instead of the shell's exit would run into its
    // limit.
    const auto result = sh(QStringLiteral("sleep 60 & echo $!"));
    ASSERT_TRUE(result) << describe(result);
    const pid_t grandchild = static_cast<pid_t>(result->stdout.trimmed().toInt());
    // Must hold before the kill at the end, because an id of 0 there would signal the test's own
    // process group. The checks in between do not return early, so the sleep is cleaned up even
    // when they fail.
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(result->status, 0);
    EXPECT_FALSE(isGone(grandchild));
    ::kill(grandchild, SIGKILL);
}

struct StartFailureCase {
    std::string name;
    // Relative paths are made inside a scratch folder.
    QString executable;
    // Made inside the scratch folder too; empty means that none is passed to the runner.
    QString folder;
    // May contain %folder, which the test replaces with the full path, since the scratch folder's
    // name is only known at run time.
    QString description;
    // The system's words for it, which go to the log only; none when the
    // failure is found before the system is asked.
    QString logged;
};

class RunnerStartFailure : public testing::TestWithParam<StartFailureCase> {};

TEST_P(RunnerStartFailure, IsATypedFailureThatNamesTheCause)
{
    QTemporaryDir scratch;
    // A new file gets no execute permission, so despite its valid first line the system refuses to
    // run it.
    QFile plain(scratch.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\necho hi\n");
    plain.close();
    const StartFailureCase& row = GetParam();
    const QString executable = row.executable.startsWith(u'/') ? row.executable : scratch.filePath(row.executable);
    const QString folder = row.folder.isEmpty() ? QString() : scratch.filePath(row.folder);

    // Set up before the run, as the last check looks for a line logged during it.
    const LogLines log;
    const auto result = Tools::run(executable, {.folder = folder, .limit = generous});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), Tools::RunError::Kind::failedToStart);
    EXPECT_EQ(result.error().program(), executable);
    // Works on a copy, because replace changes the string in place and the row is constant.
    EXPECT_EQ(result.error().description(), QString(row.description).replace(QStringLiteral("%folder"), folder));
    EXPECT_TRUE(result.error().message().startsWith(executable + QStringLiteral(" couldn't be started: ")));
    if (!row.logged.isEmpty()) {
        EXPECT_FALSE(result.error().message().contains(row.logged));
        EXPECT_FALSE(LogLines::lines().filter(row.logged).isEmpty()) << "the system's words are not logged";
    }
}

// The last row pairs a missing folder with /bin/true, a program that exists, so the folder is the
// only possible cause. It expects no logged words, which skips both log checks.
INSTANTIATE_TEST_SUITE_P(
    Table, RunnerStartFailure,
    testing::Values(
        StartFailureCase{"NoSuchFile", QStringLiteral("missing"), {},
                         QStringLiteral("there is no program at that path; install it, or set where it is"),
                         QStringLiteral("No such file or directory")},
        StartFailureCase{"NotExecutable", QStringLiteral("plain.txt"), {},
                         QStringLiteral("it may not be run; check that it is a program file marked executable"),
                         QStringLiteral("Permission denied")},
        StartFailureCase{"AFolder", QStringLiteral("/usr"), {},
                         QStringLiteral("it may not be run; check that it is a program file marked executable"),
                         QStringLiteral("Permission denied")},
        StartFailureCase{"NoSuchWorkingFolder", QStringLiteral("/bin/true"), QStringLiteral("gone"),
                         QStringLiteral("its working folder %folder doesn't exist"), {}}),
    CaseName());

TEST(Runner, GivesAnEnvironmentExactlyAndInheritsOnlyWithoutOne)
{
    const QString env = QStringLiteral("/usr/bin/env");
    // Run by its full path, env prints just what it was given. The variable with an empty value
    // must still appear, as "EMPTY=".
    const auto given =
        Tools::run(env, {.environment = Tools::Environment{{QStringLiteral("A"), QStringLiteral("1")},
                                                           {QStringLiteral("B"), QStringLiteral("two words")},
                                                           {QStringLiteral("EMPTY"), QString()}},
                         .limit = generous});
    ASSERT_TRUE(given) << describe(given);
    EXPECT_EQ(given->stdout, QStringLiteral("A=1\nB=two words\nEMPTY=\n"));

    // An environment that is given but empty differs from one left out: here nothing may be passed
    // on, while the run below inherits everything.
    const auto none = Tools::run(env, {.environment = Tools::Environment{}, .limit = generous});
    ASSERT_TRUE(none) << describe(none);
    EXPECT_EQ(none->stdout, QString());

    qputenv("TAVRIN_RUNNER_PROBE", "inherited");
    const auto inherited = Tools::run(env, {.limit = generous});
    // Taken out again before the assertion, which could otherwise return with the variable still
    // set for later tests.
    qunsetenv("TAVRIN_RUNNER_PROBE");
    ASSERT_TRUE(inherited) << describe(inherited);
    EXPECT_TRUE(inherited->stdout.split(u'\n').contains(QStringLiteral("TAVRIN_RUNNER_PROBE=inherited")));
}

TEST(Runner, RunsInTheGivenFolderOrElseTheTemporaryFolder)
{
    QTemporaryDir folder;
    // With -P, pwd prints the path with its links resolved, and canonicalFilePath resolves them on
    // the other side, so the two agree even when the temporary folder is reached through a link.
    const auto given = Tools::run(QStringLiteral("/bin/pwd"),
                                  {.arguments = {QStringLiteral("-P")}, .folder = folder.path(), .limit = generous});
    ASSERT_TRUE(given) << describe(given);
    EXPECT_EQ(given->stdout, QFileInfo(folder.path()).canonicalFilePath() + u'\n');

    const auto fallback =
        Tools::run(QStringLiteral("/bin/pwd"), {.arguments = {QStringLiteral("-P")}, .limit = generous});
    ASSERT_TRUE(fallback) << describe(fallback);
    EXPECT_EQ(fallback->stdout, QFileInfo(QDir::tempPath()).canonicalFilePath() + u'\n');
}

TEST(Runner, KeepsRunsOnDifferentThreadsApart)
{
    constexpr int runs = 8;
    std::vector<QByteArray> inputs;
    // Each slot starts as an error, so one that no thread filled would fail the checks below.
    std::vector<std::expected<Tools::Output, Tools::RunError>> results(
        runs, std::unexpected(Tools::RunError(Tools::RunError::Kind::timedOut, {}, {})));
    // All inputs are in place before the first thread starts, as the threads refer to the elements
    // and a growing vector would move them. Each is 200,000 copies of its run's digit, so bytes
    // that strayed from another run stand out.
    for (int i = 0; i < runs; ++i)
        inputs.push_back(QByteArray::number(i).repeated(200'000));
    {
        // The inner block ends the life of these threads, and a jthread joins when destroyed, so
        // the results are read only after all runs are done.
        std::vector<std::jthread> threads;
        for (int i = 0; i < runs; ++i)
            threads.emplace_back([&, i] {
                // Each thread writes to its own element alone and therefore needs no lock. The
                // index is captured by value because the loop goes on changing its variable.
                results[i] = sh(QStringLiteral("cat; printf %1 >&2").arg(i), {.input = inputs[i], .limit = generous});
            });
    }
    for (int i = 0; i < runs; ++i) {
        ASSERT_TRUE(results[i]) << describe(results[i]);
        EXPECT_EQ(results[i]->stdout.toUtf8(), inputs[i]);
        EXPECT_EQ(results[i]->stderr, QString::number(i));
    }
}

} // namespace
