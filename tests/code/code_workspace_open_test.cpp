/*
 * Checks how files open into tabs, what a tab's document records about its file, and how selection
 * moves between tabs and changed files. Most tests write or commit files first, then open a
 * workspace and act through open, openAt, openTab or the stepping calls. Results are read from
 * openTabs(), where each tab joins a document, which describes the file, to an editor, which holds
 * the text shown. The order of tabs matters as much as their number, so several tests compare the
 * whole list of paths.
 */
#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using OpenTest = WorkspaceTest;

// Gives the paths in tab order, so one comparison checks order, count and identity together.
QStringList tabPaths(const CodeWorkspace& workspace)
{
    QStringList paths;
    for (const OpenFile* tab : workspace.openTabs().tabs())
        paths.append(tab->path());
    return paths;
}

TEST_F(OpenTest, ADocumentRemembersHowItsFileIsWritten)
{
    // disk is the text as held in memory. It is empty when the file can't be edited, and
    // unreadable then holds the reason.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> disk;
        QString lineEnding;
        TextEncoding encoding;
        std::optional<QString> unreadable;
    };
    // Text is held with plain line feeds and its line ending is kept apart: a\r\nb\r\n becomes
    // a\nb\n plus \r\n. The byte E9 before a line feed isn't valid UTF-8, so that file is read as
    // Latin-1, where it is é. The size limit is inclusive: exactly maximumTextSize bytes open, and
    // one more is refused. The binary case passes its length because a null byte would otherwise
    // end the array after the first letter.
    const QList<Case> cases{
        {"UTF-8 with CRLF", "a\r\nb\r\n", QStringLiteral("a\nb\n"), QStringLiteral("\r\n"), TextEncoding::utf8, {}},
        {"Latin-1", "caf\xe9\n", QStringLiteral("café\n"), QStringLiteral("\n"), TextEncoding::latin1, {}},
        {"exactly 4 MiB",
         QByteArray(CheckoutFiles::maximumTextSize, 'a'),
         QString(CheckoutFiles::maximumTextSize, u'a'),
         QStringLiteral("\n"),
         TextEncoding::utf8,
         {}},
        {"over 4 MiB",
         QByteArray(CheckoutFiles::maximumTextSize + 1, 'a'),
         {},
         QStringLiteral("\n"),
         TextEncoding::utf8,
         CheckoutFiles::overSizeMessage},
        {"binary", QByteArray("a\0b", 3), {}, QStringLiteral("\n"), TextEncoding::utf8, CheckoutFiles::notTextMessage},
    };
    // The case names double as file names. All files exist before the workspace opens.
    for (const Case& each : cases) {
        write(QStringLiteral("files/") + QString::fromLatin1(each.name), each.bytes);
    }
    const auto workspace = openWorkspace();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        OpenFile* tab = openTab(*workspace, QStringLiteral("files/") + QString::fromLatin1(each.name));
        ASSERT_NE(tab, nullptr);
        const CodeDocument& document = tab->document();
        EXPECT_EQ(document.disk, each.disk);
        EXPECT_EQ(document.lineEndings.majority(), each.lineEnding);
        EXPECT_EQ(document.encoding, each.encoding);
        EXPECT_EQ(document.unreadable, each.unreadable);
        // None of these files was committed, so each counts as added, the unreadable ones
        // included.
        EXPECT_EQ(document.status, FileStatus::added);
        // A file that cannot be edited here never reaches the editor.
        EXPECT_EQ(tab->editor().pending().has_value(), !each.unreadable);
    }
}

// A committed file too large to edit is still told apart from one that is not
// text: the pane previews the one and never the other.
TEST_F(OpenTest, ACommittedFileTooLargeToEditSaysSoRatherThanNotText)
{
    write(QStringLiteral("big.log"), QByteArray(CheckoutFiles::maximumTextSize + 1, 'x'));
    // The commit makes the file unchanged, unlike the oversized file in the test above, which is
    // added.
    m_git.commit(QStringLiteral("repo"), QStringLiteral("log"));
    const auto workspace = openWorkspace();

    OpenFile* tab = openTab(*workspace, QStringLiteral("big.log"));

    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->document().status, FileStatus::unchanged);
    EXPECT_EQ(tab->document().unreadable, CheckoutFiles::overSizeMessage);
}

