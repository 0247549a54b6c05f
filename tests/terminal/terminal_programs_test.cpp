#include "terminal/terminal.h"
#include "terminal/terminal_environment.h"

#include "platform/process_groups.h"
#include "platform/process_ending.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A terminal of 24 by 80 running a program from the search path in `folder`.
struct ProgramRun {
    Terminal terminal;

    explicit ProgramRun(const QString& program, const QStringList& arguments, const QString& folder = QDir::tempPath())
    {
        const QString path = QStandardPaths::findExecutable(program);
        EXPECT_TRUE(terminal
                        .start({.program = path.isEmpty() ? program : path,
                                .arguments = arguments,
                                .environment = TerminalEnvironment::build(),
                                .folder = folder})
                        .has_value());
    }

    QString screenText() const
    {
        QStringList lines;
        for (int line = 0; line < terminal.screen().rows(); ++line)
            lines.append(terminal.screen().lineText(line));
        return lines.join(u'\n');
    }
    bool shows(const QString& text) const { return screenText().contains(text); }
    // The screen's lines run together, for a sentence that wraps.
    bool showsWrapped(const QString& text) const
    {
        QString joined;
        for (int line = 0; line < terminal.screen().rows(); ++line)
            for (int column = 0; column < terminal.screen().columns(); ++column)
                joined += terminal.screen().cell(line, column).text;
        return joined.contains(text);
    }
    bool ended() const { return terminal.hasEnded(); }
    // The lowest line with text on the screen.
    QString lastLine() const
    {
        for (int line = terminal.screen().rows() - 1; line >= 0; --line)
            if (const QString text = terminal.screen().lineText(line); !text.isEmpty())
                return text;
        return {};
    }
    void type(const QString& keys) { terminal.screen().sendKey(0, Qt::NoModifier, keys); }
    void press(Qt::Key key) { terminal.screen().sendKey(key, Qt::NoModifier, {}); }
};

void skipWithout(const char* program)
{
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
            FAIL() << program << " is not installed";
        GTEST_SKIP() << program << " is not installed";
    }
}

// Waits for a condition that no event reports while the interface thread
// does other work, as when it is busy with another window: nothing the
// terminal posts to it is handled meanwhile.
bool untilWithoutEvents(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A process's state letter from /proc: 'Z' once it ended and waits to be
// collected.
char processState(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name >= 0 && name + 2 < line.size() ? line[name + 2] : 0;
}

class TerminalPrograms : public testing::Test {
protected:
    QTemporaryDir m_folder;

    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
};

TEST_F(TerminalPrograms, VimShowsTheFileEditsItAndQuits)
{
    skipWithout("vim");
    const QString file = writeFile(QStringLiteral("notes.txt"), "first line\nsecond line\n");
    ProgramRun vim(QStringLiteral("vim"), {QStringLiteral("-u"), QStringLiteral("NONE"), QStringLiteral("-N"), file});
    ASSERT_TRUE(waitUntil([&] { return vim.shows(QStringLiteral("second line")) && vim.shows(QStringLiteral("~")); }))
        << vim.screenText().toStdString();
    EXPECT_TRUE(vim.terminal.screen().modes().alternateScreen);
    EXPECT_EQ(vim.terminal.screen().lineText(0), QStringLiteral("first line"));
    vim.type(QStringLiteral("ggOadded ü"));
    vim.press(Qt::Key_Escape);
    vim.type(QStringLiteral(":wq"));
    vim.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return vim.ended(); }));
    EXPECT_EQ(vim.terminal.exitCode(), 0);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("added \xc3\xbc\nfirst line\nsecond line\n"));
}

