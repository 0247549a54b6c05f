/*
 * Checks the manager that owns the rules across windows: one window for a path, the list of open
 * files kept for the next launch, the question at closing, and drafts of unsaved text. A relaunch
 * is played by ending one manager and making another over the same settings, and where drafts
 * matter the same drafts folder. The save question never opens a dialog; the fixture records its
 * text and answers from a queue that the test fills beforehand. Some effects of closing and
 * editing come a little later, so those checks wait.
 */
#include "loose_fixture.h"

#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/defaults_keys.h"
#include "support/odd_files.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

class LooseWindowsTest : public LooseFolder {
protected:
    // A manager as the app has one, remembering into the test's settings, and
    // answering the save question as the test says.
    std::unique_ptr<LooseFileWindows> manager(LooseFileWindows::Remembering remembering =
                                                  LooseFileWindows::Remembering::yes)
    {
        auto windows = std::make_unique<LooseFileWindows>(m_defaults, remembering);
        // The callback writes to the fixture's members, so a manager must not outlive the test
        // that made it; the tests hold theirs as locals.
        windows->ask = [this](QWidget*, const QString& message, const QString& informative) {
            m_asked.append(message + u" / "_s + informative);
            // Answers are used up in order. With none left the answer is cancel, so an unexpected
            // question keeps its window open and leaves its text in m_asked.
            return m_answers.isEmpty() ? LooseFileWindows::Answer::cancel : m_answers.takeFirst();
        };
        return windows;
    }
    // Reads the list from the settings, not from a manager, so it also works between two launches.
    // A missing or malformed value gives an empty list.
    QStringList remembered() const
    {
        QStringList paths;
        for (const QJsonValue& path :
             QJsonDocument::fromJson(m_defaults.dataValue(DefaultsKeys::looseFilesOpen).value_or(QByteArray())).array())
            paths.append(path.toString());
        return paths;
    }

    QStringList m_asked;
    QList<LooseFileWindows::Answer> m_answers;
};

TEST_F(LooseWindowsTest, AFileHasOneWindowWhicheverWayItsPathIsSpelled)
{
    const QString path = write(u"a.txt"_s, "a\n");
    // The folder has to exist for the spelling "sub/../a.txt" to lead to a real file.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"sub"_s));
    const auto windows = manager();
    LooseFileWindow* first = windows->open(path);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Qt shows the modified mark in place of [*], and nothing there while the window is clean.
    EXPECT_EQ(first->windowTitle(), u"a.txt[*]"_s);
    EXPECT_EQ(first->minimumSize(), QSize(560, 360));
    EXPECT_EQ(windows->open(m_dir.filePath(u"sub/../a.txt"_s)), first);
    EXPECT_EQ(windows->windows().size(), 1);

    // Through a link it is another file as far as windows go.
    const QString link = m_dir.filePath(u"link.txt"_s);
    ASSERT_TRUE(QFile::link(path, link));
    LooseFileWindow* second = windows->open(link);
    EXPECT_NE(second, first);
    // A second window takes the newest one's size, one step down and right.
    EXPECT_EQ(second->size(), first->size());
    EXPECT_GT(second->pos().x(), first->pos().x());
    EXPECT_GT(second->pos().y(), first->pos().y());
}

TEST_F(LooseWindowsTest, TheOpenFilesComeBackAtTheNextLaunchInTheirOrderSkippingThoseGone)
{
    const QString a = write(u"a.txt"_s, "a\n");
    const QString b = write(u"b.txt"_s, "b\n");
    const QString c = write(u"c.txt"_s, "c\n");
    {
        const auto windows = manager();
        windows->open(a);
        windows->open(b);
        windows->open(c);
        // The list is already written while the windows are open, not first at the end, so it does
        // not depend on an orderly quit.
        EXPECT_EQ(remembered(), (QStringList{a, b, c}));
        // Quitting ends the windows without forgetting them.
    }
    EXPECT_EQ(remembered(), (QStringList{a, b, c}));
    ASSERT_TRUE(QFile::remove(b));

    // The first manager is gone by now; what this one knows of the files comes from the settings.
    const auto relaunched = manager();
    relaunched->restore();
    ASSERT_EQ(relaunched->windows().size(), 2);
    EXPECT_EQ(relaunched->windows()[0]->file().path(), a);
    EXPECT_EQ(relaunched->windows()[1]->file().path(), c);
    // Restoring also writes the list anew, so the deleted b.txt is dropped for good and not just
    // passed over this time.
    EXPECT_EQ(remembered(), (QStringList{a, c}));

    // Closing a window takes its file off the list.
    relaunched->windows()[0]->close();
    // The list is updated some time after close() returns, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return remembered() == QStringList{c}; }));
}

