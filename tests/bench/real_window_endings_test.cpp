// Every way a desktop app really ends, with text typed into a file window
// and not saved: the session's request, the terminal's hang-up, a kill that
// cannot be caught and the display going away. The text comes back at the
// next launch each time, also when the app ends again before the restored
// text is saved, and the file itself is never written.

#include "real_window.h"

#include "support/case_name.h"

#include <QDirIterator>

#include <csignal>
#include <string>

namespace {

enum class Ending { sigterm, sighup, sigkill, displayEnded };

struct EndingRow {
    std::string name;
    Ending ending;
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
    void end(Ending ending)
    {
        const qint64 pid = m_app->processId();
        switch (ending) {
        case Ending::sigterm:
            ::kill(pid_t(pid), SIGTERM);
            break;
        case Ending::sighup:
            ::kill(pid_t(pid), SIGHUP);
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
        case Ending::sigterm:
        case Ending::sighup:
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
    const Ending ending = GetParam().ending;
    const QString path = writeNote(u"plan.txt"_s, "on disk\n");
    relaunch({path});
    ASSERT_NO_FATAL_FAILURE(typeAtTheStart(u"plan.txt"_s, u"kept "_s));
    // An ending that cannot be caught finds the text where it was put soon
    // after it was typed.
    if (ending == Ending::sigkill || ending == Ending::displayEnded) {
        ASSERT_TRUE(waitUntil([&] { return draftHolds("kept on disk"); })) << "no draft was written while typing";
    }

    ASSERT_NO_FATAL_FAILURE(end(ending));
    EXPECT_EQ(contents(path), "on disk\n");

    // The restored text is unsaved still, so a second ending keeps it too.
    relaunch({});
    ASSERT_FALSE(awaitWindow(u"plan.txt\\*"_s).isEmpty()) << "the window came back without its edits";
    ASSERT_NO_FATAL_FAILURE(end(ending));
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

INSTANTIATE_TEST_SUITE_P(RealWindowEndings, RealWindowEndings,
                         testing::Values(EndingRow{"Sigterm", Ending::sigterm}, EndingRow{"Sighup", Ending::sighup},
                                         EndingRow{"Sigkill", Ending::sigkill},
                                         EndingRow{"DisplayEnded", Ending::displayEnded}),
                         CaseName{});

} // namespace
