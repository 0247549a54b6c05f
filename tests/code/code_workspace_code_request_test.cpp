/*
 * Checks how a request that names a repository, and perhaps a branch, is turned into an open
 * checkout or a notice saying why none was found. Repositories are matched by the address of their
 * origin remote, and links are kept in m_defaults, so a second workspace built on it knows what
 * the first one linked.
 */
#include "code/workspace/checkout_path.h"
#include "workspace_fixture.h"

using namespace Qt::StringLiterals;

// The repository's "origin" is on the forge as Potter/Kiln, and a worktree of
// it is on the branch "glaze".
class CodeRequestTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Adding a remote only records its address; nothing is fetched.
        m_git.git(checkout(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/Potter/Kiln.git"_s});
        m_git.git(checkout(), {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"glaze"_s, m_git.path(u"glaze"_s)});
    }

    std::unique_ptr<CodeWorkspace> workspace()
    {
        return std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
    }
};

TEST_F(CodeRequestTest, FindsALinkedRepositoryByItsOriginInAnyCaseAndShowsTheBranchsCheckout)
{
    auto linking = workspace();
    linking->repositories().addRepository(checkout());
    // Closing keeps the link, which is what lets the next workspace find the repository with
    // nothing open.
    linking->repositories().closeRepository();
    auto code = workspace();
    code->requests().openCodeRequest(u"potter/KILN"_s, std::nullopt);
    EXPECT_FALSE(code->notice());
    ASSERT_TRUE(code->checkout());
    EXPECT_TRUE(CheckoutPath::samePath(*code->checkout(), checkout()));

    code->requests().openCodeRequest(u"Potter/Kiln"_s, u"glaze"_s);
    EXPECT_FALSE(code->notice());
    EXPECT_TRUE(CheckoutPath::samePath(*code->checkout(), m_git.path(u"glaze"_s)));
}

TEST_F(CodeRequestTest, LinksAFoundCloneAndSaysWhatItCannotFind)
{
    auto code = workspace();
    // The clone from SetUp exists, but no workspace in this test has linked it, so the request
    // finds nothing and links nothing.
    code->requests().openCodeRequest(u"potter/kiln"_s, std::nullopt);
    EXPECT_EQ(code->notice(), u"There's no clone of potter/kiln on this computer that Tavrin knows of. Add its folder "
                              u"from the repository menu at the top."_s);
    EXPECT_TRUE(code->repoLinks().links().isEmpty());

    // HOME belongs to the whole process, so it is kept here and put back as soon as the search has
    // been started.
    const QByteArray home = qgetenv("HOME");
    m_git.git(m_git.root(), {u"clone"_s, u"--quiet"_s, checkout(), m_git.path(u"home/src/kiln"_s)});
    // A fresh clone has the folder it was cloned from as its origin, which would not match
    // potter/kiln.
    m_git.git(m_git.path(u"home/src/kiln"_s),
              {u"remote"_s, u"set-url"_s, u"origin"_s, u"https://github.com/potter/kiln.git"_s});
    qputenv("HOME", QFile::encodeName(m_git.path(u"home"_s)));
    code->repositories().discoverClones({u"potter/kiln"_s});
    qputenv("HOME", home);
    ASSERT_TRUE(waitUntil([&] { return !code->cloneDiscovery().discovered().isEmpty(); }));

    // The clone added from the list of those found: the notice that there
    // is none goes with it.
    code->repositories().addRepository(code->cloneDiscovery().discovered().first().folder);
    EXPECT_FALSE(code->notice()) << code->notice().value_or(QString()).toStdString();

    // The repository is found this time but no checkout is on the branch, which gives a different
    // notice and adds no second link.
    code->requests().openCodeRequest(u"potter/kiln"_s, u"kiln-wash"_s);
    ASSERT_EQ(code->repoLinks().links().size(), 1);
    EXPECT_EQ(code->repoLinks().links().first().path, m_git.path(u"home/src/kiln"_s));
    EXPECT_EQ(code->notice(), u"No checkout on this computer is on kiln-wash. Make a worktree for it \u2014 or ask "
                              u"Claude to \u2014 and it will be listed."_s);
    // A request that can be carried out clears the last one's notice.
    code->requests().openCodeRequest(u"potter/kiln"_s, std::nullopt);
    EXPECT_FALSE(code->notice());
}
