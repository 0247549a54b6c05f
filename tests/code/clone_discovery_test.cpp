/*
 * Checks how local clones of wanted repositories are found, offered and linked, using real
 * repositories under a temporary home folder. The same matching is reached in three ways: a direct
 * walk over root folders, a search started through the workspace that finishes later, and a lookup
 * among links stored in the defaults. Repositories are matched by the owner and name in the origin
 * address, whatever the letter case or form of the address. A linked worktree leads back to its
 * main checkout in the walk and when it is linked, while the folder opened or returned for a
 * branch may be the worktree itself.
 */
#include "platform/defaults_keys.h"
#include "support/scoped_home.h"
#include "workspace_fixture.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Clones made with the real git in a home folder of the test's own.
class CloneDiscoveryTest : public WorkspaceTest {
protected:
    // A repository at `folder` of the home folder whose origin is `url`
    // (none when empty).
    QString clone(const QString& folder, const QString& url = {}) const
    {
        const QString path = m_home.path(folder);
        m_git.init(path);
        // The empty commit gives the repository a HEAD, from which the tests branch and add
        // worktrees.
        m_git.git(path, {u"commit"_s, u"--allow-empty"_s, u"-m"_s, u"first"_s});
        if (!url.isEmpty())
            m_git.git(path, {u"remote"_s, u"add"_s, u"origin"_s, url});
        // Cleaned, as in home(), so that results can be compared as plain strings.
        return QDir::cleanPath(path);
    }

    // Only builds the path and creates nothing, so it also serves for folders meant to be missing.
    QString home(const QString& folder) const { return QDir::cleanPath(m_home.path(folder)); }

    ScopedHome m_home;
};

TEST_F(CloneDiscoveryTest, TheWalkFindsClonesOneOrTwoLevelsDown)
{
    const QString app10 = clone(u"Developer/app10"_s, u"git@github.com:acme/app.git"_s);
    const QString app2 = clone(u"Developer/clients/app2"_s, u"https://github.com/Acme/App"_s);
    // Three levels below Developer, so the walk stops short of it. It turns up further down, when
    // its parent is given as the root.
    clone(u"Developer/clients/acme/app3"_s, u"git@github.com:acme/app.git"_s);
    // Only two levels down, as is the next one, so depth does not rule them out: node_modules and
    // folders starting with a dot are passed over.
    clone(u"Developer/node_modules/app4"_s, u"git@github.com:acme/app.git"_s);
    clone(u"Developer/.cache/app5"_s, u"git@github.com:acme/app.git"_s);
    clone(u"Projects/no-origin"_s);
    clone(u"Projects/elsewhere"_s, u"git@github.com:acme/other.git"_s);
    const QString linked = clone(u"Projects/linked"_s, u"git@github.com:acme/app.git"_s);
    // Another host with the same owner and name still matches, because only that part of the
    // address is compared.
    clone(u"Projects/team/App1"_s, u"git@gitlab.com:acme/app.git"_s);
    // A linked worktree's ".git" is a file; it is offered as its main
    // checkout, here app10, which is listed once.
    m_git.git(app10, {u"worktree"_s, u"add"_s, u"-b"_s, u"feature"_s, home(u"Work/zebra"_s)});
    // The worktree of a checkout found nowhere else brings that checkout.
    const QString hidden = clone(u".hidden/app6"_s, u"git@github.com:acme/app.git"_s);
    m_git.git(hidden, {u"worktree"_s, u"add"_s, u"-b"_s, u"agent"_s, home(u"Work/agent-tree"_s)});

    // Developer is given twice and Missing was never made; neither may add a duplicate or stop the
    // walk.
    const QStringList roots{home(u"Developer"_s), home(u"Projects"_s), home(u"Work"_s), home(u"Missing"_s),
                            home(u"Developer"_s)};
    // The last argument holds folders already linked, which are left out; an entry that matches no
    // clone has no effect.
    const QList<DiscoveredClone> found = CloneDiscovery::findClones(roots, {u"acme/app"_s}, {linked, u"/nowhere"_s});
    const QList<DiscoveredClone> expected{
        {home(u"Projects/team/App1"_s), u"acme/app"_s},
        {app2, u"acme/app"_s},
        {hidden, u"acme/app"_s},
        {app10, u"acme/app"_s},
    };
    // The order follows the folder's own name, not its full path, with case ignored and numbers
    // compared by value: App1, app2, app6, app10. Plain text order would put app10 before app2.
    EXPECT_EQ(found, expected);

    // A linked repository's folder makes its parent a root.
    const QList<DiscoveredClone> deeper =
        CloneDiscovery::findClones({home(u"Developer/clients/acme"_s)}, {u"acme/app"_s}, {});
    ASSERT_EQ(deeper.size(), 1);
    EXPECT_EQ(deeper.first().folder, home(u"Developer/clients/acme/app3"_s));
}

