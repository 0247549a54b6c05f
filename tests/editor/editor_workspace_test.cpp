#include "code/workspace_fixture.h"
#include "editor/completion_popup.h"
#include "editor_fixture.h"
#include "support/peer_language_server.h"

#include <QFileInfo>
#include <QThreadPool>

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

} // namespace