TEST_F(TerminalPrograms, LessPagesOnTheAlternateScreenAndLeavesTheMainOne)
{
    skipWithout("less");
    QByteArray lines;
    for (int i = 1; i <= 200; ++i)
        lines += "row " + QByteArray::number(i) + "\n";
    const QString file = writeFile(QStringLiteral("rows.txt"), lines);
    ProgramRun less(QStringLiteral("less"), {file});
    ASSERT_TRUE(waitUntil([&] { return less.shows(QStringLiteral("row 23")); })) << less.screenText().toStdString();
    EXPECT_FALSE(less.shows(QStringLiteral("row 24\n")));
    EXPECT_TRUE(less.terminal.screen().modes().alternateScreen);
    less.type(QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return less.terminal.screen().lineText(0) == QStringLiteral("row 24"); }))
        << less.screenText().toStdString();
    less.type(QStringLiteral("q"));
    ASSERT_TRUE(waitUntil([&] { return less.ended(); }));
    EXPECT_FALSE(less.terminal.screen().modes().alternateScreen);
}

TEST_F(TerminalPrograms, HtopDrawsItsMetersAndKeysAndQuits)
{
    skipWithout("htop");
    ProgramRun htop(QStringLiteral("htop"), {});
    ASSERT_TRUE(waitUntil([&] {
        return htop.shows(QStringLiteral("Mem[")) && htop.shows(QStringLiteral("F10Quit")) &&
               htop.shows(QStringLiteral("PID"));
    })) << htop.screenText().toStdString();
    EXPECT_TRUE(htop.terminal.screen().modes().alternateScreen);
    // The function-key bar is drawn in colour.
    const int last = htop.terminal.screen().rows() - 1;
    EXPECT_FALSE(htop.terminal.screen().cell(last, 2).style.has(TerminalStyle::defaultBackground));
    htop.press(Qt::Key_F10);
    ASSERT_TRUE(waitUntil([&] { return htop.ended(); }));
    EXPECT_EQ(htop.terminal.exitCode(), 0);
}

TEST_F(TerminalPrograms, AMissingProgramSaysSoAndEndsWith127)
{
    ProgramRun missing(m_folder.filePath(QStringLiteral("no-such-program")), {});
    ASSERT_TRUE(waitUntil([&] { return missing.ended(); }));
    EXPECT_EQ(missing.terminal.exitCode(), PtyProcess::notStarted);
    EXPECT_TRUE(missing.showsWrapped(QStringLiteral("could not be started: No such file or directory")))
        << missing.screenText().toStdString();
}

TEST_F(TerminalPrograms, AMissingFolderSaysSo)
{
    ProgramRun shell(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")},
                     m_folder.filePath(QStringLiteral("gone")));
    ASSERT_TRUE(waitUntil([&] { return shell.ended(); }));
    EXPECT_EQ(shell.terminal.exitCode(), PtyProcess::notStarted);
    EXPECT_TRUE(shell.showsWrapped(QStringLiteral("could not be opened"))) << shell.screenText().toStdString();
}

TEST_F(TerminalPrograms, ExitCodesAndSignalsAreReported)
{
    struct Ending {
        const char* script;
        std::optional<int> code;
    };
    for (const Ending& ending : {Ending{"exit 3", 3}, Ending{"echo bye", 0}, Ending{"kill -TERM $$", std::nullopt}}) {
        ProgramRun shell(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(ending.script)});
        ASSERT_TRUE(waitUntil([&] { return shell.ended(); })) << ending.script;
        EXPECT_EQ(shell.terminal.exitCode(), ending.code) << ending.script;
    }
}

TEST_F(TerminalPrograms, TheProgramLearnsTheNewSize)
{
    ProgramRun shell(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("read line; stty size")});
    shell.terminal.resize(30, 100);
    shell.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shell.shows(QStringLiteral("30 100")); })) << shell.screenText().toStdString();
}

