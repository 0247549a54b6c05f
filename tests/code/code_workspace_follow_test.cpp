#include "workspace_fixture.h"

#include "code/workspace/path_rule.h"

using namespace Qt::StringLiterals;

namespace {

class FollowTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(u"src/a.c"_s, "int a;\n");
        write(u"src2/b.c"_s, "int b;\n");
        m_git.commit(u"repo"_s, u"files"_s);
    }

    // Moves the item on disk as a rename in the file tree does, then tells
    // the workspace.
    void rename(CodeWorkspace& workspace, const QString& old, const QString& new_)
    {
        ASSERT_TRUE(QDir().rename(file(old), file(new_)));
        workspace.noteMoved(old, new_);
    }
};

TEST(PathRule, MovesOnlyWhatIsAtOrUnderTheOldPath)
{
    struct Case {
        QString path;
        QString moved;
    };
    const QList<Case> cases{
        {u"src"_s, u"lib"_s},         {u"src/a.c"_s, u"lib/a.c"_s},   {u"src/x/src/y"_s, u"lib/x/src/y"_s},
        {u"src2"_s, u"src2"_s},       {u"src2/b.c"_s, u"src2/b.c"_s}, {u"sr"_s, u"sr"_s},
        {u"app/src"_s, u"app/src"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.path.toStdString());
        EXPECT_EQ(PathRule::moved(each.path, u"src"_s, u"lib"_s), each.moved);
    }
}

TEST_F(FollowTest, ARenamedFolderCarriesItsTabsDraftsFoldersAndClosedTabs)
{
    const auto workspace = openWorkspace();
    OpenFile* a = openTab(*workspace, u"src/a.c"_s);
    OpenFile* b = openTab(*workspace, u"src2/b.c"_s);
    write(u"src/closed.c"_s, "int c;\n");
    rescanNow(*workspace);
    workspace->openTabs().close(openTab(*workspace, u"src/closed.c"_s));
    workspace->openTabs().select(a);
    a->editor().edit(u"int a = 1;\n"_s);
    ASSERT_TRUE(waitUntil([&] { return draft(u"src/a.c"_s).has_value(); }));
    workspace->treeFolders().revealFolder(u"src/x"_s);
    workspace->treeFolders().revealFolder(u"src2"_s);

    rename(*workspace, u"src"_s, u"lib"_s);

    EXPECT_EQ(a->path(), u"lib/a.c"_s);
    EXPECT_EQ(b->path(), u"src2/b.c"_s);
    EXPECT_EQ(a->editor().text(), u"int a = 1;\n"_s);
    EXPECT_TRUE(a->document().isDirty);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"lib/a.c"_s);
    EXPECT_EQ(workspace->openTabs().closedPaths(), QStringList{u"lib/closed.c"_s});
    EXPECT_EQ(workspace->treeFolders().expanded(), (QSet<QString>{u"lib"_s, u"lib/x"_s, u"src2"_s}));
    // Until the rescan, the tracked file shows as deleted at its old path.
    ASSERT_TRUE(workspace->checkoutScan().scannedFile(u"src/a.c"_s).has_value());
    EXPECT_EQ(workspace->checkoutScan().scannedFile(u"src/a.c"_s)->status, FileStatus::deleted);
    EXPECT_EQ(workspace->checkoutScan().scannedFile(u"lib/a.c"_s)->status, FileStatus::added);

    EXPECT_FALSE(draft(u"src/a.c"_s).has_value());
    EXPECT_TRUE(waitUntil([&] { return draft(u"lib/a.c"_s).has_value(); }));
    EXPECT_TRUE(workspace->save(a));
    EXPECT_EQ(read(u"lib/a.c"_s), "int a = 1;\n");
}

TEST_F(FollowTest, ARemovedFolderClosesItsTabsUnlessOnlyCleanOnesGo)
{
    using DirtyTabs = CodeWorkspace::DirtyTabs;
    for (const DirtyTabs dirtyTabs : {DirtyTabs::close, DirtyTabs::keep}) {
        SCOPED_TRACE(dirtyTabs == DirtyTabs::keep ? "only clean" : "all");
        const bool kept = dirtyTabs == DirtyTabs::keep;
        write(u"src/a.c"_s, "int a;\n");
        write(u"src/dirty.c"_s, "int d;\n");
        const auto workspace = openWorkspace();
        openTab(*workspace, u"src/a.c"_s);
        OpenFile* dirty = openTab(*workspace, u"src/dirty.c"_s);
        openTab(*workspace, u"src2/b.c"_s);
        dirty->editor().edit(u"int d = 1;\n"_s);
        ASSERT_TRUE(waitUntil([&] { return draft(u"src/dirty.c"_s).has_value(); }));

        workspace->noteRemoved(u"src"_s, dirtyTabs);

        EXPECT_EQ(workspace->openTabs().tab(u"src/a.c"_s), nullptr);
        EXPECT_NE(workspace->openTabs().tab(u"src2/b.c"_s), nullptr);
        EXPECT_EQ(workspace->openTabs().tab(u"src/dirty.c"_s) != nullptr, kept);
        EXPECT_EQ(draft(u"src/dirty.c"_s).has_value(), kept);
        EXPECT_TRUE(workspace->openTabs().closedPaths().isEmpty());
        // Tracked files show as deleted, untracked ones are gone.
        EXPECT_EQ(workspace->checkoutScan().scannedFile(u"src/a.c"_s)->status, FileStatus::deleted);
        EXPECT_FALSE(workspace->checkoutScan().scannedFile(u"src/dirty.c"_s).has_value());
    }
}

TEST_F(FollowTest, ANewFileShowsAtOnceAsAnEmptyAddedFile)
{
    const auto workspace = openWorkspace();
    write(u"docs/notes.txt"_s, "");

    workspace->noteAdded(u"docs/notes.txt"_s, ItemKind::file);

    const std::optional<CodeFile> added = workspace->checkoutScan().scannedFile(u"docs/notes.txt"_s);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->status, FileStatus::added);
    EXPECT_EQ(added->workID->hex(), u"e69de29bb2d1d6434b8b29ae775ad8c2e48c5391"_s);
    EXPECT_TRUE(workspace->treeFolders().expanded().contains(u"docs"_s));
}

} // namespace