TEST_F(OpenTest, ADocumentComparesWithTheBaseCommit)
{
    // Only the returned number differs from the committed file, which returns 0.
    write(QStringLiteral("src/main.c"), "int main(void)\n{\n    return 1;\n}\n");
    const auto workspace = openWorkspace();

    OpenFile* tab = openTab(*workspace, QStringLiteral("src/main.c"));

    EXPECT_EQ(tab->document().status, FileStatus::modified);
    // The base is the committed text while the editor shows the one on disk. The editor's pending
    // content carries the same base, so both sides of the comparison reach it together.
    EXPECT_EQ(tab->document().base, QStringLiteral("int main(void)\n{\n    return 0;\n}\n"));
    EXPECT_EQ(tab->editor().pending()->base, tab->document().base);
    EXPECT_EQ(tab->editor().text(), QStringLiteral("int main(void)\n{\n    return 1;\n}\n"));
}

TEST_F(OpenTest, PreviewsReplaceEachOtherAndKeptTabsGoAfterTheSelectedOne)
{
    for (const char* name : {"a", "b", "c", "d"})
        write(QString::fromLatin1(name), "x\n");
    const auto workspace = openWorkspace();
    const auto open = [&](const char* name, CodeWorkspace::TabKind kind) {
        workspace->open(QString::fromLatin1(name), kind);
    };

    // Each preview takes the place of the one before, so three opens leave a single tab.
    open("a", CodeWorkspace::TabKind::preview);
    open("b", CodeWorkspace::TabKind::preview);
    open("c", CodeWorkspace::TabKind::preview);
    EXPECT_EQ(tabPaths(*workspace), QStringList{QStringLiteral("c")});

    // Opening kept turns the preview into a kept tab; the next preview is new.
    open("c", CodeWorkspace::TabKind::kept);
    EXPECT_FALSE(workspace->openTabs().tab(QStringLiteral("c"))->isPreview());
    open("a", CodeWorkspace::TabKind::kept);
    open("b", CodeWorkspace::TabKind::kept);
    // The tabs are c, a, b at this point. With a selected, d goes in right after it and gives c,
    // a, d, b; a tab added at the end would give c, a, b, d.
    workspace->openTabs().select(workspace->openTabs().tab(QStringLiteral("a")));
    open("d", CodeWorkspace::TabKind::kept);
    EXPECT_EQ(tabPaths(*workspace), (QStringList{u"c"_s, u"a"_s, u"d"_s, u"b"_s}));
    EXPECT_EQ(workspace->openTabs().selectedPath(), QStringLiteral("d"));

    // A preview with unsaved edits is passed over.
    open("README.md", CodeWorkspace::TabKind::preview);
    workspace->openTabs().tab(QStringLiteral("README.md"))->editor().edit(QStringLiteral("edited\n"));
    // The tab has to be dirty and a preview at the same time, so the flag is set after the edit.
    // src/main.c then gets a tab of its own beside README.md and doesn't replace it, which would
    // lose the edit.
    workspace->openTabs().tab(QStringLiteral("README.md"))->setPreview(true);
    open("src/main.c", CodeWorkspace::TabKind::preview);
    EXPECT_EQ(tabPaths(*workspace), (QStringList{u"c"_s, u"a"_s, u"d"_s, u"README.md"_s, u"src/main.c"_s, u"b"_s}));
}

