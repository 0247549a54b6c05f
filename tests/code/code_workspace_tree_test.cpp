#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using TreeTest = WorkspaceTest;
using Scope = CodeWorkspace::TreeScope;

QStringList paths(const QList<CodeFile>& files)
{
    QStringList result;
    for (const CodeFile& file : files)
        result.append(file.path);
    return result;
}

TEST_F(TreeTest, EachScopeListsItsFilesAndKeepsItsOwnOpenFolders)
{
    write(u"src/app/view.c"_s, "view\n");
    write(u"docs/guide.md"_s, "guide\n");
    m_git.commit(u"repo"_s);
    write(u"src/app/view.c"_s, "changed\n");
    auto workspace = openWorkspace();

    // A missing setting is the changed scope, where every folder starts open.
    EXPECT_EQ(workspace->treeScope(), Scope::changed);
    EXPECT_EQ(paths(workspace->treeFiles()), QStringList{u"src/app/view.c"_s});
    EXPECT_TRUE(workspace->isFolderOpen(u"docs"_s));
    workspace->toggleFolder(u"src"_s);
    EXPECT_FALSE(workspace->isFolderOpen(u"src"_s));
    EXPECT_TRUE(workspace->isFolderOpen(u"src/app"_s));

    // In all, folders start closed but those on the way to a change.
    workspace->setTreeScope(Scope::all);
    EXPECT_EQ(paths(workspace->treeFiles()).size(), 4);
    EXPECT_TRUE(workspace->isFolderOpen(u"src"_s));
    EXPECT_TRUE(workspace->isFolderOpen(u"src/app"_s));
    EXPECT_FALSE(workspace->isFolderOpen(u"docs"_s));
    // Choosing all again opens them again after the user closed one.
    workspace->toggleFolder(u"src/app"_s);
    EXPECT_FALSE(workspace->isFolderOpen(u"src/app"_s));
    workspace->setTreeScope(Scope::all);
    EXPECT_TRUE(workspace->isFolderOpen(u"src/app"_s));

    // The changed scope kept its own closed folder.
    workspace->setTreeScope(Scope::changed);
    EXPECT_FALSE(workspace->isFolderOpen(u"src"_s));

    // The scope is a stored setting; the open folders are not.
    workspace->setTreeScope(Scope::all);
    workspace.reset();
    auto again = openWorkspace();
    EXPECT_EQ(again->treeScope(), Scope::all);
    EXPECT_FALSE(again->isFolderOpen(u"docs"_s));
}

TEST_F(TreeTest, CollapseAllClosesTheCurrentScopesFoldersOnly)
{
    write(u"src/app/view.c"_s, "view\n");
    write(u"docs/guide.md"_s, "guide\n");
    m_git.commit(u"repo"_s);
    write(u"src/app/view.c"_s, "changed\n");
    auto workspace = openWorkspace();
    workspace->startNaming(CodeWorkspace::Naming::Kind::folder, QString(), ItemKind::folder);
    workspace->commitNaming(u"made"_s, CodeWorkspace::NamingEnd::returned, workspace->naming()->id);
    ASSERT_TRUE(workspace->madeFolders().contains(u"made"_s));
    workspace->toggleFolder(u"made"_s);
    ASSERT_FALSE(workspace->isFolderOpen(u"made"_s));

    int signals_ = 0;
    QObject::connect(workspace.get(), &CodeWorkspace::foldersChanged, workspace.get(), [&] { ++signals_; });
    workspace->collapseAll();
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(workspace->treeFolders().collapsed(), (QSet<QString>{u"src"_s, u"src/app"_s}));
    // The set is replaced: a folder with no change in it is open again.
    EXPECT_TRUE(workspace->isFolderOpen(u"made"_s));

    workspace->setTreeScope(Scope::all);
    workspace->toggleFolder(u"docs"_s);
    workspace->collapseAll();
    EXPECT_TRUE(workspace->treeFolders().expanded().isEmpty());
    EXPECT_EQ(workspace->treeFolders().collapsed(), (QSet<QString>{u"src"_s, u"src/app"_s}));
}

} // namespace
