#include "code/workspace_fixture.h"

#include "codeview/code_file_header.h"
#include "codeview/render_toggle.h"
#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "screenkit/change_step_button.h"
#include "screenkit/change_stepper.h"
#include "screenkit/file_notes.h"
#include "screenkit/issue_status_button.h"
#include "screenkit/status_badge.h"
#include "support/render_screens.h"
#include "ui/command_keys.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QByteArray twoConflicts = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

class CodeFileHeaderTest : public WorkspaceTest {
protected:
    // The header over an editor, as the main pane places them, in a window.
    void build(SyntaxCheckResult checked = SyntaxCheckResult::issues({}))
    {
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        // The check's finding is fixed, so no tool on this computer speaks.
        m_workspace->tabIssues().syntaxCheck = [checked](const QString&, const QString&, const QString&,
                                                         RepositoryTrust) { return checked; };
        m_workspace->openCheckout(checkout());
        ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().scan().has_value(); }));
        m_workspace->git().read(checkout());
        ASSERT_TRUE(waitUntil([&] { return m_workspace->git().state().has_value(); }));
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_header = new CodeFileHeader(*m_workspace, m_window.get());
        m_editor = new DiffEditor(m_window.get());
        column->addWidget(m_header);
        column->addWidget(m_editor, 1);
        m_window->resize(900, 500);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // The window's keys reach it only while it is the active one.
        m_window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return m_window->isActiveWindow(); }));
    }

    // Opens `path` in a tab and shows it in the editor.
    OpenFile* show(const QString& path)
    {
        OpenFile* tab = openTab(*m_workspace, path);
        attach(tab);
        return tab;
    }

    void attach(OpenFile* tab)
    {
        m_editor->setEditor(tab->editor(), DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0),
                            Wrapping::off);
        QCoreApplication::processEvents();
    }

    // An arrow with the modifiers the file keys take.
    void press(Qt::Key key)
    {
        QTest::keyClick(m_window.get(), key,
                        CommandKeys::keys(CommandKeys::Command::nextChange)[0].keyboardModifiers());
    }

    // Two branches that change the same two places of "list.txt", merged so
    // that git stops with both in conflict.
    void conflictedMerge()
    {
        write(u"list.txt"_s, twoConflicts);
        m_git.commit(u"repo"_s, u"list"_s);
        m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-b"_s, u"theirs"_s});
        write(u"list.txt"_s, "one\nTWO\nthree\nfour\nfive\nsix\nseven\nEIGHT\nnine\nten\n");
        m_git.commit(u"repo"_s, u"theirs"_s);
        m_git.git(u"repo"_s, {u"checkout"_s, u"-q"_s, u"-"_s});
        write(u"list.txt"_s, "one\n2\nthree\nfour\nfive\nsix\nseven\n8\nnine\nten\n");
        m_git.commit(u"repo"_s, u"ours"_s);
        const auto merge = m_git.run(u"repo"_s, {u"merge"_s, u"theirs"_s});
        ASSERT_NE(merge.status, 0);
    }

    std::unique_ptr<CodeWorkspace> m_workspace;
    std::unique_ptr<QWidget> m_window;
    CodeFileHeader* m_header = nullptr;
    DiffEditor* m_editor = nullptr;
};

TEST_F(CodeFileHeaderTest, TheStatusLineCountsChangesAndFollowsTheStepper)
{
    write(u"src/main.c"_s, "// top\nint main(void)\n{\n    return 1;\n}\n");
    build();
    OpenFile* tab = show(u"src/main.c"_s);
    const QString since = u" · since "_s + m_workspace->checkoutScan().scan()->baseLabel;
    EXPECT_EQ(m_header->path().text(), u"src/main.c"_s);
    EXPECT_EQ(m_header->word().text(), u"Changed"_s);
    EXPECT_EQ(m_header->word().colour(), themeGreen(Theme::dark));
    ASSERT_TRUE(waitUntil([&] { return tab->hunkCount() == 2; }));
    // The editor opens on the first change.
    EXPECT_EQ(m_header->summary().text().toStdString(), (since + u" · change 1 of 2"_s).toStdString());
    press(Qt::Key_Down);
    EXPECT_EQ(m_header->summary().text().toStdString(), (since + u" · change 2 of 2"_s).toStdString());
    press(Qt::Key_Down);
    // The last change is as far as it goes.
    EXPECT_EQ(m_header->summary().text().toStdString(), (since + u" · change 2 of 2"_s).toStdString());
    QTest::mouseClick(&m_header->stepper().previous(), Qt::LeftButton);
    EXPECT_EQ(m_header->summary().text().toStdString(), (since + u" · change 1 of 2"_s).toStdString());

    tab->editor().edit(u"// top\nint main(void)\n{\n    return 2;\n}\n"_s);
    EXPECT_TRUE(m_header->summary().text().endsWith(u" · edited"_s)) << m_header->summary().text().toStdString();
}

