// Every way a desktop app really ends, with text typed into a file window
// and not saved: the session's request, the terminal's hang-up, Ctrl+C and
// Ctrl+\ in it, a kill that cannot be caught and the display going away. The text comes back at the
// next launch each time, also when the app ends again before the restored
// text is saved, and the file itself is never written.

#include "real_window.h"

#include "support/case_name.h"

#include <QDirIterator>

#include <csignal>
#include <string>

#include <sys/resource.h>

namespace {

// A signal the app catches and ends on as the session asks, a kill, or the
// display gone.
enum class Ending { caughtSignal, sigkill, displayEnded };

struct EndingRow {
    std::string name;
    Ending ending;
    // The signal sent, for a caught one.
    int signal = 0;
};

class RealWindowEndings : public RealWindowFiles, public testing::WithParamInterface<EndingRow> {
protected:
    // Whether any kept draft of a file window holds `text`.
    bool draftHolds(const QByteArray& text) const
    {
        QDirIterator drafts(dataFolder() + u"/drafts/windows"_s, {u"*.json"_s}, QDir::Files,
                            QDirIterator::Subdirectories);
        while (drafts.hasNext())
            if (contents(drafts.next()).contains(text))
                return true;
        return false;
    }
    bool draftsLeft() const
    {
        return QDirIterator(dataFolder() + u"/drafts/windows"_s, {u"*.json"_s}, QDir::Files,
                            QDirIterator::Subdirectories)
            .hasNext();
    }

    // Ends the running app the row's way and checks what it leaves.
    void end(const EndingRow& row)
    {
        const Ending ending = row.ending;
        switch (ending) {
        case Ending::caughtSignal:
            ::kill(pid_t(m_app->processId()), row.signal);
            break;
        case Ending::sigkill:
            m_app->kill();
            break;
        case Ending::displayEnded:
            m_xvfb.end();
            break;
        }
        ASSERT_TRUE(m_app->waitForFinished(30'000)) << "the app did not end";
        const QByteArray log = m_app->readAllStandardError();
        switch (ending) {
        case Ending::caughtSignal:
            EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit) << log.constData();
            EXPECT_EQ(m_app->exitCode(), 0);
            break;
        case Ending::sigkill:
            EXPECT_EQ(m_app->exitStatus(), QProcess::CrashExit);
            break;
        case Ending::displayEnded:
            // Qt ends the process with exit(1) when its display is gone; a
            // crash after that shows as a signal.
            EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit) << log.constData();
            ASSERT_TRUE(m_xvfb.start(screenSize()));
            break;
        }
        // Only a kill nothing can catch leaves the endpoint file, whose token
        // the next run takes over.
        if (ending != Ending::sigkill) {
            EXPECT_FALSE(QFileInfo::exists(endpointPath())) << "the agent endpoint file was left behind";
        }
    }
};

TEST_P(RealWindowEndings, AFileWindowsUnsavedTextComesBackAfterEachEndingAndTheFileIsUntouched)
{
    const EndingRow& row = GetParam();
    const Ending ending = row.ending;
    const QString path = writeNote(u"plan.txt"_s, "on disk\n");
    relaunch({path});
    ASSERT_NO_FATAL_FAILURE(typeAtTheStart(u"plan.txt"_s, u"kept "_s));
    // A kill that cannot be caught finds the text where it was put soon
    // after it was typed.
    if (ending == Ending::sigkill) {
        ASSERT_TRUE(waitUntil([&] { return draftHolds("kept on disk"); })) << "no draft was written while typing";
    }
    // The display goes the moment the app has the keys, before their draft
    // is due: the app's end writes it. The text copied shows it has them.
    if (ending == Ending::displayEnded) {
        ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+a"_s, u"ctrl+c"_s}));
        ASSERT_TRUE(waitUntil([&] { return clipboard() == u"kept on disk\n"_s; })) << clipboard().toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(end(row));
    EXPECT_EQ(contents(path), "on disk\n");

    // The restored text is unsaved still, so a second ending keeps it too.
    relaunch({});
    ASSERT_FALSE(awaitWindow(u"plan.txt\\*"_s).isEmpty()) << "the window came back without its edits";
    ASSERT_NO_FATAL_FAILURE(end(row));
    EXPECT_EQ(contents(path), "on disk\n");

    relaunch({});
    const QString back = awaitWindow(u"plan.txt\\*"_s);
    ASSERT_FALSE(back.isEmpty()) << "a second ending lost the restored edits";
    click({400, 300}, back);
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+s"_s}));
    EXPECT_TRUE(waitUntil([&] { return contents(path) == "kept on disk\n"; })) << contents(path).constData();
    // Saved, the text needs no draft any more.
    EXPECT_TRUE(waitUntil([&] { return !draftsLeft(); })) << "the draft outlived the save";
}

using RealWindowFullDisk = RealWindowEndings;

// The disk fills while a file window's text is unsaved: the next draft
// cannot be written, and the one written before stays whole, so a kill then
// loses only the typing since. A limit on the size of the files the app may
// write, set on the running app, stands in for the full disk: its writes
// fail as they would, at the write.
TEST_F(RealWindowFullDisk, ADraftThatCannotBeWrittenLeavesTheOneBeforeWhole)
{
    const QString path = writeNote(u"plan.txt"_s, "on disk\n");
    // The app inherits the signal ignored, so a write past the limit fails
    // instead of ending it.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    relaunch({path});
    std::signal(SIGXFSZ, signalBefore);
    ASSERT_NO_FATAL_FAILURE(typeAtTheStart(u"plan.txt"_s, u"kept "_s));
    ASSERT_TRUE(waitUntil([&] { return draftHolds("kept on disk"); })) << "no draft was written while typing";

    rlimit full{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &full), 0);
    full.rlim_cur = 0;
    ASSERT_EQ(::prlimit(pid_t(m_app->processId()), RLIMIT_FSIZE, &full, nullptr), 0);
    ASSERT_TRUE(xdotool({u"type"_s, u"lost "_s}));
    // The app tried the next draft: it says it could not write it, or the
    // one before is not what it was.
    QByteArray log;
    ASSERT_TRUE(waitUntil([&] {
        log += m_app->readAllStandardError();
        return log.contains("a draft could not be written") || !draftHolds("kept on disk");
    })) << log.constData();

    m_app->kill();
    ASSERT_TRUE(m_app->waitForFinished(30'000));
    EXPECT_TRUE(draftHolds("kept on disk")) << "the draft written before the disk filled was lost";
    EXPECT_EQ(contents(path), "on disk\n");
    relaunch({});
    EXPECT_FALSE(awaitWindow(u"plan.txt\\*"_s).isEmpty()) << "the window came back without its edits";
}

INSTANTIATE_TEST_SUITE_P(RealWindowEndings, RealWindowEndings,
                         testing::Values(EndingRow{"Sigterm", Ending::caughtSignal, SIGTERM},
                                         EndingRow{"Sighup", Ending::caughtSignal, SIGHUP},
                                         EndingRow{"Sigint", Ending::caughtSignal, SIGINT},
                                         EndingRow{"Sigquit", Ending::caughtSignal, SIGQUIT},
                                         EndingRow{"Sigkill", Ending::sigkill},
                                         EndingRow{"DisplayEnded", Ending::displayEnded}),
                         CaseName{});

} // namespace
