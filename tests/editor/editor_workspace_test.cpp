#include "code/workspace_fixture.h"
#include "editor/completion_popup.h"
#include "editor/info_popup.h"
#include "editor_fixture.h"
#include "lsp/lsp_test_support.h"
#include "support/peer_language_server.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The code section's road from a workspace to the editor: with language tools
// allowed, a style sheet's tab gets its language help from the CSS server of
// the test peers, and the editor shown for the tab's handle completes with it.
class EditorInWorkspace : public WorkspaceTest {
protected:
    void SetUp() override
    {
        const QString server = peerLanguageServer(u"vscode-css-language-server"_s);
        if (!QFileInfo(server).isExecutable())
            GTEST_SKIP() << "the CSS language server is not installed in " << TAVRIN_TEST_PEERS;
        WorkspaceTest::SetUp();
        write(u"style.css"_s, ".box {\n  \n}\n");
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        m_workspace->languageTools().locate = locatePeer(server);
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

    std::unique_ptr<CodeWorkspace> m_workspace;
};

TEST_F(EditorInWorkspace, ATabsEditorCompletesFromItsServer)
{
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    OpenFile* tab = openTab(*m_workspace, u"style.css"_s);
    ASSERT_TRUE(waitUntil([&] { return m_workspace->languageTools().assistTarget(tab).has_value(); },
                          std::chrono::seconds(90)));

    DiffEditor slot;
    slot.resize(900, 600);
    slot.setEditor(tab->editor(), ShownEditor::style(), Wrapping::off);
    slot.show();
    UnifiedTextView& text = slot.view()->textView();
    text.setFocus();
    const qsizetype caret = text.text().indexOf(u"\n}"_s);
    text.select({caret, caret});
    for (const QChar unit : u"background-co"_s)
        QTest::keyClick(&text, unit.toLatin1());
    const auto* list = slot.view()->findChild<CompletionPopup*>();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, std::chrono::seconds(90)));
    QTest::keyClick(&text, Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return tab->editor().text()->contains(u"background-color"_s); }, std::chrono::seconds(90)))
        << tab->editor().text()->toStdString();
    EXPECT_FALSE(tab->matchesDisk());
}

// The scripted server of the test support, started by the workspace for its
// TypeScript tabs; each start logs to the same file.
class ScriptedServerInWorkspace : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Committed, so that no changed file opens with the checkout.
        for (const QString& name : {u"main.ts"_s, u"other.ts"_s, u"helper.ts"_s})
            write(name, "let a = 1;\n");
        m_git.commit(u"repo"_s, u"scripts"_s);
        // Every document opened hears of one error in main.ts.
        const QByteArray diagnostics =
            R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":")" +
            QUrl::fromLocalFile(file(u"main.ts"_s)).toEncoded() +
            R"(","diagnostics":[{"range":{"start":{"line":0,"character":4},"end":{"line":0,"character":5}},)"
            R"("severity":1,"message":"scripted"}]}})";
        m_fake = std::make_unique<FakeServer>("textDocument/didOpen send " + diagnostics + "\n" + moreRules());
        m_workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
        m_workspace->languageTools().locate = [folder = m_fake->folder()](const LanguageServerSpec&, const QString&,
                                                                          const std::function<void()>&,
                                                                          RepositoryTrust) {
            return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
                LanguageServerLaunch{QStringLiteral(FAKE_LANGUAGE_SERVER),
                                     {folder + u"/script"_s, folder + u"/log"_s},
                                     inheritedEnvironment(),
                                     JSON()});
        };
        m_workspace->openCheckout(checkout());
        ASSERT_TRUE(waitUntil([&] {
            return m_workspace->checkoutScan().scan().has_value() && !m_workspace->checkoutScan().isScanning();
        }));
        m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    }

    void TearDown() override
    {
        if (m_workspace && m_workspace->languageTools().servers())
            m_workspace->languageTools().servers()->stopAll();
        m_workspace.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    // Rules of the script beyond the findings.
    virtual QByteArray moreRules() const { return {}; }

    bool served(const OpenFile* tab) const { return m_workspace->languageTools().assistTarget(tab).has_value(); }
    static bool showsServerIssues(const OpenFile* tab)
    {
        return tab->issueSource() == SyntaxIssue::Source::languageServer && !tab->issues().isEmpty();
    }

    // Ends the running scripted server with SIGKILL, as the out-of-memory
    // killer would: found by its script's path among this user's processes.
    void killServer() const
    {
        const QString script = m_fake->folder() + u"/script"_s;
        for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
            QFile commandLine(u"/proc/"_s + entry + u"/cmdline"_s);
            if (entry.toInt() > 0 && commandLine.open(QIODevice::ReadOnly) &&
                commandLine.readAll().split('\0').contains(script.toUtf8()))
                ::kill(entry.toInt(), SIGKILL);
        }
    }

    // The documents the server opened since its last start.
    QStringList openedSinceStart() const
    {
        QStringList opened;
        for (const JSON& message : m_fake->received()) {
            const QString* method = message.stringAt(u"method"_s);
            if (method && *method == u"initialize"_s)
                opened.clear();
            if (method && *method == u"textDocument/didOpen"_s)
                opened.append(QUrl(*message.find(u"params"_s)->find(u"textDocument"_s)->stringAt(u"uri"_s)).fileName());
        }
        opened.sort();
        return opened;
    }

    std::unique_ptr<FakeServer> m_fake;
    std::unique_ptr<CodeWorkspace> m_workspace;
};