TEST_F(LooseWindowsTest, AFileReplacedByAPipeSinceTheLastLaunchComesBackSayingSo)
{
    const QString a = write(u"a.txt"_s, "a\n");
    const QString b = write(u"b.txt"_s, "b\n");
    {
        const auto windows = manager();
        windows->open(a);
        windows->open(b);
    }
    ASSERT_TRUE(QFile::remove(a));
    // The path still exists, so unlike a deleted file it gets its window back, with the reason in
    // place of text. Restoring must also go on to b.txt without waiting on the pipe.
    ASSERT_TRUE(OddFiles::fifo(a));

    const auto relaunched = manager();
    relaunched->restore();
    ASSERT_EQ(relaunched->windows().size(), 2);
    EXPECT_EQ(relaunched->windows()[0]->file().unreadable(), u"“a.txt” is not a regular file."_s);
    EXPECT_EQ(relaunched->windows()[1]->file().editorText(), u"b\n"_s);
}

// The app's quit closes every window before the app ends, once the quit
// questions have settled each edit: here the second file's edits were
// answered "Don't Save".
TEST_F(LooseWindowsTest, WindowsClosedByTheQuitStayRememberedAndAskNothingAgain)
{
    const QString a = write(u"a.txt"_s, "a\n");
    const QString b = write(u"b.txt"_s, "b\n");
    const auto windows = manager();
    windows->open(a);
    edit(windows->open(b)->file(), u"dropped\n"_s);

    // Has to come before the windows close. Otherwise each close would count as the user's own:
    // a.txt and b.txt would leave the list, and the edit in b.txt would raise the question.
    windows->setTerminating();
    QApplication::closeAllWindows();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(windows->windows().isEmpty());
    EXPECT_EQ(remembered(), (QStringList{a, b}));
    EXPECT_EQ(read(b), "b\n");
}

TEST_F(LooseWindowsTest, UnderTheTestHostNothingIsRememberedOrRestored)
{
    const QString a = write(u"a.txt"_s, "a\n");
    // A list from an earlier launch. It must come through untouched: restore() does not read it,
    // and opening b.txt does not add to it.
    m_defaults.setData(DefaultsKeys::looseFilesOpen, QJsonDocument(QJsonArray{a}).toJson());
    const auto windows = manager(LooseFileWindows::Remembering::no);
    windows->restore();
    EXPECT_TRUE(windows->windows().isEmpty());
    windows->open(write(u"b.txt"_s, "b\n"));
    EXPECT_EQ(remembered(), QStringList{a});
}

TEST_F(LooseWindowsTest, ClosingAWindowWithEditsAsksAndActsOnTheAnswer)
{
    const QString path = write(u"draft.txt"_s, "one\n");
    const auto windows = manager();
    LooseFileWindow* window = windows->open(path);
    edit(window->file(), u"two\n"_s);
    ASSERT_TRUE(window->isWindowModified());

    m_answers = {LooseFileWindows::Answer::cancel};
    // close() returns false when the window turns the close down, which is how a cancelled
    // question reaches the caller.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(m_asked, QStringList{u"Save your changes to draft.txt? / They are only in this window until you do."_s});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->file().isDirty());

    m_answers = {LooseFileWindows::Answer::save};
    // Saving comes before the window goes, so the new text is on disk by the time close() returns
    // true.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(read(path), "two\n");
    EXPECT_TRUE(windows->windows().isEmpty());

    // "Don't Save" closes and drops the edits; a clean window asks nothing.
    window = windows->open(path);
    edit(window->file(), u"three\n"_s);
    m_answers = {LooseFileWindows::Answer::dontSave};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(read(path), "two\n");
    m_asked.clear();
    // The window opens from the disk with "two", as the dropped "three" left nothing behind, so it
    // is clean and closes without a question.
    windows->open(path)->close();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(windows->windows().isEmpty());
}

TEST_F(LooseWindowsTest, ASaveRefusedAtTheQuestionKeepsTheWindowOpen)
{
    const QString path = write(u"race.txt"_s, "one\n");
    const auto windows = manager();
    LooseFileWindow* window = windows->open(path);
    edit(window->file(), u"mine\n"_s);
    // Changed behind the window's back, after it read "one".
    write(u"race.txt"_s, "theirs\n");
    m_answers = {LooseFileWindows::Answer::save};
    // The answer was to save, but the save is refused because the disk changed. Closing all the
    // same would lose "mine", so the window stays and shows the notice.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->file().diskChange(), LooseFile::DiskChange::changed);
    EXPECT_TRUE(window->view().banner());
    EXPECT_EQ(read(path), "theirs\n");
}