// A file's name may hold line breaks: the path shows on its one line, each
// break as the space the file list draws in its place.
TEST_F(CodeFileHeaderTest, APathWithLineBreaksShowsOnOneLineAsTheFileListDrawsIt)
{
    for (const QString& name : {u"two\nlines.txt"_s, u"dos\r\nbreak.txt"_s, u"lone\rreturn.txt"_s}) {
        SCOPED_TRACE(QString(name).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s).toStdString());
        write(name, "text\n");
        build();
        show(name);
        StyledLabel& path = m_header->path();
        ASSERT_EQ(path.text(), name);
        const QImage shown = path.grab().toImage();
        path.setText(QString(name).replace(u'\r', u' ').replace(u'\n', u' '));
        EXPECT_EQ(path.grab().toImage(), shown);
    }
}

// Unsaved edits to a file git has as unchanged: the word and the summary say
// the same thing.
TEST_F(CodeFileHeaderTest, UnsavedEditsToAnUnchangedFileReadAsOneSentence)
{
    build();
    OpenFile* tab = show(u"README.md"_s);
    EXPECT_EQ(m_header->word().text(), u"Unchanged"_s);
    tab->editor().edit(tab->editor().text().value_or(QString()) + u"One more line\n"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->hunkCount() == 1; }));
    EXPECT_EQ(m_header->word().text(), u"Changed"_s);
    EXPECT_TRUE(m_header->summary().text().endsWith(u" · 1 change · edited"_s))
        << m_header->summary().text().toStdString();
}

TEST_F(CodeFileHeaderTest, StatusWordsAndWhatTheSummarySaysWithoutChanges)
{
    // Only the line breaks differ: the text compares equal.
    write(u"README.md"_s, "# Readme\r\n");
    QFile::remove(file(u"src/main.c"_s));
    build();
    show(u"README.md"_s);
    EXPECT_EQ(m_header->word().text(), u"Changed"_s);
    EXPECT_TRUE(m_header->summary().text().endsWith(u" · only the line endings or the final newline differ"_s));

    show(u"src/main.c"_s);
    EXPECT_EQ(m_header->word().text(), u"Deleted"_s);
    EXPECT_EQ(m_header->word().colour(), themeGreen(Theme::dark));

    // Without a tab, or a scan, nothing follows the separator.
    CodeWorkspace empty(m_defaults, Drafts(m_drafts.path()), timing());
    CodeFileHeader bare(empty);
    EXPECT_EQ(bare.word().text(), u"Unchanged"_s);
    EXPECT_EQ(bare.summary().text(), u" · "_s);
    EXPECT_FALSE(bare.stepper().previous().isEnabled());
}

TEST_F(CodeFileHeaderTest, FileKeysGoRoundTheChangedFilesWithOrWithoutChangesInTheFile)
{
    write(u"README.md"_s, "# Readme\n\nMore.\n");
    write(u"src/main.c"_s, "int main(void)\n{\n    return 3;\n}\n");
    build();
    const QStringList changed{u"README.md"_s, u"src/main.c"_s};
    // Nothing selected: Left opens the last changed file.
    press(Qt::Key_Left);
    ASSERT_EQ(m_workspace->openTabs().selectedPath(), changed.last());
    // From the last, Right goes round to the first.
    press(Qt::Key_Right);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), changed.first());
    // An unchanged file counts as outside the list, and without changes the
    // stepper is off while the file keys still work.
    write(u"notes.txt"_s, "notes\n");
    m_git.commit(u"repo"_s, u"notes"_s);
    write(u"README.md"_s, "# Readme\n\nEven more.\n");
    rescanNow(*m_workspace);
    show(u"notes.txt"_s);
    EXPECT_FALSE(m_header->stepper().next().isEnabled());
    press(Qt::Key_Up);
    press(Qt::Key_Right);
    EXPECT_EQ(m_workspace->openTabs().selectedPath().value_or(QString()).toStdString(), changed.first().toStdString());
}

