#include "workspace_fixture.h"

#include "support/scoped_home.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Requests from outside for files of the fixture's repository, which has a
// linked worktree on "feature" and an ignored folder.
class RequestsTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(u".gitignore"_s, "build/\n");
        m_git.commit(u"repo"_s, u"ignore"_s);
        write(u"build/out.txt"_s, "built\n");
        m_git.git(u"repo"_s, {u"worktree"_s, u"add"_s, u"-b"_s, u"feature"_s, feature()});
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        m_workspace->openLooseFile = [this](const QString& file) { m_loose.append(file); };
    }

    QString feature() const { return m_git.path(u"repo-feature"_s); }

    FileRequest request(const QString& checkoutFolder, const QString& path) const
    {
        return {.file = QUrl::fromLocalFile(checkoutFolder + u'/' + path),
                .checkout = QUrl::fromLocalFile(checkoutFolder),
                .repository = QUrl::fromLocalFile(checkout()),
                .path = path};
    }

    void settle() const
    {
        EXPECT_TRUE(waitUntil(
            [&] { return !m_workspace->requests().pendingOpen() && !m_workspace->checkoutScan().isScanning(); }));
    }

    // Linking a repository notes it among the recent files.
    ScopedHome m_home;
    std::unique_ptr<CodeWorkspace> m_workspace;
    QStringList m_loose;
};

TEST_F(RequestsTest, AFileOfAnUnlinkedRepositoryOpensInAKeptTab)
{
    m_workspace->requests().openRequest(request(checkout(), u"src/main.c"_s));
    settle();
    ASSERT_EQ(m_workspace->repoLinks().links().size(), 1);
    EXPECT_EQ(m_workspace->checkout(), checkout());
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/main.c"_s);
    ASSERT_NE(m_workspace->openTabs().selectedTab(), nullptr);
    EXPECT_FALSE(m_workspace->openTabs().selectedTab()->isPreview());
    EXPECT_TRUE(m_workspace->openTabs().selectedTab()->editor().pendingFocus());
    EXPECT_TRUE(m_loose.isEmpty());
}

TEST_F(RequestsTest, AFileOfAnotherWorktreeSwitchesTheCheckout)
{
    m_workspace->repositories().addRepository(checkout());
    ASSERT_TRUE(waitUntil([&] { return m_workspace->checkoutScan().scan().has_value(); }));
    m_workspace->requests().openRequest(request(feature(), u"README.md"_s));
    settle();
    EXPECT_EQ(m_workspace->checkout(), feature());
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"README.md"_s);
    EXPECT_TRUE(m_workspace->openTabs().selectedTab()->editor().pendingFocus());
    EXPECT_EQ(m_workspace->repoLinks().links().size(), 1);
}

TEST_F(RequestsTest, FilesNoScanListsOpenInAWindowOfTheirOwn)
{
    m_workspace->repositories().addRepository(checkout());
    ASSERT_TRUE(waitUntil(
        [&] { return m_workspace->checkoutScan().scan().has_value() && !m_workspace->checkoutScan().isScanning(); }));
    const FileRequest ignored = request(checkout(), u"build/out.txt"_s);
    m_workspace->requests().openRequest(ignored);
    // Not listed: one more scan is asked for first.
    EXPECT_TRUE(m_workspace->requests().pendingOpen().has_value());
    settle();
    EXPECT_EQ(m_loose, QStringList{ignored.file.toLocalFile()});
    EXPECT_EQ(m_workspace->openTabs().tab(u"build/out.txt"_s), nullptr);

    // A checkout that is not the repository's stays unopened.
    m_workspace->requests().openRequest(request(m_git.path(u"elsewhere"_s), u"a.txt"_s));
    EXPECT_EQ(m_loose.size(), 2);
    EXPECT_EQ(m_workspace->checkout(), checkout());
}

} // namespace