// Drafts kept at an ending without questions come back as the windows'
// unsaved edits, once: over a file changed since, the window says it changed
// on disk so the edits do not overwrite it unseen; a clean window keeps none.
TEST_F(LooseWindowsTest, KeptDraftsComeBackOnceAsUnsavedEdits)
{
    const QString same = write(u"same.txt"_s, "one\n");
    const QString moved = write(u"moved.txt"_s, "one\n");
    const QString clean = write(u"clean.txt"_s, "one\n");
    {
        const auto windows = manager();
        // Both managers in this test are given the same folder, which is how the drafts pass from
        // one to the other.
        windows->drafts = Drafts(m_dir.filePath(u"drafts"_s));
        edit(windows->open(same)->file(), u"mine\n"_s);
        edit(windows->open(moved)->file(), u"mine\n"_s);
        windows->open(clean);
        // Stands for an ending that asks nothing: the two edited texts are kept as drafts, and
        // clean.txt, having no edits, gets none.
        windows->keepDrafts();
    }
    write(u"moved.txt"_s, "theirs\n");

    const auto windows = manager();
    windows->drafts = Drafts(m_dir.filePath(u"drafts"_s));
    const LooseFile& sameFile = windows->open(same)->file();
    const LooseFile& movedFile = windows->open(moved)->file();
    EXPECT_FALSE(windows->open(clean)->file().isDirty());
    EXPECT_TRUE(sameFile.isDirty());
    EXPECT_EQ(sameFile.editorText(), u"mine\n"_s);
    // The disk still holds the text this draft was begun from, so there is nothing to warn of. For
    // moved.txt it holds "theirs", and the draft comes back with the change reported.
    EXPECT_FALSE(sameFile.diskChange());
    EXPECT_TRUE(movedFile.isDirty());
    EXPECT_EQ(movedFile.editorText(), u"mine\n"_s);
    EXPECT_EQ(movedFile.diskChange(), LooseFile::DiskChange::changed);
    EXPECT_EQ(read(moved), "theirs\n");

    // Two answers for three windows: the clean one asks nothing.
    m_answers = {LooseFileWindows::Answer::dontSave, LooseFileWindows::Answer::dontSave};
    for (LooseFileWindow* window : windows->windows())
        window->close();
    // The draft went with the "Don't Save" answer; had it stayed, the file would open dirty again.
    EXPECT_FALSE(windows->open(same)->file().isDirty());
}

// While a window's text is unsaved its draft is on disk, written soon after
// the edit with nothing else asked for; whichever way the text stops being
// unsaved, the draft goes.
TEST_F(LooseWindowsTest, ADraftIsOnDiskWhileTheTextIsUnsavedAndGoesWithIt)
{
    struct Row {
        const char* name;
        // Ends the unsaved state in one way. It is handed the window so that a row can save, edit,
        // reload or close it.
        std::function<void(LooseFileWindow&)> settle;
    };
    const Row rows[] = {
        {"saved", [](LooseFileWindow& window) { ASSERT_TRUE(window.file().save()); }},
        {"edited back", [](LooseFileWindow& window) { edit(window.file(), u"one\n"_s); }},
        {"version on disk taken", [](LooseFileWindow& window) { window.file().reload(); }},
        {"closed without saving",
         [this](LooseFileWindow& window) {
             m_answers = {LooseFileWindows::Answer::dontSave};
             window.close();
         }},
    };
    const Drafts drafts(m_dir.filePath(u"drafts"_s));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written afresh for each row, as the "saved" row leaves "mine" on disk and "edited back"
        // counts on "one" being the text there.
        const QString path = write(u"kept.txt"_s, "one\n");
        const auto windows = manager();
        windows->drafts = drafts;
        LooseFileWindow* window = windows->open(path);
        edit(window->file(), u"mine\n"_s);
        // Lets pending writes finish before loading, so a draft still on its way to the disk is
        // not taken for a missing one. Drafts are looked up by file name and folder.
        const auto draft = [&] {
            Drafts::finishWrites();
            return drafts.load(u"kept.txt"_s, m_dir.path());
        };
        // keepDrafts() is not called here: the draft has to appear through the edit alone, after a
        // short delay.
        ASSERT_TRUE(waitUntil([&] { return draft().has_value(); })) << "no draft while the text was unsaved";
        EXPECT_EQ(draft()->text, u"mine\n"_s);
        row.settle(*window);
        EXPECT_TRUE(waitUntil([&] { return !draft().has_value(); })) << "the draft outlived the unsaved text";
    }
}

