/*
 * Checks how a typed name becomes a new file, a new folder or a rename. The first test calls
 * FileActions::checkName directly. The others open a name field with startNaming or startRename,
 * in most cases end it with commitNaming or cancelNaming, and then read naming(), notice(), the
 * open tabs and the disk. naming() has a value while a field is open and none once it has ended.
 * Each opened field has its own id, which lets a late commit or cancel be told from one meant for
 * the running field.
 */
#include "workspace_fixture.h"

#include "code/workspace/file_actions.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

using NamingTest = WorkspaceTest;
using Kind = CodeWorkspace::Naming::Kind;
using End = CodeWorkspace::NamingEnd;

TEST(FileActionsNames, AcceptTrimmedNamesAndRefuseThoseThatCannotNameAnItem)
{
    using FileActions::Subfolders;
    // checked holds either the trimmed name or the message for the user, so one comparison covers
    // both outcomes.
    struct Case {
        QString typed;
        Subfolders subfolders;
        std::expected<QString, QString> checked;
    };
    const QString empty = u"Type a name."_s;
    // The message repeats the whole typed name, folders included, and not just the part that was
    // refused.
    const auto bad = [](const QString& name) {
        return std::unexpected(u"“"_s + name + u"” can't be used as a name."_s);
    };
    // The same docs/notes.txt passes or fails by the Subfolders value alone. A leading, trailing
    // or doubled slash leaves an empty part and is refused even where subfolders are allowed.
    // Names are judged part by part: src/.Git fails whatever its case, while .gitignore passes
    // because only the whole part counts.
    const QList<Case> cases{
        {u"  notes.txt \n"_s, Subfolders::refused, u"notes.txt"_s},
        {u"docs/notes.txt"_s, Subfolders::allowed, u"docs/notes.txt"_s},
        {u" \n "_s, Subfolders::allowed, std::unexpected(empty)},
        {u"docs/notes.txt"_s, Subfolders::refused, bad(u"docs/notes.txt"_s)},
        {u"/top"_s, Subfolders::allowed, bad(u"/top"_s)},
        {u"docs/"_s, Subfolders::allowed, bad(u"docs/"_s)},
        {u"a:b"_s, Subfolders::allowed, bad(u"a:b"_s)},
        {u"a"_s + QChar(0) + u"b"_s, Subfolders::allowed, bad(u"a"_s + QChar(0) + u"b"_s)},
        {u"a//b"_s, Subfolders::allowed, bad(u"a//b"_s)},
        {u"a/../b"_s, Subfolders::allowed, bad(u"a/../b"_s)},
        {u"."_s, Subfolders::refused, bad(u"."_s)},
        {u"src/.Git"_s, Subfolders::allowed, bad(u"src/.Git"_s)},
        {u".gitignore"_s, Subfolders::refused, u".gitignore"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        EXPECT_EQ(FileActions::checkName(each.typed, each.subfolders), each.checked);
    }
}

TEST_F(NamingTest, ANewItemIsNamedIntoTheRowsFolderWhichTheTreeShowsOpen)
{
    write(u"src/app/main.c"_s, "int x;\n");
    struct Case {
        const char* name;
        QString row;
        ItemKind item;
        QString folder;
    };
    // A file row stands for the folder around it, and a folder row for itself. README.md has no
    // folder around it, so the empty string means the top of the checkout.
    const QList<Case> cases{
        {"a file row", u"src/app/main.c"_s, ItemKind::file, u"src/app"_s},
        {"a folder row", u"src/app"_s, ItemKind::folder, u"src/app"_s},
        {"a file at the top", u"README.md"_s, ItemKind::file, QString()},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // A new workspace for each case starts without the field that the case before left open.
        const auto workspace = openWorkspace();

        workspace->startNaming(Kind::folder, each.row, each.item);

        ASSERT_TRUE(workspace->naming().has_value());
        EXPECT_EQ(workspace->naming()->kind, Kind::folder);
        EXPECT_EQ(workspace->naming()->folder, each.folder);
        // item is the kind of thing being made, not the kind of the row: the first case starts on
        // a file row and still expects a folder. path stays empty because nothing exists yet.
        EXPECT_EQ(workspace->naming()->item, ItemKind::folder);
        EXPECT_EQ(workspace->naming()->path, std::nullopt);
        // Every folder on the way down has to be open, since src/app inside a closed src would
        // hide the field. At the top there is nothing to open.
        if (!each.folder.isEmpty()) {
            EXPECT_TRUE(workspace->treeFolders().expanded().contains(u"src"_s) && workspace->treeFolders().expanded().contains(u"src/app"_s));
        }
    }
}

TEST_F(NamingTest, CommittingMakesTheFileOrFolderAndEndsTheField)
{
    const auto workspace = openWorkspace();

    workspace->startNaming(Kind::file, u"src/main.c"_s, ItemKind::file);
    // The row src/main.c puts the field in src, so the trimmed name ends up as
    // src/notes/today.txt. The folder notes doesn't exist yet and is made on the way.
    workspace->commitNaming(u"  notes/today.txt \n"_s, End::returned, workspace->naming()->id);

    EXPECT_FALSE(workspace->naming().has_value());
    EXPECT_TRUE(QFileInfo(file(u"src/notes/today.txt"_s)).isFile());
    // A new file opens selected and as a kept tab, so the next preview doesn't take its place.
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"src/notes/today.txt"_s);
    ASSERT_NE(workspace->openTabs().tab(u"src/notes/today.txt"_s), nullptr);
    EXPECT_FALSE(workspace->openTabs().tab(u"src/notes/today.txt"_s)->isPreview());
    EXPECT_TRUE(workspace->treeFolders().expanded().contains(u"src/notes"_s));

    // An empty row path names the top of the checkout. Leaving the field commits the name just as
    // Return does.
    workspace->startNaming(Kind::folder, QString(), ItemKind::folder);
    workspace->commitNaming(u"build/out"_s, End::left, workspace->naming()->id);

    EXPECT_FALSE(workspace->naming().has_value());
    EXPECT_TRUE(QFileInfo(file(u"build/out"_s)).isDir());
    EXPECT_TRUE(workspace->madeFolders().contains(u"build/out"_s));
}

