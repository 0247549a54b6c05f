#include "platform/defaults_keys.h"
#include "platform/recent_documents.h"
#include "platform/uuid_text.h"
#include "support/scoped_home.h"
#include "workspace_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Windows over one settings store, each with a memory of its own, linking
// the fixture's repository and a second one.
class ReposTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_git.init(u"other"_s);
        m_git.write(u"other/notes.txt"_s, "notes\n");
        m_git.commit(u"other"_s, u"first"_s);
    }

    QString other() const { return m_git.path(u"other"_s); }

    std::unique_ptr<CodeWorkspace> window(QJsonObject& memory)
    {
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        workspace->repositories().memory = {
            .value = [&memory](const QString& key) -> std::optional<QJsonValue> {
                return memory.contains(key) ? std::optional(memory.value(key)) : std::nullopt;
            },
            .store = [&memory](const QString& key, const QJsonValue& value) { memory.insert(key, value); },
        };
        return workspace;
    }

    // Linking a repository notes it among the recent files.
    ScopedHome m_home;

    static void waitForScan(CodeWorkspace& workspace)
    {
        EXPECT_TRUE(waitUntil(
            [&] { return workspace.checkoutScan().scan().has_value() && !workspace.checkoutScan().isScanning(); }));
    }

    QList<CodeRepoLink> stored() const
    {
        return CodeRepoLink::decodeList(m_defaults.dataValue(DefaultsKeys::codeRepos).value_or(QByteArray()));
    }

    QJsonObject m_memory;
    QJsonObject m_otherMemory;
};

TEST_F(ReposTest, AddingLinksStoresAndOpensTheRepository)
{
    auto workspace = window(m_memory);
    workspace->repositories().addRepository(other());
    workspace->repositories().addRepository(checkout() + u"/"_s);
    waitForScan(*workspace);

    ASSERT_EQ(workspace->repoLinks().links().size(), 2);
    EXPECT_EQ(workspace->repoLinks().links().at(0).name, u"other"_s);
    EXPECT_EQ(workspace->repoLinks().links().at(1).name, u"repo"_s);
    EXPECT_EQ(workspace->repoLinks().links().at(1).path, checkout());
    EXPECT_EQ(stored(), workspace->repoLinks().links());
    const CodeRepoLink repo = workspace->repoLinks().links().at(1);
    EXPECT_EQ(workspace->repositories().currentRepo(), repo);
    EXPECT_EQ(workspace->checkout(), checkout());
    EXPECT_EQ(m_defaults.stringValue(DefaultsKeys::codeRepo), uuidText(repo.id));
    EXPECT_EQ(m_memory.value(u"codeRepo"_s).toString(), uuidText(repo.id));

    // The same path again opens its link; another text for the folder is
    // another link.
    workspace->repositories().addRepository(checkout());
    EXPECT_EQ(workspace->repoLinks().links().size(), 2);
    ASSERT_TRUE(QFile::link(checkout(), m_git.path(u"alias"_s)));
    workspace->repositories().addRepository(m_git.path(u"alias"_s));
    EXPECT_EQ(workspace->repoLinks().links().size(), 3);
}

TEST_F(ReposTest, FoldersThatCannotOpenSayWhy)
{
    auto workspace = window(m_memory);
    ASSERT_TRUE(QDir().mkpath(m_git.path(u"plain"_s)));
    workspace->repositories().addRepository(m_git.path(u"plain"_s));
    EXPECT_EQ(workspace->problem(), u"plain is not a git repository."_s);
    EXPECT_TRUE(workspace->repoLinks().links().isEmpty());
    EXPECT_FALSE(m_defaults.contains(DefaultsKeys::codeRepos));
    m_git.git(m_git.root(), {u"init"_s, u"--quiet"_s, u"--object-format=sha256"_s, u"sha"_s});
    workspace->repositories().addRepository(m_git.path(u"sha"_s));
    EXPECT_EQ(workspace->problem(), u"This repository uses SHA-256 object ids, which Tavrin cannot read yet."_s);
    EXPECT_TRUE(workspace->repoLinks().links().isEmpty());

    workspace->repositories().addRepository(other());
    const CodeRepoLink link = workspace->repoLinks().links().first();
    // Gone: the stored path is named. A git run of the opening may still be
    // writing its index.
    ASSERT_TRUE(waitUntil([&] { return QDir(other()).removeRecursively(); }));
    workspace->repositories().closeRepository();
    workspace->repositories().openLinkedRepository(link);
    EXPECT_EQ(workspace->problem(),
              u"Tavrin can no longer open "_s + other() + u". Remove it and add the folder again."_s);
    EXPECT_EQ(workspace->repositoryCheckouts().repoID(), link.id);
    EXPECT_EQ(workspace->checkout(), std::nullopt);

    // Still there, but no longer a repository.
    ASSERT_TRUE(QDir().mkpath(other()));
    workspace->repositories().openLinkedRepository(link);
    EXPECT_EQ(workspace->problem(), u"other is not a git repository."_s);
    EXPECT_EQ(workspace->checkout(), std::nullopt);
}

