#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "editor/search/go_to_line_panel.h"
#include "editor/search/quick_open_panel.h"
#include "editor/search/search_panel.h"
#include "editor/search/search_results_list.h"
#include "editor/search/search_toggle.h"
#include "lsp/language_server_launch.h"
#include "lsp/language_servers.h"
#include "search_fixture.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TEST_F(SearchPanelsTest, QuickOpenOpensTheTypedFileInAKeptTabAndClosesOnEscape)
{
    m_host.show();
    QuickOpenPanel panel(*m_workspace, &m_host);
    QSignalSpy closed(&panel, &FinderShell::closed);
    panel.show();
    ASSERT_TRUE(waitUntil([&] { return panel.field().hasFocus(); }));
    // A blank query lists the checkout; typing narrows it.
    EXPECT_EQ(panel.model().rowCount(), 4);
    QTest::keyClicks(&panel.field(), u"vimo"_s);
    ASSERT_EQ(panel.model().fileRows(), QStringList{u"src/editor/view_model.cpp"_s});
    QTest::keyClick(&panel.field(), Qt::Key_Down);
    QTest::keyClick(&panel.field(), Qt::Key_Return);

    ASSERT_EQ(closed.size(), 1);
    const OpenFile* tab = m_workspace->openTabs().tab(u"src/editor/view_model.cpp"_s);
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->isPreview());
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/editor/view_model.cpp"_s);

    QuickOpenPanel again(*m_workspace, &m_host);
    QSignalSpy closedAgain(&again, &FinderShell::closed);
    QTest::keyClicks(&again.field(), u"zzz"_s);
    QTest::keyClick(&again.field(), Qt::Key_Return);
    EXPECT_TRUE(closedAgain.isEmpty());
    QTest::keyClick(&again.field(), Qt::Key_Escape);
    EXPECT_EQ(closedAgain.size(), 1);
    EXPECT_EQ(m_workspace->openTabs().tabs().size(), 1);
}

// Opened before the checkout's first scan is in, the panel fills once it
// lands, and a Return typed meanwhile opens the best match for the letters.
TEST_F(SearchPanelsTest, QuickOpenBeforeTheFirstScanOpensWhatWasTypedOnceTheScanIsIn)
{
    QTemporaryDir drafts;
    CodeWorkspace opening(m_defaults, Drafts(drafts.path()));
    opening.openCheckout(m_git.path(u"repo"_s));
    QuickOpenPanel panel(opening, &m_host);
    ASSERT_FALSE(panel.model().hasScanned()) << "the scan was in before the panel opened";
    EXPECT_EQ(panel.model().emptyText(), u"Reading the checkout…"_s);
    QTest::keyClicks(&panel.field(), u"vimo"_s);
    QTest::keyClick(&panel.field(), Qt::Key_Return);
    EXPECT_EQ(opening.openTabs().tab(u"src/editor/view_model.cpp"_s), nullptr);

    ASSERT_TRUE(waitUntil([&] { return opening.openTabs().tab(u"src/editor/view_model.cpp"_s) != nullptr; }));
    EXPECT_EQ(panel.model().fileRows(), QStringList{u"src/editor/view_model.cpp"_s});
}