TEST_F(OpenTest, ARescanClosesCleanTabsWhoseFileWentAndKeepsDirtyOnes)
{
    write(QStringLiteral("clean.txt"), "clean\n");
    write(QStringLiteral("dirty.txt"), "dirty\n");
    const auto workspace = openWorkspace();
    openTab(*workspace, QStringLiteral("clean.txt"));
    openTab(*workspace, QStringLiteral("dirty.txt"))->editor().edit(QStringLiteral("mine\n"));

    QFile::remove(file(QStringLiteral("clean.txt")));
    QFile::remove(file(QStringLiteral("dirty.txt")));

    // The watcher notices the removal by itself, so the test waits for the clean tab to close.
    ASSERT_TRUE(waitUntil([&] { return workspace->openTabs().tab(QStringLiteral("clean.txt")) == nullptr; }));
    // One more scan runs with both files surely gone. Without it the dirty tab might still be open
    // only because its removal hadn't been seen yet.
    rescanNow(*workspace);
    EXPECT_NE(workspace->openTabs().tab(QStringLiteral("dirty.txt")), nullptr);
}

TEST_F(OpenTest, StepsGoRoundTheChangedFilesAndTheTabs)
{
    for (const char* name : {"a", "b", "c"})
        write(QString::fromLatin1(name), "changed\n");
    // With all three committed, only a and c are changed again. b is left unchanged, so stepping
    // through the changed files has to pass it by.
    m_git.commit(QStringLiteral("repo"), QStringLiteral("abc"));
    write(u"a"_s, "changed again\n");
    write(u"c"_s, "changed again\n");
    const auto workspace = openWorkspace();
    // The first changed file opened by itself as a preview.
    ASSERT_EQ(workspace->openTabs().selectedPath(), u"a"_s);
    // Compares addresses: the active editor is the selected tab's own object and not a copy.
    EXPECT_EQ(&workspace->openTabs().activeEditor(), &workspace->openTabs().tab(u"a"_s)->editor());

    struct Case {
        int step;
        QString selected;
    };
    // With a and c as the changed files, +1 goes from a to c, the next +1 wraps round to a, and -1
    // wraps back to c.
    const QList<Case> steps{{+1, u"c"_s}, {+1, u"a"_s}, {-1, u"c"_s}};
    for (const Case& each : steps) {
        workspace->stepChangedFile(each.step);
        EXPECT_EQ(workspace->openTabs().selectedPath(), each.selected);
        // Stepping opens previews, which replace each other, so the number of tabs stays at one.
        EXPECT_EQ(workspace->openTabs().tabs().size(), 1);
    }

    workspace->open(u"b"_s, CodeWorkspace::TabKind::kept);
    // b isn't a changed file, so there is no place in the list to step from. Going back lands on
    // c, whose tab is still open and is selected again.
    workspace->stepChangedFile(-1);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"c"_s);
    EXPECT_EQ(tabPaths(*workspace), (QStringList{u"c"_s, u"b"_s}));
    // This steps through the open tabs and not the changed files, so it reaches b, and then wraps
    // round to c.
    workspace->openTabs().step(+1);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"b"_s);
    workspace->openTabs().step(+1);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"c"_s);

    workspace->openTabs().close(workspace->openTabs().tab(u"c"_s));
    workspace->openTabs().close(workspace->openTabs().tab(u"b"_s));
    // Closing the last tab leaves no selection at all, not an empty path.
    EXPECT_FALSE(workspace->openTabs().selectedPath().has_value());
}

TEST_F(OpenTest, OpeningAtAPlaceShowsItOnceTheEditorIsThere)
{
    const auto workspace = openWorkspace();
    workspace->open(u"README.md"_s, CodeWorkspace::TabKind::kept);

    workspace->openAt(u"missing.c"_s, 2, {0, 4});
    // A file that doesn't exist must not send its place to the tab that happens to be selected.
    EXPECT_EQ(workspace->openTabs().tab(u"README.md"_s)->editor().pendingReveal(), std::nullopt);

    workspace->openAt(u"src/main.c"_s, 3, {4, 6});
    OpenFile* tab = workspace->openTabs().selectedTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->path(), u"src/main.c"_s);
    EXPECT_TRUE(tab->isPreview());
    // The place waits in pendingReveal with its line and range unaltered until an editor can show
    // it.
    EXPECT_EQ(tab->editor().pendingReveal(), (DiffEditorProxy::Reveal{3, {4, 6}}));
}

} // namespace