TEST_F(ReposTest, ABookmarkThatLeadsNowhereIsMadeAgainFromThePath)
{
    const CodeRepoLink link{QUuid::createUuid(), u"repo"_s, checkout(), "bytes from another computer"};
    m_defaults.setData(DefaultsKeys::codeRepos, CodeRepoLink::encodeList({link}));
    auto workspace = window(m_memory);
    workspace->repositories().selectRepository();
    waitForScan(*workspace);
    EXPECT_EQ(workspace->checkout(), checkout());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().bookmark, QFile::encodeName(checkout()));
}

TEST_F(ReposTest, EachWindowReopensItsOwnRepository)
{
    {
        auto first = window(m_memory);
        first->repositories().addRepository(checkout());
        auto second = window(m_otherMemory);
        second->repositories().addRepository(other());
        waitForScan(*first);
        waitForScan(*second);
    }
    // Opened last anywhere: the other repository.
    auto first = window(m_memory);
    auto second = window(m_otherMemory);
    first->repositories().selectRepository();
    second->repositories().selectRepository();
    EXPECT_EQ(first->checkout(), checkout());
    EXPECT_EQ(second->checkout(), other());

    // A window with no memory of its own takes the one opened last.
    QJsonObject none;
    auto third = window(none);
    third->repositories().selectRepository();
    EXPECT_EQ(third->checkout(), other());
    waitForScan(*first);
    waitForScan(*second);
    waitForScan(*third);
}

TEST_F(ReposTest, AChangeInOneWindowReachesTheOthers)
{
    auto first = window(m_memory);
    auto second = window(m_otherMemory);
    first->repositories().addRepository(checkout());
    ASSERT_TRUE(waitUntil([&] { return second->repoLinks().links() == first->repoLinks().links(); }));
    second->repositories().selectRepository();
    first->repositories().addRepository(other());
    ASSERT_TRUE(waitUntil([&] { return second->repoLinks().links().size() == 2; }));
    EXPECT_EQ(second->checkout(), checkout());

    // Removing the repository another window has open closes it there, and
    // that window opens the first one left.
    int firstChanges = 0;
    QObject::connect(&first->repoLinks(), &RepoLinks::changed, [&] { ++firstChanges; });
    first->repoLinks().remove(first->repoLinks().links().at(1).id);
    EXPECT_EQ(firstChanges, 1);
    ASSERT_TRUE(waitUntil([&] { return second->repoLinks().links().size() == 1; }));
    EXPECT_EQ(second->checkout(), other());
    EXPECT_EQ(second->repositories().currentRepo(), first->repoLinks().links().first());
    // The window that stored the list read its own store back unchanged.
    EXPECT_EQ(firstChanges, 1);

    // Unlinked through the links alone, the open repository closes here too.
    first->repoLinks().remove(first->repoLinks().links().first().id);
    EXPECT_EQ(first->repositoryCheckouts().repoID(), std::nullopt);
    EXPECT_EQ(first->checkout(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return second->repoLinks().links().isEmpty(); }));
    EXPECT_EQ(second->repositoryCheckouts().repoID(), std::nullopt);
    EXPECT_EQ(second->checkout(), std::nullopt);
    EXPECT_TRUE(second->checkouts().isEmpty());
}

TEST_F(ReposTest, ADirtyTabThatCannotBeSavedKeepsTheRepositoryOpen)
{
    auto workspace = window(m_memory);
    workspace->repositories().addRepository(checkout());
    workspace->repositories().addRepository(other());
    workspace->repositories().openLinkedRepository(workspace->repoLinks().links().at(1));
    waitForScan(*workspace);
    OpenFile* tab = openTab(*workspace, u"README.md"_s);
    ASSERT_NE(tab, nullptr);
    tab->editor().edit(u"# Mine\n"_s);
    write(u"README.md"_s, "# Theirs\n");

    EXPECT_FALSE(workspace->repositories().openLinkedRepository(workspace->repoLinks().links().at(0)));
    EXPECT_EQ(workspace->checkout(), checkout());
    EXPECT_EQ(workspace->repositories().currentRepo(), workspace->repoLinks().links().at(1));
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"README.md"_s);
}

TEST_F(ReposTest, AddingARepositoryAsksForItsFolderAndNotesItAsRecent)
{
    QJsonObject memory;
    const auto workspace = window(memory);
    workspace->repositories().chooseRepository();
    EXPECT_TRUE(workspace->repoLinks().links().isEmpty());

    QStringList asked;
    std::optional<QString> answer;
    workspace->repositories().chooseFolder = [&](const QString& prompt, const QString& message) {
        asked = {prompt, message};
        return answer;
    };
    workspace->repositories().chooseRepository();
    EXPECT_EQ(asked, (QStringList{u"Add"_s, u"Choose a repository's folder. Add the main checkout — its agent "
                                            u"worktrees come with it."_s}));
    EXPECT_TRUE(workspace->repoLinks().links().isEmpty());

    answer = other() + u"/"_s;
    workspace->repositories().chooseRepository();
    ASSERT_EQ(workspace->repoLinks().links().size(), 1);
    EXPECT_EQ(workspace->repositories().currentRepo(), workspace->repoLinks().links().first());
    EXPECT_EQ(workspace->checkout(), other());
    const QStringList recent = RecentDocuments::read();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), other());
}

} // namespace
