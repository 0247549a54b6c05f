#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using WorkspaceSearchTest = WorkspaceTest;

QStringList resultPaths(CodeWorkspace& workspace)
{
    QStringList paths;
    for (const SearchFileResult& result : workspace.search().results())
        paths.append(result.path);
    return paths;
}

TEST_F(WorkspaceSearchTest, TheSearchFollowsNewScansAndTheCheckout)
{
    write(u"notes.txt"_s, "needle one\n");
    m_git.commit(u"repo"_s, u"notes"_s);
    const QString other = m_git.path(u"repo-other"_s);
    m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, u"other"_s, other});
    m_git.write(u"repo-other/other.txt"_s, "needle two\n");
    const auto workspace = openWorkspace();
    workspace->search().setOptions({.query = u"needle"_s});
    ASSERT_TRUE(waitUntil([&] { return resultPaths(*workspace) == QStringList{u"notes.txt"_s}; }));

    // A file made on disk is found once a scan lists it.
    write(u"added.txt"_s, "needle three\n");
    rescanNow(*workspace);
    EXPECT_TRUE(waitUntil([&] { return resultPaths(*workspace) == QStringList{u"added.txt"_s, u"notes.txt"_s}; }));

    // Another checkout shows none of the one left behind, then its own.
    ASSERT_TRUE(workspace->openCheckout(other));
    EXPECT_TRUE(workspace->search().results().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return resultPaths(*workspace) == QStringList{u"notes.txt"_s, u"other.txt"_s}; }));
}

} // namespace
