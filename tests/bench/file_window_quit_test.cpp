#include "app/save_before_quit.h"
#include "app/tavrin_app.h"
#include "app/tavrin_app_delegate.h"
#include "bench/file_window_group.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/defaults.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Real file windows with typed edits, lent to the app as main.cpp lends them,
// and asked about the way its quit asks.
class QuitWithFileWindows : public testing::Test {
protected:
    void SetUp() override { m_app.setFileWindows(FileWindowGroup::install(m_app, m_windows)); }
    void TearDown() override { SaveBeforeQuit::fileWindows = nullptr; }

    LooseFileWindow* openEdited(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("on disk\n");
        file.close();
        m_app.open({path});
        LooseFileWindow* window = m_windows.windows().constLast();
        window->file().editor().edit(QStringLiteral("edited\n"));
        return window;
    }
    QByteArray read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool quitAnswering(QList<SaveAnswer> answers)
    {
        return TavrinAppDelegate::confirmQuit({
            .askToSave =
                [this, answers](const SavePrompt& prompt) mutable {
                    m_asked.append(prompt.message + QStringLiteral(" / ") + prompt.informativeText);
                    return answers.isEmpty() ? SaveAnswer::cancel : answers.takeFirst();
                },
            .confirmAgents = [](const TavrinAppDelegate::QuitPrompt&) { return true; },
        });
    }

    // Files opened from outside go on the desktop's recent list, here a home of the test's own.
    ScopedHome m_home;
    TavrinApp m_app;
    QTemporaryDir m_dir;
    Defaults m_defaults{m_dir.filePath(QStringLiteral("settings.ini"))};
    LooseFileWindows m_windows{m_defaults, LooseFileWindows::Remembering::no};
    QStringList m_asked;
};

TEST_F(QuitWithFileWindows, CancelAtTheFirstWindowKeepsEveryEditAndAsksNoFurther)
{
    LooseFileWindow* first = openEdited(QStringLiteral("first.txt"));
    LooseFileWindow* second = openEdited(QStringLiteral("second.txt"));
    ASSERT_NE(first, second);

    EXPECT_FALSE(quitAnswering({SaveAnswer::cancel}));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral(
                           "Save your changes to first.txt? / They are only in this window until you do.")});
    EXPECT_TRUE(first->file().isDirty());
    EXPECT_TRUE(second->file().isDirty());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(read(QStringLiteral("first.txt")), "on disk\n");
}

TEST_F(QuitWithFileWindows, EachWindowIsAskedInTheOrderItOpenedAndSavedInPlace)
{
    openEdited(QStringLiteral("first.txt"));
    LooseFileWindow* second = openEdited(QStringLiteral("second.txt"));

    EXPECT_TRUE(quitAnswering({SaveAnswer::dontSave, SaveAnswer::save}));
    EXPECT_EQ(m_asked.size(), 2);
    EXPECT_TRUE(m_asked[1].startsWith(QStringLiteral("Save your changes to second.txt?")));
    EXPECT_EQ(read(QStringLiteral("first.txt")), "on disk\n");
    EXPECT_EQ(read(QStringLiteral("second.txt")), "edited\n");
    EXPECT_FALSE(second->file().isDirty());
}

TEST_F(QuitWithFileWindows, ASaveThatIsRefusedStopsTheQuit)
{
    openEdited(QStringLiteral("first.txt"));
    QFile changed(m_dir.filePath(QStringLiteral("first.txt")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("changed elsewhere\n");
    changed.close();
    EXPECT_FALSE(quitAnswering({SaveAnswer::save}));
    EXPECT_EQ(read(QStringLiteral("first.txt")), "changed elsewhere\n");
}

} // namespace

// Drafts kept of the windows' edits go with the quit's answers: "Don't Save"
// drops the edits and their draft, a save leaves nothing unsaved to keep.
TEST_F(QuitWithFileWindows, TheQuitsAnswersLeaveNoDraftOfTheEditsTheySettled)
{
    const Drafts drafts(m_dir.filePath(QStringLiteral("drafts")));
    m_windows.drafts = drafts;
    openEdited(QStringLiteral("first.txt"));
    openEdited(QStringLiteral("second.txt"));
    m_windows.keepDrafts();
    const QString folder = QDir(m_dir.path()).absolutePath();
    ASSERT_TRUE(drafts.load(QStringLiteral("first.txt"), folder));
    ASSERT_TRUE(drafts.load(QStringLiteral("second.txt"), folder));

    EXPECT_TRUE(quitAnswering({SaveAnswer::dontSave, SaveAnswer::save}));
    Drafts::finishWrites();
    EXPECT_FALSE(drafts.load(QStringLiteral("first.txt"), folder));
    EXPECT_FALSE(drafts.load(QStringLiteral("second.txt"), folder));
    EXPECT_EQ(read(QStringLiteral("first.txt")), "on disk\n");
}
