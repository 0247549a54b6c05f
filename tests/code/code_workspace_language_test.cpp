#include "workspace_fixture.h"

#include "lsp/language_server_launch.h"
#include "support/answered_grants.h"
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
    const std::optional<QString> key = first->languageTools().trustKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->startsWith(checkout()));
    EXPECT_EQ(openWorkspace()->languageTools().trustKey(), key);

    // A git run the closed workspaces started may still be writing its index.
    ASSERT_TRUE(waitUntil([&] { return QDir(checkout()).removeRecursively(); }));
    m_git.init(u"repo"_s);
    m_git.git(u"repo"_s, {u"remote"_s, u"add"_s, u"origin"_s, u"https://example.com/other/project.git"_s});
    m_git.write(u"repo/README.md"_s, "# Another\n");
    m_git.commit(u"repo"_s, u"first"_s);

    const std::optional<QString> again = openWorkspace()->languageTools().trustKey();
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
        workspace->languageTools().setTrust(LanguageTrust(m_defaults, m_grants));
        workspace->openCheckout(m_git.path(u"repo"_s));
        EXPECT_TRUE(waitUntil(
            [&] { return workspace->checkoutScan().scan().has_value() && !workspace->checkoutScan().isScanning(); }));
        return workspace;
    }

    GitFixture m_git;
    QTemporaryDir m_drafts;
    QTemporaryDir m_settings;
    Defaults m_defaults{m_settings.filePath(u"settings.ini"_s)};
    AnsweredGrants m_grants{keychain};
};

TEST_F(LanguageAnswerTest, AnAnswerHoldsForItsRepositoryAndNotForOneClonedInItsPlace)
{
    open()->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    EXPECT_EQ(open()->languageTools().answer(), LanguageTrust::Answer::allowed);

    // A git run the closed workspaces started may still be writing its index.
    ASSERT_TRUE(waitUntil([&] { return QDir(m_git.path(u"repo"_s)).removeRecursively(); }));
    initRepository(u"https://example.com/someone/else.git"_s);

    EXPECT_EQ(open()->languageTools().answer(), LanguageTrust::Answer::undecided);
}

TEST_F(LanguageAnswerTest, AnAnswerInOneWindowReachesAnotherOnTheSameRepository)
{
    const auto first = open();
    const auto second = open();

    first->languageTools().setAnswer(LanguageTrust::Answer::refused);

    EXPECT_EQ(second->languageTools().answer(), LanguageTrust::Answer::refused);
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
        m_locate = [executable](const LanguageServerSpec&, const QString&, const std::function<void()>&,
                                RepositoryTrust) {
            Tools::Environment environment;
            const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
            for (const QString& name : system.keys())
                environment.insert(name, system.value(name));
            return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
                LanguageServerLaunch{executable, {u"--stdio"_s}, environment, JSON()});
        };
        m_workspace->languageTools().locate = m_locate;
        m_workspace->openCheckout(checkout());
        ASSERT_TRUE(waitUntil([&] {
            return m_workspace->checkoutScan().scan().has_value() && !m_workspace->checkoutScan().isScanning();
        }));
    }

    void TearDown() override
    {
        if (m_workspace && m_workspace->languageTools().servers())
            m_workspace->languageTools().servers()->stopAll();
        m_workspace.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Waits until the tab's document is open in its running server.
    bool served(const OpenFile* tab) const
    {
        return waitUntil([&] { return m_workspace->languageTools().assistTarget(tab).has_value(); }, serverWait);
    }

    LanguageServers::Locate m_locate;
    std::unique_ptr<CodeWorkspace> m_workspace;
};