// A server that stops by itself and starts again for a newly opened tab
// gets the tabs that were open before, and their findings come back.
TEST_F(ScriptedServerInWorkspace, AServerStartedAgainOpensEveryTabOfItsLanguage)
{
    OpenFile* main = openTab(*m_workspace, u"main.ts"_s);
    OpenFile* other = openTab(*m_workspace, u"other.ts"_s);
    ASSERT_TRUE(waitUntil([&] { return served(main) && served(other) && showsServerIssues(main); }));

    killServer();
    ASSERT_TRUE(waitUntil([&] { return !served(main) && !showsServerIssues(main); }));

    OpenFile* helper = openTab(*m_workspace, u"helper.ts"_s);
    ASSERT_TRUE(waitUntil([&] { return served(helper); }));
    ASSERT_TRUE(waitUntil([&] { return served(main) && served(other) && showsServerIssues(main); }));
    // The server logs what it received a moment after the client sent it.
    const QStringList all{u"helper.ts"_s, u"main.ts"_s, u"other.ts"_s};
    EXPECT_TRUE(waitUntil([&] { return openedSinceStart() == all; })) << openedSinceStart().join(u' ').toStdString();
    EXPECT_EQ(main->serverNote(), std::nullopt);
}

// A server that answers hover with 4 MB of markdown, one emphasis that only
// its last character closes.
class LargeHoverInWorkspace : public ScriptedServerInWorkspace {
protected:
    QByteArray moreRules() const override
    {
        QByteArray words;
        while (words.size() < 4 * 1024 * 1024)
            words += "word ";
        return R"(initialize result {"capabilities": {"hoverProvider": true}})"
               "\n"
               R"(textDocument/hover result {"contents": {"kind": "markdown", "value": "*)" +
               words.trimmed() +
               R"(*"}})"
               "\n";
    }
};

// The card reads only as much of the answer as it can show: the emphasis
// whose end lies megabytes on is never parsed, and its opening mark shows as
// it stands.
TEST_F(LargeHoverInWorkspace, AHugeHoverIsReadOnlyAsFarAsTheCardShows)
{
    OpenFile* tab = openTab(*m_workspace, u"main.ts"_s);
    ASSERT_TRUE(waitUntil([&] { return served(tab); }));
    DiffEditor slot;
    slot.resize(900, 600);
    slot.setEditor(tab->editor(), ShownEditor::style(), Wrapping::off);
    slot.show();
    UnifiedTextView& text = slot.view()->textView();
    const qsizetype word = text.text().indexOf(u'a');
    const QPointF middle((text.xOfOffset(word) + text.xOfOffset(word + 1)) / 2,
                         text.topOfOffset(word) + slot.view()->style().lineHeight / 2);
    QTest::mouseMove(text.viewport(), (middle - text.scrollOrigin()).toPoint());

    const auto* card = slot.view()->findChild<InfoPopup*>(u"hoverCard"_s, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    EXPECT_TRUE(card->text().text.startsWith(u"*word word"_s)) << card->text().text.left(40).toStdString();
    EXPECT_TRUE(card->text().text.endsWith(u"…"_s));
    EXPECT_LE(card->text().text.size(), 2001);
}

} // namespace
