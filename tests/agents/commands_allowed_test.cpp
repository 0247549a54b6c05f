#include "agents/commands_allowed.h"

#include "platform/defaults.h"
#include "support/answered_grants.h"
#include "support/git_fixture.h"
#include "support/secret_service_test.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Commands = CommandsAllowed::Commands;

namespace {

class CommandsAllowedTest : public SecretServiceTest {
protected:
    void SetUp() override
    {
        SecretServiceTest::SetUp();
        m_git.init(app());
        m_git.commit(app());
        m_git.git(app(), {u"worktree"_s, u"add"_s, u"--quiet"_s, u"-b"_s, u"fix"_s, m_git.path(u"app-fix"_s)});
    }

    QString app() const { return m_git.path(u"app"_s); }

    GitFixture m_git;
    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
    AnsweredGrants m_grants{keychain};
    CommandsAllowed m_allowed{m_defaults, m_grants};
};

TEST_F(CommandsAllowedTest, AGrantCoversEveryCheckoutOfItsRepositoryAndCanBeRevoked)
{
    EXPECT_EQ(m_allowed.commands(app()), Commands::ask);
    ASSERT_TRUE(m_allowed.set(Commands::runWithoutAsking, m_git.path(u"app-fix"_s)));
    EXPECT_EQ(m_allowed.commands(app()), Commands::runWithoutAsking);
    EXPECT_EQ(m_allowed.commands(m_git.path(u"app-fix"_s)), Commands::runWithoutAsking);

    // Stored as the sorted keys, one a line, and read back after a relaunch.
    const QString other = m_git.path(u"other"_s);
    m_git.init(other);
    ASSERT_TRUE(m_allowed.set(Commands::runWithoutAsking, other));
    QStringList keys{*CommandsAllowed::repositoryKey(app()), *CommandsAllowed::repositoryKey(other)};
    keys.sort();
    EXPECT_EQ(m_defaults.dataValue(CommandsAllowed::key), std::optional(keys.join(u'\n').toUtf8()));
    Defaults relaunched(m_defaults.filePath());
    AnsweredGrants relaunchedGrants(keychain);
    EXPECT_EQ(CommandsAllowed(relaunched, relaunchedGrants).repositories(), keys);

    ASSERT_TRUE(m_allowed.revoke(*CommandsAllowed::repositoryKey(other)));
    EXPECT_EQ(m_allowed.commands(other), Commands::ask);
    ASSERT_TRUE(m_allowed.set(Commands::ask, app()));
    EXPECT_TRUE(m_allowed.repositories().isEmpty());

    // Outside a repository there is nothing to grant.
    QTemporaryDir plain;
    ASSERT_TRUE(m_allowed.set(Commands::runWithoutAsking, plain.path()));
    EXPECT_EQ(m_allowed.commands(plain.path()), Commands::ask);
}

TEST_F(CommandsAllowedTest, AListWrittenByAnyoneElseGrantsNothing)
{
    m_defaults.setData(CommandsAllowed::key, CommandsAllowed::repositoryKey(app())->toUtf8());
    EXPECT_EQ(m_allowed.commands(app()), Commands::ask);

    // A signed list copied over with one more repository added.
    ASSERT_TRUE(m_allowed.set(Commands::runWithoutAsking, app()));
    const QString other = m_git.path(u"other"_s);
    m_git.init(other);
    m_defaults.setData(CommandsAllowed::key, m_defaults.dataValue(CommandsAllowed::key).value_or(QByteArray()) + '\n' +
                                                 CommandsAllowed::repositoryKey(other)->toUtf8());
    EXPECT_EQ(m_allowed.commands(other), Commands::ask);
    EXPECT_EQ(m_allowed.commands(app()), Commands::ask);
}

TEST_F(CommandsAllowedTest, ARepositoryMadeAgainAtTheSamePathIsAskedAgain)
{
    ASSERT_TRUE(m_allowed.set(Commands::runWithoutAsking, app()));
    m_git.git(app(), {u"worktree"_s, u"remove"_s, m_git.path(u"app-fix"_s)});
    ASSERT_TRUE(QDir(app()).removeRecursively());
    m_git.init(app());
    m_git.git(app(), {u"remote"_s, u"add"_s, u"origin"_s, u"https://example.com/someone/else.git"_s});
    EXPECT_EQ(m_allowed.commands(app()), Commands::ask);
}

} // namespace