TEST_F(CloneDiscoveryTest, DiscoveryRunsAwayFromTheWindowAndALaterOneWins)
{
    const QString app = clone(u"Developer/app"_s, u"git@github.com:acme/app.git"_s);
    const QString tool = clone(u"code/tool"_s, u"git@github.com:acme/tool.git"_s);
    auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
    int changes = 0;
    QObject::connect(&workspace->cloneDiscovery(), &CloneDiscovery::discoveredChanged, [&] { ++changes; });

    workspace->repositories().discoverClones({u"acme/app"_s});
    // Asked for before the first search is taken in, so it replaces that one. Only acme/tool may
    // be offered, and the single change signal shows that the earlier result was never published.
    workspace->repositories().discoverClones({u"acme/tool"_s});
    ASSERT_TRUE(waitUntil([&] { return !workspace->cloneDiscovery().isDiscovering(); }));
    EXPECT_EQ(workspace->cloneDiscovery().discovered(), (QList<DiscoveredClone>{{tool, u"acme/tool"_s}}));
    EXPECT_EQ(changes, 1);

    // Linking a found clone takes it off the list; unlinking offers it again.
    workspace->repositories().discoverClones({u"acme/app"_s, u"acme/tool"_s});
    ASSERT_TRUE(waitUntil([&] { return workspace->cloneDiscovery().discovered().size() == 2; }));
    workspace->repositories().addRepository(app);
    // Compared without waiting: linking takes the clone off the list at once, whereas its return
    // after unlinking has to be waited for.
    EXPECT_EQ(workspace->cloneDiscovery().discovered(), (QList<DiscoveredClone>{{tool, u"acme/tool"_s}}));
    workspace->repoLinks().remove(workspace->repoLinks().links().first().id);
    ASSERT_TRUE(waitUntil([&] { return workspace->cloneDiscovery().discovered().size() == 2; }));

    // No repositories wanted: nothing offered, at once.
    workspace->repositories().discoverClones({});
    // An empty request also ends at once and clears what was offered before.
    EXPECT_FALSE(workspace->cloneDiscovery().isDiscovering());
    EXPECT_TRUE(workspace->cloneDiscovery().discovered().isEmpty());
}