TEST_F(LanguageServerTest, AllowedToolsBringTheServersFindingsAndRefusedOnesTheSyntaxCheckBack)
{
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    // Undecided: no server starts, and the question is worth asking.
    EXPECT_TRUE(m_workspace->languageTools().isWanted());
    EXPECT_EQ(m_workspace->languageTools().servers()->readyServer(u"style.css"_s), nullptr);

    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);

    ASSERT_TRUE(
        waitUntil([&] { return tab->issueSource() == SyntaxIssue::Source::languageServer && !tab->issues().isEmpty(); },
                  serverWait));
    EXPECT_TRUE(m_workspace->languageTools().hasServerIssues(tab));
    // The agent is told of the server's finding in the file it is shown.
    EXPECT_TRUE(waitUntil([&] { return activeText().contains(u"The language server finds"_s); }));
    EXPECT_FALSE(m_workspace->languageTools().isWanted());

    // Fixed in the editor: the server hears of the edit and clears its finding.
    tab->editor().edit(u"a { color: red; }\n"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->issues().isEmpty(); }, serverWait));
    EXPECT_EQ(tab->issueSource(), SyntaxIssue::Source::languageServer);

    // The syntax check's own finding, which only a check run again shows.
    const SyntaxIssue checked{.line = 1, .message = u"checked"_s};
    m_workspace->tabIssues().syntaxCheck = [checked](const QString&, const QString&, const QString&, RepositoryTrust) {
        return SyntaxCheckResult::issues({checked});
    };
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::refused);

    EXPECT_EQ(tab->issueSource(), SyntaxIssue::Source::syntaxCheck);
    EXPECT_EQ(m_workspace->languageTools().servers()->readyServer(u"style.css"_s), nullptr);
    EXPECT_TRUE(waitUntil([&] { return tab->issues() == QList<SyntaxIssue>{checked}; }));
}

// What a server found is let go of with the server: the syntax check that
// follows speaks for the file once it answers, and nothing is held meanwhile.
TEST_F(LanguageServerTest, AGoneServersFindingsAreNotHeldUntilTheSyntaxCheckAnswers)
{
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(
        waitUntil([&] { return tab->issueSource() == SyntaxIssue::Source::languageServer && !tab->issues().isEmpty(); },
                  serverWait));
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::refused);
    EXPECT_EQ(tab->issueSource(), SyntaxIssue::Source::syntaxCheck);
    EXPECT_TRUE(tab->issues().isEmpty());
}

TEST_F(LanguageServerTest, ATabHasLanguageHelpOnlyWhileToolsAreAllowedAndItIsOpen)
{
    write(u"notes.txt"_s, "plain\n");
    rescanNow(*m_workspace);
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    OpenFile* plain = openTab(*m_workspace, u"notes.txt"_s);
    EXPECT_EQ(tab->editor().assist, nullptr);

    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);

    ASSERT_NE(tab->editor().assist, nullptr);
    EXPECT_EQ(plain->editor().assist, nullptr);
    ASSERT_TRUE(served(tab));
    EXPECT_TRUE(tab->editor().assist->isReady());
    EXPECT_EQ(m_workspace->languageTools().assistTarget(tab)->url, QUrl::fromLocalFile(file(u"style.css"_s)));

    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::refused);
    EXPECT_EQ(tab->editor().assist, nullptr);
    EXPECT_FALSE(m_workspace->languageTools().assistTarget(tab).has_value());

    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(served(tab));
    LanguageServer* server = m_workspace->languageTools().servers()->readyServer(u"style.css"_s);
    const QUrl url = m_workspace->languageTools().assistTarget(tab)->url;
    m_workspace->openTabs().close(tab);
    EXPECT_FALSE(server->hasDocument(url));
}

TEST_F(LanguageServerTest, TheDocumentsSymbolsAndDefinitionsComeFromItsServer)
{
    write(u"style.css"_s, ":root { --accent: red; }\n.box { color: var(--accent); }\n");
    rescanNow(*m_workspace);
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    ASSERT_TRUE(served(tab));

    std::optional<std::optional<SymbolOutline::Listed>> symbols;
    m_workspace->languageTools().serverSymbols(tab, [&](auto listed) { symbols = listed; });
    ASSERT_TRUE(waitUntil([&] { return symbols.has_value(); }, serverWait));
    ASSERT_TRUE(symbols->has_value());
    QStringList names;
    for (const SymbolOutline::Symbol& symbol : (*symbols)->kept)
        names.append(symbol.name);
    EXPECT_TRUE(names.contains(u".box"_s)) << names.join(u", "_s).toStdString();

    // The use of the variable leads to where it is set, on the first line.
    std::optional<bool> jumped;
    tab->editor().assist->definition(QStringLiteral(":root { --accent: red; }\n.box { color: var(--ac").size(),
                                     [&](bool found) { jumped = found; });
    ASSERT_TRUE(waitUntil([&] { return jumped.has_value(); }, serverWait));
    EXPECT_TRUE(*jumped);
    ASSERT_TRUE(tab->editor().pendingReveal().has_value());
    EXPECT_EQ(tab->editor().pendingReveal()->line, 1);
    EXPECT_EQ(tab->editor().pendingReveal()->range.location, 8);
}