// "@" lists the selected file's declarations as its syntax gives them, then as
// its language server does once it answers; the server is asked once for each
// showing of the panel, however the query changes after that.
TEST_F(SearchPanelsTest, QuickOpenAsksTheLanguageServerForSymbolsOncePerShowing)
{
    QTemporaryDir server;
    const QString log = server.filePath(u"log"_s);
    const QString script = server.filePath(u"script"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(initialize result {"capabilities":{"textDocumentSync":1,"documentSymbolProvider":true}})"
                   "\n"
                   R"(textDocument/documentSymbol result [{"name":"served","kind":12,"range":{"start":{"line":1,)"
                   R"("character":0},"end":{"line":1,"character":9}},"selectionRange":{"start":{"line":1,)"
                   R"("character":2},"end":{"line":1,"character":8}}}])"
                   "\n");
    }
    m_workspace->languageTools().locate = [&](const LanguageServerSpec&, const QString&, const std::function<void()>&,
                                            RepositoryTrust) {
        return std::expected<LanguageServerLaunch, LanguageToolInstaller::Failure>(
            LanguageServerLaunch{QStringLiteral(FAKE_LANGUAGE_SERVER), {script, log}, Tools::Environment(), JSON()});
    };
    m_git.write(u"repo/style.css"_s, ".box { color: red; }\n/* served */\n");
    m_workspace->languageTools().reset(m_git.path(u"repo"_s));
    m_workspace->checkoutScan().rescan();
    ASSERT_TRUE(waitUntil([&] { return !m_workspace->checkoutScan().isScanning(); }));
    m_workspace->languageTools().setAnswer(LanguageTrust::Answer::allowed);
    m_workspace->open(u"style.css"_s, CodeWorkspace::TabKind::kept);
    const OpenFile* tab = m_workspace->openTabs().selectedTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_workspace->languageTools().assistTarget(tab).has_value(); }, std::chrono::seconds(60)));
    auto asked = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("\"textDocument/documentSymbol\"") : -1;
    };
    auto names = [](const QuickOpenPanel& panel) {
        QStringList listed;
        for (const SymbolOutline::Symbol& symbol : panel.model().symbolRows())
            listed.append(symbol.name);
        return listed;
    };

    m_host.show();
    {
        QuickOpenPanel panel(*m_workspace, &m_host);
        QTest::keyClicks(&panel.field(), u"@"_s);
        ASSERT_TRUE(waitUntil([&] { return names(panel) == QStringList{u"served"_s}; }))
            << names(panel).join(u", "_s).toStdString();
        EXPECT_EQ(panel.model().symbolRows().first().line, 2);
        QTest::keyClicks(&panel.field(), u"se"_s);
        QTest::keyClick(&panel.field(), Qt::Key_Backspace);
        QTest::keyClick(&panel.field(), Qt::Key_Backspace);
        QTest::keyClick(&panel.field(), Qt::Key_Backspace);
        QTest::keyClicks(&panel.field(), u"@x"_s);
        EXPECT_EQ(names(panel), QStringList());
    }
    QuickOpenPanel again(*m_workspace, &m_host);
    QTest::keyClicks(&again.field(), u"@"_s);
    // The second showing's request is the barrier: had the first showing asked
    // again, its requests would be counted before it.
    ASSERT_TRUE(waitUntil([&] { return names(again) == QStringList{u"served"_s}; }));
    EXPECT_EQ(asked(), 2);
    m_workspace->languageTools().servers()->stopAll();
}

TEST_F(SearchPanelsTest, GoToLineMovesTheEditorForANumberAndClosesForAnything)
{
    m_workspace->open(u"src/scale.c"_s, CodeWorkspace::TabKind::kept);
    OpenFile* tab = m_workspace->openTabs().selectedTab();
    ASSERT_NE(tab, nullptr);
    DiffEditor shown(&m_host);
    shown.setEditor(tab->editor(), DiffEditorStyle::standard(Theme::dark, Palette::darkTavrin(), 1.0), Wrapping::off);
    m_host.show();
    ASSERT_EQ(tab->editor().lineCount(), 9);
    struct Case {
        QString typed;
        // Where the editor ends up, from line 2.
        int line;
    };
    const QList<Case> cases{{u" 3 "_s, 3}, {u"+7"_s, 7}, {u"0"_s, 1},
                            {u"-3"_s, 1},  {u"99"_s, 9}, {u"12:5"_s, 2},
                            {u"7a"_s, 2},  {u""_s, 2},   {u"99999999999999999999"_s, 2}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.typed.toStdString());
        tab->editor().goToLine(2);
        GoToLinePanel panel(*m_workspace, &m_host);
        EXPECT_EQ(panel.field().placeholderText(), u"Go to line (1–9)"_s);
        QSignalSpy closed(&panel, &FinderShell::closed);
        QTest::keyClicks(&panel.field(), each.typed);
        QTest::keyClick(&panel.field(), Qt::Key_Return);
        EXPECT_EQ(closed.size(), 1);
        ASSERT_TRUE(tab->selection().has_value());
        EXPECT_EQ(tab->selection()->first, each.line);
    }
    GoToLinePanel escaped(*m_workspace, &m_host);
    QSignalSpy closed(&escaped, &FinderShell::closed);
    QTest::keyClick(&escaped.field(), Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(SearchPanelsTest, TheSearchPanelListsFoldsAndReplacesOneMatch)
{
    SearchPanel panel(*m_workspace, search());
    panel.resize(320, 600);
    LookScope::set(&panel, Look{});
    panel.show();
    EXPECT_EQ(panel.summary(), u"Every file git would see, as it is now."_s);
    QTest::keyClicks(&panel.queryField(), u"offset"_s);
    QTest::keyClick(&panel.queryField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return search().matchCount() == 1 && !search().isSearching(); }));
    EXPECT_EQ(panel.summary(), u"1 result in 1 file"_s);
    SearchResultsList& list = panel.results();
    ASSERT_EQ(list.rows().size(), 2);

    // The heading folds its matches away and back.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(0).center().toPoint());
    EXPECT_EQ(list.rows().size(), 1);
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(0).center().toPoint());
    ASSERT_EQ(list.rows().size(), 2);

    // With the replace row open, the match under the pointer replaces itself.
    panel.setShowsReplace(true);
    QTest::keyClicks(&panel.replaceField(), u"shift"_s);
    QTest::mouseMove(&list, list.rowRect(1).center().toPoint());
    SearchToggle* replaceOne = list.replaceButton();
    ASSERT_TRUE(replaceOne->isVisible());
    EXPECT_EQ(replaceOne->geometry(), list.replaceRect(1).toRect());
    EXPECT_EQ(replaceOne->toolTip(), u"Replace this one"_s);
    EXPECT_EQ(replaceOne->accessibleName(), u"Replace this one"_s);
    QTest::mouseClick(replaceOne, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return search().matchCount() == 0 && !search().isSearching(); }));
    QFile file(m_git.path(u"repo/src/scale.c"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("int shift(int value)"));
    EXPECT_EQ(panel.summary(), u"No results."_s);

    // A match opens its file as a preview.
    panel.queryField().clear();
    QTest::keyClicks(&panel.queryField(), u"factor"_s);
    QTest::keyClick(&panel.queryField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return search().matchCount() == 1 && !search().isSearching(); }));
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(1).topLeft().toPoint() + QPoint(40, 4));
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), u"src/scale.c"_s);
    ASSERT_NE(m_workspace->openTabs().selectedTab(), nullptr);
    EXPECT_TRUE(m_workspace->openTabs().selectedTab()->isPreview());
}