TEST_F(CodeFileHeaderTest, AConflictedFileIsMarkedResolvedOnceEveryConflictIsSettled)
{
    conflictedMerge();
    build();
    OpenFile* tab = show(u"list.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->conflictCount() == 2; }));
    EXPECT_TRUE(m_header->conflicts().isVisible());
    EXPECT_EQ(m_header->conflicts().text(), u"2 conflicts"_s);
    OutlineButton& resolve = m_header->markResolvedButton();
    EXPECT_TRUE(resolve.isVisible());
    EXPECT_FALSE(resolve.isEnabled());
    EXPECT_EQ(resolve.toolTip(), u"Choose what to keep in each conflict first"_s);

    // Settling the conflicts in the editor lets the file be marked.
    const QString settled = u"one\nTWO\nthree\nfour\nfive\nsix\nseven\n8\nnine\nten\n"_s;
    tab->editor().edit(settled);
    ASSERT_TRUE(waitUntil([&] { return tab->conflictCount() == 0; }));
    EXPECT_FALSE(m_header->conflicts().isVisible());
    EXPECT_TRUE(resolve.isEnabled());
    EXPECT_EQ(resolve.toolTip(), u"Save and stage this file as resolved"_s);

    QTest::mouseClick(&resolve, Qt::LeftButton);
    // While git runs, the button says so and takes no second click.
    EXPECT_EQ(resolve.title(), u"Marking resolved…"_s);
    EXPECT_FALSE(resolve.isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !m_workspace->git().busy() && !m_workspace->git().isConflicted(u"list.txt"_s); }));
    EXPECT_FALSE(resolve.isVisible());
    EXPECT_EQ(QString::fromUtf8(read(u"list.txt"_s)), settled);
    EXPECT_EQ(m_git.git(u"repo"_s, {u"status"_s, u"--porcelain"_s, u"--"_s, u"list.txt"_s}).trimmed(), u"M  list.txt"_s);
}

TEST_F(CodeFileHeaderTest, MarkResolvedStagesNothingWhenTheSaveFails)
{
    conflictedMerge();
    build();
    OpenFile* tab = show(u"list.txt"_s);
    tab->editor().edit(u"one\n"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->conflictCount() == 0; }));
    // A folder in the file's place makes the save fail.
    QFile::remove(file(u"list.txt"_s));
    ASSERT_TRUE(QDir(checkout()).mkdir(u"list.txt"_s));
    m_header->markResolved();
    // The run would have begun at once.
    EXPECT_FALSE(m_workspace->git().busy());
    EXPECT_TRUE(m_workspace->git().isConflicted(u"list.txt"_s));
}

TEST_F(CodeFileHeaderTest, AMarkdownFileOffersItsRenderedFormForTheWholeWorkspace)
{
    build();
    show(u"README.md"_s);
    RenderToggle& toggle = m_header->renderToggle();
    ASSERT_TRUE(toggle.isVisible());
    EXPECT_EQ(toggle.toolTip(), u"Read it rendered"_s);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(m_workspace->rendersMarkdown());
    EXPECT_TRUE(toggle.isRendered());
    EXPECT_EQ(toggle.toolTip(), u"Back to the source"_s);
    show(u"src/main.c"_s);
    EXPECT_FALSE(toggle.isVisible());
    EXPECT_TRUE(m_workspace->rendersMarkdown());
}