// A file deleted while its draft was kept comes back as the draft, in a
// window marked deleted on disk, at the next launch and when asked for by
// name; saving puts the file back.
TEST_F(LooseWindowsTest, TheDraftOfAFileDeletedSinceComesBackAndSavingRecreatesIt)
{
    for (const bool relaunched : {true, false}) {
        SCOPED_TRACE(relaunched ? "at the next launch" : "asked for by name");
        const QString path = write(u"gone.txt"_s, "one\n");
        {
            const auto windows = manager();
            windows->drafts = Drafts(m_dir.filePath(u"drafts"_s));
            edit(windows->open(path)->file(), u"mine\n"_s);
            windows->keepDrafts();
        }
        ASSERT_TRUE(QFile::remove(path));

        const auto windows = manager();
        windows->drafts = Drafts(m_dir.filePath(u"drafts"_s));
        // Both ways must find the draft although the file is gone. Without a draft, a deleted file
        // is skipped by restore().
        if (relaunched)
            windows->restore();
        else
            windows->open(path);
        ASSERT_EQ(windows->windows().size(), 1);
        LooseFile& file = windows->windows().constFirst()->file();
        EXPECT_FALSE(file.unreadable().has_value());
        EXPECT_TRUE(file.isDirty());
        EXPECT_EQ(file.editorText(), u"mine\n"_s);
        EXPECT_EQ(file.diskChange(), LooseFile::DiskChange::deleted);

        // The deletion is already known and marked, so this save does not stop to report it but
        // writes the file anew.
        ASSERT_TRUE(file.save());
        EXPECT_EQ(read(path), "mine\n");
        EXPECT_FALSE(file.diskChange().has_value());
        // The draft's removal may still be pending after the save, so it is waited for before
        // asking whether a draft is left.
        Drafts::finishWrites();
        EXPECT_FALSE(windows->hasDraft(path));
        windows->windows().constFirst()->close();
    }
}

TEST_F(LooseWindowsTest, UnsavedWindowsAreListedOldestFirst)
{
    const auto windows = manager();
    LooseFileWindow* a = windows->open(write(u"a.txt"_s, "a\n"));
    LooseFileWindow* b = windows->open(write(u"b.txt"_s, "b\n"));
    LooseFileWindow* c = windows->open(write(u"c.txt"_s, "c\n"));
    // c is edited before a, yet a comes first in the list: the order is that of opening, not of
    // editing, and b is left out as clean.
    edit(c->file(), u"c2\n"_s);
    edit(a->file(), u"a2\n"_s);
    EXPECT_EQ(windows->hasUnsaved(), (QList<LooseFileWindow*>{a, c}));
    Q_UNUSED(b);
}

TEST_F(LooseWindowsTest, TheFirstWindowTakesTheFrameOfTheLastOneClosed)
{
    const QString path = write(u"frame.txt"_s, "x\n");
    const auto windows = manager();
    LooseFileWindow* window = windows->open(path);
    // The size of a first window when no earlier frame is known.
    EXPECT_EQ(window->size(), QSize(960, 760));
    // Above the minimum of 560 by 360, so the window takes this size unchanged and it can be
    // compared exactly below.
    window->resize(700, 500);
    window->close();
    // The next window counts as the first one only once no other is left, so the old one has to be
    // gone from the list.
    EXPECT_TRUE(waitUntil([&] { return windows->windows().isEmpty(); }));
    EXPECT_EQ(windows->open(path)->size(), QSize(700, 500));
}

TEST_F(LooseWindowsTest, ARevealWaitsForTheEditorOrHappensAtOnce)
{
    const QString path = write(u"lines.txt"_s, "one\ntwo\nthree\n");
    const auto windows = manager();
    windows->openAndReveal(path, 3, {1, 2});
    LooseFileWindow* window = windows->windows().first();
    ASSERT_TRUE(window->view().editor());
    // The editor's text view may be attached after the window exists. A reveal asked for before
    // that is held as pending and must be used up once the view is there.
    ASSERT_TRUE(waitUntil([&] { return window->file().editor().view() != nullptr; }));
    EXPECT_FALSE(window->file().editor().pendingReveal());
}

} // namespace