// Tab reaches every control of the panel in reading order and Space presses
// it; in the results Up and Down move, Left and Right fold and unfold, and
// Return opens a match; the replace button of the marked match comes next.
TEST_F(SearchPanelsTest, TheSearchPanelAndItsResultsWorkFromTheKeys)
{
    m_host.show();
    SearchPanel panel(*m_workspace, search(), &m_host);
    panel.resize(320, 440);
    panel.show();
    m_host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_host));
    ASSERT_TRUE(waitUntil([&] { return panel.queryField().hasFocus(); }));
    const auto control = [&](const QString& name) {
        for (SearchToggle* each : panel.findChildren<SearchToggle*>())
            if (each->accessibleName() == name)
                return each;
        return static_cast<SearchToggle*>(nullptr);
    };
    const auto tab = [](Qt::KeyboardModifiers held = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, held);
        return QApplication::focusWidget();
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    QTest::keyClicks(&panel.queryField(), u"value"_s);
    QTest::keyClick(&panel.queryField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !search().isSearching() && search().results().size() == 4; }));
    EXPECT_EQ(tab(), control(u"Match case"_s));
    EXPECT_EQ(tab(), control(u"Whole words only"_s));
    press(Qt::Key_Space);
    EXPECT_TRUE(search().options().wholeWord);
    EXPECT_EQ(tab(), control(u"Regular expression"_s));
    EXPECT_EQ(tab(), control(u"Files to include and exclude"_s));
    press(Qt::Key_Return);
    EXPECT_EQ(tab(), &panel.results());
    // Back past the filters and the query to the replace chevron.
    EXPECT_EQ(tab(Qt::ShiftModifier), control(u"Files to include and exclude"_s));
    for (int step = 0; step < 7; ++step)
        tab(Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), control(u"Replace"_s));
    press(Qt::Key_Space);
    EXPECT_TRUE(panel.replaceField().isVisible());
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), u"Hide replace"_s);
    EXPECT_EQ(tab(), &panel.queryField());
    for (int step = 0; step < 4; ++step)
        tab();
    EXPECT_EQ(QApplication::focusWidget(), &panel.replaceField());
    ASSERT_TRUE(waitUntil([&] { return !search().isSearching() && search().matchCount() > 0; }));
    EXPECT_EQ(tab(), control(u"Replace all"_s));

    SearchResultsList& list = panel.results();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(list.current(), 0);
    const QString first = list.rows()[0].result.path;
    const qsizetype shown = list.rows().size();
    press(Qt::Key_Left);
    EXPECT_TRUE(search().folded().contains(first));
    EXPECT_LT(list.rows().size(), shown);
    press(Qt::Key_Right);
    EXPECT_FALSE(search().folded().contains(first));
    ASSERT_EQ(list.rows().size(), shown);
    press(Qt::Key_Down);
    ASSERT_EQ(list.current(), 1);
    ASSERT_EQ(list.rows()[1].kind, SearchRow::Kind::match);
    // The marked match offers its replace button to the keys as well.
    EXPECT_TRUE(list.replaceButton()->isVisible());
    EXPECT_EQ(list.replaceButton()->geometry(), list.replaceRect(1).toRect());
    EXPECT_EQ(tab(), list.replaceButton());
    list.setFocus(Qt::BacktabFocusReason);
    press(Qt::Key_Left);
    EXPECT_EQ(list.current(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(m_workspace->openTabs().selectedPath(), first);
    ASSERT_NE(m_workspace->openTabs().selectedTab(), nullptr);
    EXPECT_EQ(m_workspace->openTabs().selectedTab()->editor().pendingReveal().value_or(DiffEditorProxy::Reveal{}).line,
              list.rows()[1].match->line);
}

} // namespace