// The stored links alone answer, with no window's workspace made: links
// come in name order, so the missing folder and the clone of another
// repository on the same branch are met first and passed over.
TEST_F(CloneDiscoveryTest, ClonesAndCheckoutsOnABranchAreFoundAmongTheStoredLinks)
{
    const QString other = clone(u"Work/b-other"_s, u"git@github.com:acme/other.git"_s);
    // Puts the other repository on "feature" as well, so a lookup by branch name alone would stop
    // at the wrong clone.
    m_git.git(other, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature"_s});
    const QString app = clone(u"Work/c-app"_s, u"https://github.com/Acme/App.git"_s);
    const QString feature = home(u"Work/c-app-feature"_s);
    m_git.git(app, {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"feature"_s, feature});
    const QString tool = clone(u"Work/d-tool"_s, u"ssh://git@github.com:22/acme/tool"_s);
    m_git.git(tool, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"release"_s});
    const auto link = [](const QString& name, const QString& path) {
        return CodeRepoLink{.id = QUuid::createUuid(), .name = name, .path = path, .bookmark = path.toUtf8()};
    };
    // Stored in reverse name order, so meeting a-gone and b-other first depends on the links being
    // sorted when read.
    m_defaults.setData(
        DefaultsKeys::codeRepos,
        CodeRepoLink::encodeList({link(u"d-tool"_s, tool), link(u"c-app"_s, app), link(u"b-other"_s, other),
                                  link(u"a-gone"_s, home(u"Work/a-gone"_s))}));

    struct Case {
        const char* name;
        QString remotePath;
        QString branch;
        std::optional<QString> checkout;
        std::optional<QString> clone;
    };
    const QList<Case> cases{
        {"https origin, branch in a worktree", u"acme/app"_s, u"feature"_s, feature, app},
        {"any case, branch in the main checkout", u"ACME/App"_s, u"main"_s, app, app},
        {"ssh origin", u"acme/tool"_s, u"release"_s, tool, tool},
        {"no checkout on the branch", u"acme/app"_s, u"nothing"_s, std::nullopt, app},
        {"no clone of the repository", u"acme/shop"_s, u"main"_s, std::nullopt, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The two lookups differ when the branch is in a worktree: for "feature" this one gives
        // c-app-feature, while localClone gives the main checkout c-app. Without a checkout on the
        // branch only this one comes back empty.
        EXPECT_EQ(CloneDiscovery::checkoutOnBranch(m_defaults, row.remotePath, row.branch), row.checkout);
        EXPECT_EQ(CloneDiscovery::localClone(m_defaults, row.remotePath), row.clone);
    }

    // With no stored list at all the lookup finds nothing, although the clones are still on disk.
    m_defaults.remove(DefaultsKeys::codeRepos);
    EXPECT_EQ(CloneDiscovery::localClone(m_defaults, u"acme/app"_s), std::nullopt);
}

TEST_F(CloneDiscoveryTest, LocatingAWorktreeLinksItsMainCheckout)
{
    const QString app = clone(u"Developer/app"_s, u"git@github.com:acme/app.git"_s);
    const QString feature = home(u"Developer/app-feature"_s);
    m_git.git(app, {u"worktree"_s, u"add"_s, u"-b"_s, u"feature"_s, feature});
    auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());

    // Developer holds clones but is not one itself, so nothing is linked or opened.
    workspace->requests().locateClone(home(u"Developer"_s));
    EXPECT_TRUE(workspace->repoLinks().links().isEmpty());
    EXPECT_EQ(workspace->checkout(), std::nullopt);

    workspace->requests().locateClone(feature);
    ASSERT_EQ(workspace->repoLinks().links().size(), 1);
    // The link records the main checkout, while the window opens the worktree that was picked.
    EXPECT_EQ(workspace->repoLinks().links().first().path, app);
    EXPECT_EQ(workspace->checkout(), feature);
    // Waits for the first scan to finish before the open repository is sent further requests.
    EXPECT_TRUE(waitUntil(
        [&] { return workspace->checkoutScan().scan().has_value() && !workspace->checkoutScan().isScanning(); }));

    // A merged branch of the open repository offers its worktree; a name git
    // refuses offers nothing.
    workspace->requests().openRepository(u"acme/APP"_s, u"feature"_s, u"abc"_s, u"refs/heads/feature"_s);
    ASSERT_TRUE(workspace->branchWork().cleanup().has_value());
    EXPECT_EQ(workspace->branchWork().cleanup()->tree, feature);
    // Removes the offer, so that the final check can only see one made by the two requests below.
    workspace->branchWork().setCleanup(std::nullopt);
    workspace->requests().openRepository(u"acme/app"_s, u"-feature"_s, std::nullopt, u"refs/heads/-feature"_s);
    // The open repository is acme/app, so a branch of the same name in acme/tool must not offer
    // its worktree.
    workspace->requests().openRepository(u"acme/tool"_s, u"feature"_s, std::nullopt, u"refs/heads/feature"_s);
    EXPECT_EQ(workspace->branchWork().cleanup(), std::nullopt);
}

} // namespace