TEST_F(NamingTest, ABlankNameOrAnotherFieldsCommitChangesNothing)
{
    const auto workspace = openWorkspace();
    workspace->startNaming(Kind::file, QString(), ItemKind::folder);
    const QUuid older = workspace->naming()->id;
    // Starting again replaces the open field, even for the same row and kind, and gives it a new
    // id. older now belongs to a field that is gone.
    workspace->startNaming(Kind::file, QString(), ItemKind::folder);
    const CodeWorkspace::Naming running = *workspace->naming();
    // Lists the top level only, which is where this field would make its file.
    const QStringList before = QDir(checkout()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // A commit or cancel with the id of a replaced field is ignored: late.txt isn't made, and the
    // running field stays equal in every part.
    workspace->commitNaming(u"late.txt"_s, End::returned, older);
    workspace->cancelNaming(older);
    EXPECT_EQ(workspace->naming(), running);

    // checkName answers blank text with an error, but committing it simply ends the field, even
    // after Return, and makes nothing.
    workspace->commitNaming(u" \n"_s, End::returned, running.id);
    EXPECT_FALSE(workspace->naming().has_value());
    EXPECT_EQ(QDir(checkout()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    workspace->startNaming(Kind::file, QString(), ItemKind::folder);
    workspace->cancelNaming(workspace->naming()->id);
    EXPECT_FALSE(workspace->naming().has_value());
}

TEST_F(NamingTest, AFailureStaysWithTheFieldAfterReturnAndBecomesTheNoticeOtherwise)
{
    const QString taken = u"There's already something named “README.md” here."_s;
    const auto workspace = openWorkspace();

    // A file row at the top puts the field in the top folder, where the typed name meets README.md
    // itself.
    workspace->startNaming(Kind::file, u"README.md"_s, ItemKind::file);
    workspace->commitNaming(u"README.md"_s, End::returned, workspace->naming()->id);

    // After Return the field stays open and carries the message itself, so the name can be
    // corrected in place.
    ASSERT_TRUE(workspace->naming().has_value());
    EXPECT_EQ(workspace->naming()->problem, taken);
    EXPECT_FALSE(workspace->notice().has_value());

    // Once the user has left, no field remains to show the message, so it moves to notice().
    workspace->commitNaming(u"README.md"_s, End::left, workspace->naming()->id);

    EXPECT_FALSE(workspace->naming().has_value());
    EXPECT_EQ(workspace->notice(), taken);
    EXPECT_EQ(read(u"README.md"_s), "# Readme\n");
}

TEST_F(NamingTest, RenamingMovesTheItemAndItsTab)
{
    write(u"a/b.txt"_s, "bee\n");
    write(u"a/other.txt"_s, "other\n");
    struct Case {
        const char* name;
        QString typed;
        // Where the file is afterwards.
        QString path;
        std::optional<QString> notice;
    };
    // Typing the name the item already has is no collision and gives no message. A change of case
    // alone is a real rename. A rename takes no subfolders, so x/b.txt is refused although a new
    // item could be named that way. After a refusal the file is still at a/b.txt.
    const QList<Case> cases{
        {"its own name", u"b.txt"_s, u"a/b.txt"_s, std::nullopt},
        {"a new name", u" c.txt "_s, u"a/c.txt"_s, std::nullopt},
        {"another case", u"B.txt"_s, u"a/B.txt"_s, std::nullopt},
        {"the name of another item", u"other.txt"_s, u"a/b.txt"_s,
         u"There's already something named “other.txt” here."_s},
        {"a name reaching into a folder", u"x/b.txt"_s, u"a/b.txt"_s, u"“x/b.txt” can't be used as a name."_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Clears what the last case left, such as c.txt or B.txt. Where the file system ignores
        // case, a leftover B.txt would keep its spelling when b.txt is written again.
        for (const QString& name : QDir(file(u"a"_s)).entryList(QDir::Files))
            QFile::remove(file(u"a/"_s + name));
        write(u"a/b.txt"_s, "bee\n");
        write(u"a/other.txt"_s, "other\n");
        const auto workspace = openWorkspace();
        openTab(*workspace, u"a/b.txt"_s);

        workspace->startRename(u"a/b.txt"_s, ItemKind::file);
        ASSERT_EQ(workspace->naming()->folder, u"a"_s);
        // Without an id the commit goes to whichever field is running. Ending with left closes the
        // field in each case, so a failure can be read from notice().
        workspace->commitNaming(each.typed, End::left, std::nullopt);

        EXPECT_FALSE(workspace->naming().has_value());
        EXPECT_EQ(workspace->notice(), each.notice);
        EXPECT_EQ(read(each.path), "bee\n");
        EXPECT_EQ(read(u"a/other.txt"_s), "other\n");
        // The tab has to be found under the file's path after the commit, which shows that it
        // moved along with a successful rename and stayed put after a refused one.
        EXPECT_NE(workspace->openTabs().tab(each.path), nullptr);
    }
}

TEST_F(NamingTest, AChangeOfCaseNeverWritesOverAnotherItemWithThatName)
{
    write(u"a/b.txt"_s, "bee\n");
    // The test relies on a file system that tells case apart, so that b.txt and B.txt are two
    // items.
    write(u"a/B.txt"_s, "big bee\n");
    const auto workspace = openWorkspace();
    workspace->startRename(u"a/b.txt"_s, ItemKind::file);

    workspace->commitNaming(u"B.txt"_s, End::returned, workspace->naming()->id);

    ASSERT_TRUE(workspace->naming().has_value());
    // A plain POSIX rename would silently replace the target, so both contents are compared as
    // well as the message.
    EXPECT_TRUE(workspace->naming()->problem.has_value());
    EXPECT_EQ(read(u"a/b.txt"_s), "bee\n");
    EXPECT_EQ(read(u"a/B.txt"_s), "big bee\n");
}

TEST_F(NamingTest, RenamingAnItemThatWentSaysSo)
{
    const auto workspace = openWorkspace();
    workspace->startRename(u"src/main.c"_s, ItemKind::file);
    // The file goes only after the field has opened, so it is the commit that finds it missing.
    QFile::remove(file(u"src/main.c"_s));

    workspace->commitNaming(u"app.c"_s, End::returned, workspace->naming()->id);

    // The message names the item that went, main.c, and not the typed app.c.
    EXPECT_EQ(workspace->naming()->problem, u"“main.c” isn't there any more."_s);
    EXPECT_FALSE(QFileInfo::exists(file(u"src/app.c"_s)));
}

TEST_F(NamingTest, TheFieldGoesWithTheFolderItIsIn)
{
    const auto workspace = openWorkspace();
    workspace->startRename(u"src/main.c"_s, ItemKind::file);
    // Nothing is deleted on disk here: noteRemoved alone tells the workspace. docs doesn't contain
    // the field, so the field stays; src does, so the second call ends it.
    workspace->noteRemoved(u"docs"_s, CodeWorkspace::DirtyTabs::close);
    EXPECT_TRUE(workspace->naming().has_value());

    workspace->noteRemoved(u"src"_s, CodeWorkspace::DirtyTabs::close);

    EXPECT_FALSE(workspace->naming().has_value());
}

} // namespace