TEST_F(TerminalPrograms, AFloodKeepsTheLoopTurningAndTheScrollbackBounded)
{
    // 100 MB of lines; the reader takes it a slice at a time, so a timer
    // keeps firing while it streams in.
    ProgramRun flood(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("yes 'flooding \033[31mred\033[0m line' | head -c 104857600")});
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] { ++ticks; });
    tick.start(1);
    ASSERT_TRUE(waitUntil([&] { return flood.ended(); }, std::chrono::minutes(5)));
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(flood.terminal.screen().scrollbackSize(), TerminalScreen::defaultScrollback);
    EXPECT_EQ(flood.terminal.screen().lineText(-1).left(8), QStringLiteral("flooding"));
}

// A program that writes a lot and ends while the interface is busy elsewhere:
// its end is told once everything it wrote is on the screen.
TEST_F(TerminalPrograms, TheEndIsToldOnceAllTheProgramWroteIsShown)
{
    ProgramRun counting(QStringLiteral("seq"), {QStringLiteral("1"), QStringLiteral("100000")});
    QString lastAtEnd;
    QObject::connect(&counting.terminal, &Terminal::finished, &counting.terminal,
                     [&] { lastAtEnd = counting.lastLine(); });
    const pid_t child = counting.terminal.process().processId();
    ASSERT_TRUE(untilWithoutEvents([&] { return processState(child) == 'Z'; }));
    ASSERT_TRUE(waitUntil([&] { return counting.ended(); }));
    EXPECT_EQ(lastAtEnd, QStringLiteral("100000"));
}

