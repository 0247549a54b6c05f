#include "workspace_fixture.h"

#include "lsp/language_server_launch.h"
#include "platform/signed_grants.h"
#include "support/secret_service_test.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

// How long a real server may take to start on a busy machine: a bound against
// hanging, not a measure.
constexpr std::chrono::seconds serverWait{90};

using LanguageTest = WorkspaceTest;

TEST_F(LanguageTest, ARepositoryClonedAgainAtTheSamePathHasAnotherKey)
{
    const auto first = openWorkspace();
    const std::optional<QString> key = first->languageTrustKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->startsWith(checkout()));
    EXPECT_EQ(openWorkspace()->languageTrustKey(), key);

    ASSERT_TRUE(QDir(checkout()).removeRecursively());
    m_git.init(u"repo"_s);
    m_git.git(u"repo"_s, {u"remote"_s, u"add"_s, u"origin"_s, u"https://example.com/other/project.git"_s});
    m_git.write(u"repo/README.md"_s, "# Another\n");
    m_git.commit(u"repo"_s, u"first"_s);

    const std::optional<QString> again = openWorkspace()->languageTrustKey();
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again, key);
}

// The answers kept for real: signed with a key from a Secret Service.
class LanguageAnswerTest : public SecretServiceTest {
protected:
    void SetUp() override
    {
        SecretServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        initRepository(u"https://example.com/team/site.git"_s);
    }

    void initRepository(const QString& origin)
    {
        m_git.init(u"repo"_s);
        m_git.git(u"repo"_s, {u"remote"_s, u"add"_s, u"origin"_s, origin});
        m_git.write(u"repo/style.css"_s, "a { color: red; }\n");
        m_git.commit(u"repo"_s, u"first"_s);
    }

    std::unique_ptr<CodeWorkspace> open()
    {
        auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()));
        workspace->setLanguageTrust(LanguageTrust(m_defaults, m_grants));
        workspace->openCheckout(m_git.path(u"repo"_s));
        EXPECT_TRUE(waitUntil([&] { return workspace->scan().has_value() && !workspace->isScanning(); }));
        return workspace;
    }

    GitFixture m_git;
    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(u"settings.ini"_s)};
    SignedGrants m_grants{keychain};
};

TEST_F(LanguageAnswerTest, AnAnswerHoldsForItsRepositoryAndNotForOneClonedInItsPlace)
{
    open()->answerLanguageTools(true);
    EXPECT_EQ(open()->languageTools(), LanguageTrust::Answer::allowed);

    ASSERT_TRUE(QDir(m_git.path(u"repo"_s)).removeRecursively());
    initRepository(u"https://example.com/someone/else.git"_s);

    EXPECT_EQ(open()->languageTools(), LanguageTrust::Answer::undecided);
}

TEST_F(LanguageAnswerTest, AnAnswerInOneWindowReachesAnotherOnTheSameRepository)
{
    const auto first = open();
    const auto second = open();

    first->answerLanguageTools(false);

    EXPECT_EQ(second->languageTools(), LanguageTrust::Answer::refused);
}

// The CSS language server of the test peers, started for the workspace.
class LanguageServerTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        const QString executable = QStringLiteral(TAVRIN_TEST_PEERS) + u"/.bin/vscode-css-language-server"_s;
        if (!QFileInfo(executable).isExecutable()) {
            if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
                FAIL() << "the CSS language server is not installed in " << TAVRIN_TEST_PEERS;
            GTEST_SKIP() << "the CSS language server is not installed in " << TAVRIN_TEST_PEERS;
        }
        WorkspaceTest::SetUp();
        write(u"style.css"_s, "a { color: ; }\n");
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        m_workspace->languageServerLocate = [executable](const LanguageServerSpec&, const QString&,
                                                         const std::function<void()>&, RepositoryTrust) {
            Tools::Environment environment;
            const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
            for (const QString& name : system.keys())
                environment.insert(name, system.value(name));
            return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
                LanguageServerLaunch{executable, {u"--stdio"_s}, environment, JSON()});
        };
        m_workspace->openCheckout(checkout());
        ASSERT_TRUE(waitUntil([&] { return m_workspace->scan().has_value() && !m_workspace->isScanning(); }));
    }

    void TearDown() override
    {
        if (m_workspace && m_workspace->languageServers())
            m_workspace->languageServers()->stopAll();
        m_workspace.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    std::unique_ptr<CodeWorkspace> m_workspace;
};

TEST_F(LanguageServerTest, AllowedToolsBringTheServersFindingsAndRefusedOnesTheSyntaxCheckBack)
{
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    // Undecided: no server starts, and the question is worth asking.
    EXPECT_TRUE(m_workspace->wantsLanguageTools());
    EXPECT_EQ(m_workspace->languageServers()->readyServer(u"style.css"_s), nullptr);

    m_workspace->answerLanguageTools(true);

    ASSERT_TRUE(waitUntil([&] { return tab->issuesFromServer() && !tab->issues().isEmpty(); }, serverWait));
    EXPECT_TRUE(m_workspace->hasServerIssues(tab));
    EXPECT_FALSE(m_workspace->wantsLanguageTools());

    // Fixed in the editor: the server hears of the edit and clears its finding.
    tab->editor().edit(u"a { color: red; }\n"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->issues().isEmpty(); }, serverWait));
    EXPECT_TRUE(tab->issuesFromServer());

    m_workspace->answerLanguageTools(false);

    EXPECT_FALSE(tab->issuesFromServer());
    EXPECT_EQ(m_workspace->languageServers()->readyServer(u"style.css"_s), nullptr);
}

} // namespace
