#include "workspace_fixture.h"

#include <QStringList>

#include <functional>

namespace {

using RefreshTest = WorkspaceTest;

// The staged and unstaged paths of a state, for comparing two reads.
QString listed(const std::optional<GitState>& state)
{
    if (!state)
        return QStringLiteral("no state");
    QStringList lines;
    for (const auto& [name, changes] : {std::pair{"staged", &state->staged}, std::pair{"unstaged", &state->unstaged}})
        for (const GitChange& change : *changes)
            lines.append(QString::fromLatin1(name) + u' ' + change.path);
    return lines.join(u',');
}

// git run outside the app changes the index alone; the status the window
// shows follows it as git's own status reads it.
TEST_F(RefreshTest, TheStatusFollowsGitRunOutside)
{
    const struct {
        const char* name;
        // Before the workspace opens.
        std::function<void()> arrange;
        // In a terminal, while it is open.
        QStringList command;
    } rows[] = {
        {"add", [&] { write(QStringLiteral("notes.txt"), "notes\n"); }, {"add", "notes.txt"}},
        {"reset",
         [&] {
             write(QStringLiteral("README.md"), "# Changed\n");
             m_git.git(checkout(), {"add", "README.md"});
         },
         {"reset", "-q"}},
        {"stash apply --index",
         [&] {
             write(QStringLiteral("README.md"), "# Stashed\n");
             m_git.git(checkout(), {"add", "README.md"});
             m_git.git(checkout(), {"stash", "-q"});
         },
         {"stash", "apply", "-q", "--index"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_git.git(checkout(), {"reset", "-q", "--hard"});
        m_git.git(checkout(), {"clean", "-qfd"});
        row.arrange();
        const auto workspace = openWorkspace();
        workspace->git().read(checkout());
        ASSERT_TRUE(waitUntil([&] { return workspace->git().state().has_value(); }));
        const QString before = listed(workspace->git().state());

        m_git.git(checkout(), row.command);
        const QString expected = listed(SourceControl::readStatus(checkout()));
        ASSERT_NE(expected, before);
        EXPECT_TRUE(waitUntil([&] { return listed(workspace->git().state()) == expected; }))
            << listed(workspace->git().state()).toStdString() << " for " << expected.toStdString();
    }
}

} // namespace