TEST_F(LanguageServerTest, TryingAgainStartsAServerThatCouldNotBeHad)
{
    m_workspace->languageTools().servers()->locate = [](const LanguageServerSpec&, const QString&,
                                                        const std::function<void()>&, RepositoryTrust) {
        return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
            std::unexpected(LanguageToolInstaller::Failure::needsNode()));
    };
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    ASSERT_TRUE(waitUntil([&] { return tab->serverNote().has_value(); }, serverWait));

    m_workspace->languageTools().servers()->locate = m_locate;
    m_workspace->languageTools().refreshAssists(tab);

    EXPECT_TRUE(served(tab));
    EXPECT_FALSE(tab->serverNote().has_value());
}

// The real server is made to end by messages sent past the app's own stop, as
// a server that decides to go does: told to shut down first it exits with
// status 0, told only to exit with 1. Neither was asked for by the app, so
// both are noted in the tab's header with the offer to try again, and trying
// again starts a new server.
TEST_F(LanguageServerTest, AServerThatEndsUnaskedIsNotedAndTryingAgainStartsAnother)
{
    const struct {
        const char* name;
        bool shutDownFirst;
        QString note;
    } cases[] = {
        {"shut down, then exit: status 0", true, u"CSS's language server stopped — It exited on its own."_s},
        {"exit alone: status 1", false, u"CSS's language server stopped — It stopped with status 1."_s},
    };
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    for (const auto& row : cases) {
        ASSERT_TRUE(served(tab)) << row.name;
        const std::shared_ptr<LSPConnection> connection =
            m_workspace->languageTools().servers()->readyServer(u"style.css"_s)->connection();
        const auto exit = [connection](const LSPConnection::Reply&) { connection->notify(u"exit"_s, JSON()); };
        if (row.shutDownFirst)
            connection->request(u"shutdown"_s, JSON(), std::nullopt, exit);
        else
            exit(JSON());
        ASSERT_TRUE(waitUntil([&] { return tab->serverNote().has_value(); }, serverWait)) << row.name;
        EXPECT_EQ(tab->serverNote()->toStdString(), row.note.toStdString()) << row.name;
        EXPECT_FALSE(m_workspace->languageTools().assistTarget(tab).has_value()) << row.name;

        m_workspace->languageTools().refreshAssists(tab);
        EXPECT_TRUE(served(tab)) << row.name;
        EXPECT_FALSE(tab->serverNote().has_value()) << row.name;
    }
}

using LocationTest = WorkspaceTest;

TEST_F(LocationTest, APlaceOpensInATabOrInAWindowOfItsOwn)
{
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(u"lib.css"_s);
    {
        QFile made(elsewhere);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        QUrl url;
        LSPPlaces::Stretch place;
        // Where it opened: a tab's path, or the file of a window of its own.
        std::optional<QString> tab;
        std::optional<QString> window;
    };
    const QList<Case> cases{
        {"a file of the checkout", QUrl::fromLocalFile(file(u"src/main.c"_s)), {3, {4, 6}}, u"src/main.c"_s,
         std::nullopt},
        {"another letter case", QUrl::fromLocalFile(file(u"SRC/Main.c"_s)), {1, {0, 3}}, u"src/main.c"_s,
         std::nullopt},
        {"outside the checkout", QUrl::fromLocalFile(elsewhere), {2, {2, 3}}, std::nullopt, elsewhere},
        {"nowhere", QUrl::fromLocalFile(outside.filePath(u"gone.css"_s)), {}, std::nullopt, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto workspace = openWorkspace();
        while (!workspace->openTabs().tabs().isEmpty())
            workspace->openTabs().close(workspace->openTabs().tabs().first());
        std::optional<std::tuple<QString, int, TextRange>> window;
        workspace->languageTools().openLooseFileAt = [&](const QString& opened, int line, TextRange range) {
            window = {opened, line, range};
        };

        workspace->languageTools().openLocation({each.url, {}, each.place});

        if (each.tab) {
            OpenFile* tab = workspace->openTabs().tab(*each.tab);
            ASSERT_NE(tab, nullptr);
            EXPECT_FALSE(tab->isPreview());
            EXPECT_EQ(tab->editor().pendingReveal(), (DiffEditorProxy::Reveal{each.place.line, each.place.columns}));
        } else {
            EXPECT_TRUE(workspace->openTabs().tabs().isEmpty());
        }
        if (each.window)
            EXPECT_EQ(window, std::make_tuple(*each.window, each.place.line, each.place.columns));
        else
            EXPECT_FALSE(window.has_value());
    }
}

} // namespace
