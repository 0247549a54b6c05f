#include "app/save_before_quit.h"
#include "app/tavrin_app.h"
#include "app/tavrin_app_delegate.h"
#include "bench/file_window_group.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/defaults.h"
#include "support/case_name.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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

// Where a window's unsaved text could slip past the quit: a key typed
// through the window the moment before, a window that opened as the draft of
// a file deleted since, and a second window of the same file (through a
// link) after the first was answered "Don't Save". Each is asked about, and
// a Cancel leaves its text as it was.
enum class Unsaved { typedJustBefore, draftOfADeletedFile, secondWindowOfTheFile };

struct UnsavedRow {
    std::string name;
    Unsaved unsaved;
};

class QuitFindsUnsaved : public QuitWithFileWindows, public testing::WithParamInterface<UnsavedRow> {
protected:
    // Opens the row's windows; the one that must be asked about, and the
    // answers to give before its question.
    std::pair<LooseFileWindow*, QList<SaveAnswer>> openRow()
    {
        const QString path = m_dir.filePath(QStringLiteral("notes.txt"));
        switch (GetParam().unsaved) {
        case Unsaved::typedJustBefore: {
            LooseFileWindow* window = openEdited(QStringLiteral("notes.txt"));
            window->file().editor().edit(QStringLiteral("on disk\n"));
            UnifiedTextView& text = window->view().editor()->view()->textView();
            window->activateWindow();
            text.setFocus();
            EXPECT_TRUE(waitUntil([&] { return text.hasFocus(); }));
            QTest::keyClick(window->windowHandle(), Qt::Key_X);
            return {window, {}};
        }
        case Unsaved::draftOfADeletedFile:
            m_windows.drafts->save({QStringLiteral("notes.txt"), QStringLiteral("on disk\n"), QStringLiteral("kept\n"),
                                    QDateTime::currentDateTimeUtc()},
                                   QDir(m_dir.path()).absolutePath());
            return {m_windows.open(path), {}};
        case Unsaved::secondWindowOfTheFile: {
            openEdited(QStringLiteral("notes.txt"));
            const QString link = m_dir.filePath(QStringLiteral("link.txt"));
            EXPECT_TRUE(QFile::link(path, link));
            LooseFileWindow* second = m_windows.open(link);
            second->file().editor().edit(QStringLiteral("edited through the link\n"));
            return {second, {SaveAnswer::dontSave}};
        }
        }
        return {};
    }
};

TEST_P(QuitFindsUnsaved, EveryWindowWithUnsavedTextIsAskedAbout)
{
    m_windows.drafts = Drafts(m_dir.filePath(QStringLiteral("drafts")));
    auto [window, before] = openRow();
    ASSERT_TRUE(window);
    const QString name = QFileInfo(window->file().path()).fileName();
    const std::optional<QString> text = window->file().editorText();
    ASSERT_TRUE(window->file().isDirty());

    before.append(SaveAnswer::cancel);
    EXPECT_FALSE(quitAnswering(before));
    ASSERT_FALSE(m_asked.isEmpty());
    EXPECT_TRUE(m_asked.constLast().startsWith(QStringLiteral("Save your changes to ") + name + u'?'))
        << m_asked.join(u'\n').toStdString();
    EXPECT_TRUE(window->file().isDirty());
    EXPECT_EQ(window->file().editorText(), text);
}

INSTANTIATE_TEST_SUITE_P(Windows, QuitFindsUnsaved,
                         testing::Values(UnsavedRow{"TypedJustBefore", Unsaved::typedJustBefore},
                                         UnsavedRow{"DraftOfADeletedFile", Unsaved::draftOfADeletedFile},
                                         UnsavedRow{"SecondWindowOfTheFile", Unsaved::secondWindowOfTheFile}),
                         CaseName{});