// A job the program left running holds the terminal: what it writes after the
// program's end still shows.
TEST_F(TerminalPrograms, AJobLeftBehindWritesOnAfterTheEnd)
{
    const QString fifo = m_folder.filePath(QStringLiteral("go"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ProgramRun shell(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap '' HUP; (read line < go; echo late) & echo early")},
                     m_folder.path());
    ASSERT_TRUE(waitUntil([&] { return shell.ended(); }));
    EXPECT_TRUE(shell.shows(QStringLiteral("early"))) << shell.screenText().toStdString();
    // The job opens the pipe once it runs.
    int go = -1;
    ASSERT_TRUE(waitUntil([&] { return (go = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    EXPECT_EQ(::write(go, "go\n", 3), 3);
    ::close(go);
    EXPECT_TRUE(waitUntil([&] { return shell.shows(QStringLiteral("late")); })) << shell.screenText().toStdString();
}

// What the terminal's reading thread waits in, as the kernel names it; empty
// while it runs or when there is none.
QString readerWait()
{
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile wait(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "pty reader" &&
            wait.open(QIODevice::ReadOnly))
            return QString::fromLatin1(wait.readAll());
    }
    return {};
}

// A terminal closed lets go of its program at once, whether its reader waits
// for output or, past its bound with nothing taken, for room; the program
// ends.
TEST_F(TerminalPrograms, ClosingLetsGoOfTheReaderAtOnce)
{
    struct Moment {
        const char* name;
        const char* script;
        // Part of the name of the kernel's function the reader waits in.
        QString wait;
    };
    for (const Moment& moment : {Moment{"waiting for output", "exec cat", QStringLiteral("poll")},
                                 Moment{"waiting for room", "exec tr '\\0' x < /dev/zero", QStringLiteral("futex")}}) {
        std::optional<ProgramRun> run(std::in_place, QStringLiteral("sh"),
                                      QStringList{QStringLiteral("-c"), QString::fromLatin1(moment.script)});
        const pid_t child = run->terminal.process().processId();
        ASSERT_TRUE(untilWithoutEvents([&] { return readerWait().contains(moment.wait); }))
            << moment.name << ": " << readerWait().toStdString();
        run.reset();
        // The reader has ended by now; the kernel lists its task a moment
        // longer, until the exit that woke the join is through.
        EXPECT_FALSE(readerWait().contains(moment.wait)) << moment.name;
        EXPECT_TRUE(waitUntil([] { return readerWait().isEmpty(); })) << moment.name;
        EXPECT_TRUE(waitUntil([&] { return ::kill(child, 0) != 0; })) << moment.name;
    }
}

// A job in front of an interactive shell, in a group of its own, that ignores
// the hangup and SIGTERM: its group.
pid_t startStubbornJob(ProgramRun& shell)
{
    shell.type(QStringLiteral("bash -c 'trap \"\" TERM HUP; echo job=$$=; exec sleep 600'"));
    shell.press(Qt::Key_Return);
    const QRegularExpression job(QStringLiteral("job=(\\d+)="));
    EXPECT_TRUE(waitUntil([&] { return job.match(shell.screenText()).hasMatch(); })) << shell.screenText().toStdString();
    const pid_t group = pid_t(job.match(shell.screenText()).captured(1).toInt());
    EXPECT_TRUE(ProcessGroups::alive(group));
    return group;
}

// The job does not outlive its terminal, and the interface does not wait
// through its grace.
TEST_F(TerminalPrograms, ClosingEndsTheJobInFrontThatIgnoresTheHangup)
{
    skipWithout("bash");
    ProgramRun shell(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-i")});
    const pid_t group = startStubbornJob(shell);
    shell.terminal.process().terminate();
    EXPECT_TRUE(ProcessGroups::alive(group));
    EXPECT_TRUE(waitUntil([&] { return !ProcessGroups::alive(group); }));
}

// A program that ignores them itself is killed after the grace and collected,
// leaving no zombie behind.
TEST_F(TerminalPrograms, ClosingEndsAndCollectsAProgramThatIgnoresTheHangup)
{
    ProgramRun stubborn(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("trap '' TERM HUP; echo ready; while :; do sleep 0.1; done")});
    ASSERT_TRUE(waitUntil([&] { return stubborn.shows(QStringLiteral("ready")); })) << stubborn.screenText().toStdString();
    const pid_t child = stubborn.terminal.process().processId();
    stubborn.terminal.process().terminate();
    EXPECT_EQ(::kill(child, 0), 0);
    EXPECT_TRUE(waitUntil([&] { return ::kill(child, 0) != 0; })) << "the program was left a zombie";
}

// The app going while such a job's grace runs ends it then and there.
TEST_F(TerminalPrograms, AnEndingUnderWayWhenTheAppGoesKillsWhatIsLeft)
{
    skipWithout("bash");
    ProgramRun shell(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-i")});
    const pid_t group = startStubbornJob(shell);
    shell.terminal.process().terminate();
    const QList<ProcessEnding*> endings = QCoreApplication::instance()->findChildren<ProcessEnding*>();
    ASSERT_FALSE(endings.isEmpty());
    // As the application's end deletes what it owns.
    qDeleteAll(endings);
    EXPECT_FALSE(ProcessGroups::alive(group));
}

// An app started from a script in the background ignores SIGINT and SIGQUIT,
// and may block signals: none of it reaches the programs on its terminals,
// or Ctrl+C would do nothing in them.
TEST_F(TerminalPrograms, TheProgramGetsEverySignalAtItsDefault)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction interrupt {};
    struct sigaction quit {};
    ::sigaction(SIGINT, &ignore, &interrupt);
    ::sigaction(SIGQUIT, &ignore, &quit);
    sigset_t blocked;
    sigset_t before;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    // Shells set their own mask as they start; grep shows what it was given.
    ProgramRun shell(QStringLiteral("grep"),
                     {QStringLiteral("-E"), QStringLiteral("^Sig(Ign|Blk)"), QStringLiteral("/proc/self/status")});
    ::sigaction(SIGINT, &interrupt, nullptr);
    ::sigaction(SIGQUIT, &quit, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shell.ended(); }));
    const QString text = shell.screenText();
    for (const QString& mask : {QStringLiteral("SigIgn"), QStringLiteral("SigBlk")}) {
        const QRegularExpression line(mask + QStringLiteral(":\\s+([0-9a-f]+)"));
        EXPECT_EQ(line.match(text).captured(1), QStringLiteral("0000000000000000")) << text.toStdString();
    }
}

} // namespace