TEST_F(CodeFileHeaderTest, IssuesShowTheirCountAndAFileWithoutTheirCheckSaysSo)
{
    build(SyntaxCheckResult::issues({{.line = 2, .column = 5, .message = u"expected ';'"_s},
                                     {.line = 4, .message = u"unused"_s,
                                      .severity = SyntaxIssue::Severity::warning}}));
    show(u"src/main.c"_s);
    IssueStatusButton& issues = m_header->notes().issues();
    ASSERT_TRUE(waitUntil([&] { return issues.isVisible(); }));
    EXPECT_EQ(issues.summary(), u"1 syntax error, 1 warning"_s);
    EXPECT_EQ(issues.colour(), themeRed(Theme::dark));

    m_workspace->tabIssues().syntaxCheck = [](const QString&, const QString&, const QString&, RepositoryTrust) {
        return SyntaxCheckResult::unavailable(u"No checker here."_s);
    };
    m_workspace->openTabs().selectedTab()->editor().edit(u"int x;\n"_s);
    ASSERT_TRUE(waitUntil([&] { return m_header->notes().notChecked().isVisible(); }));
    EXPECT_FALSE(issues.isVisible());
    EXPECT_EQ(m_header->notes().notChecked().toolTip(), u"No checker here."_s);
}

// The issue count reveals the issue in whole characters: the emoji the check
// points at is selected as one, and a key typed over it leaves no half of it
// for the save to write as a replacement character.
TEST_F(CodeFileHeaderTest, TheNextIssueSelectsAWholeCharacterSoTypingOverItSavesCleanText)
{
    write(u"main.ts"_s, u"let b = 2; \U0001F600 + a;\n"_s.toUtf8());
    // Where the TypeScript server and the app's own check put it: on the
    // emoji's first unit.
    build(SyntaxCheckResult::issues({{.line = 1, .column = 12, .message = u"Invalid character."_s}}));
    show(u"main.ts"_s);
    IssueStatusButton& issues = m_header->notes().issues();
    ASSERT_TRUE(waitUntil([&] { return issues.isVisible(); }));

    QTest::mouseClick(&issues, Qt::LeftButton);
    QTest::keyClick(m_window->windowHandle(), 'Z');
    ASSERT_TRUE(m_workspace->save());
    EXPECT_EQ(read(u"main.ts"_s), "let b = 2; Z + a;\n");
}

TEST_F(CodeFileHeaderTest, ANarrowHeaderPutsItsControlsUnderThePathAtTheTrailingEdge)
{
    build();
    show(u"README.md"_s);
    m_window->resize(900, 500);
    ASSERT_TRUE(waitUntil([&] { return !m_header->isNarrow(); }));
    m_window->resize(260, 500);
    ASSERT_TRUE(waitUntil([&] { return m_header->isNarrow(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget& stepper = m_header->stepper();
    EXPECT_EQ(stepper.mapTo(m_header, QPoint(stepper.width(), 0)).x(), m_header->width() - 20);
    EXPECT_GT(stepper.mapTo(m_header, QPoint(0, 0)).y(), m_header->path().mapTo(m_header, QPoint(0, 0)).y());
}

TEST_F(CodeFileHeaderTest, Screens)
{
    conflictedMerge();
    build(SyntaxCheckResult::issues({{.line = 3, .column = 1, .message = u"stray text"_s},
                                     {.line = 7, .message = u"trailing space"_s,
                                      .severity = SyntaxIssue::Severity::warning}}));
    write(u"src/main.c"_s, "int main(void)\n{\n    return 1;\n}\n");
    rescanNow(*m_workspace);
    const auto shoot = [&](const QString& name, int width) {
        renderScreens(*m_header, u"code"_s, name, [&](Theme theme, double scale) {
            LookScope::set(m_window.get(), galleryLook(theme, scale));
            m_window->resize(int(width * scale), int(500 * scale));
        });
    };
    OpenFile* conflicted = show(u"list.txt"_s);
    ASSERT_TRUE(waitUntil([&] { return conflicted->conflictCount() == 2; }));
    shoot(u"header-conflicts"_s, 900);
    OpenFile* issues = show(u"src/main.c"_s);
    ASSERT_TRUE(waitUntil([&] { return !issues->issues().isEmpty() && issues->hunkCount() > 0; }));
    shoot(u"header-issues"_s, 900);
    shoot(u"header-narrow"_s, 340);
    // A server's findings past what a document keeps are counted after them.
    issues->setIssueSource(SyntaxIssue::Source::languageServer);
    issues->setIssues(issues->issues(), 4812);
    ASSERT_TRUE(waitUntil([&] { return m_header->notes().issues().summary().endsWith(u"+4812 more"_s); }));
    shoot(u"header-more-issues"_s, 900);
}

} // namespace
