#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "editor/search/go_to_line_panel.h"
#include "editor/search/quick_open_list.h"
#include "editor/search/quick_open_panel.h"
#include "editor/search/search_panel.h"
#include "editor/search/search_results_list.h"
#include "editor/search/search_toggle.h"
#include "search_fixture.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using SearchScreensTest = SearchPanelsTest;

// Renders what `make` builds in `host` in both themes at both ends of the
// text scale to screens/editor/<name>-<theme>-<scale>.png.
void SearchScreenShots(QWidget& host, QSize size, const QString& name,
                       const std::function<std::unique_ptr<QWidget>(QWidget& host)>& make)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/editor"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Theme theme : {Theme::dark, Theme::light}) {
        for (const double scale : {1.0, 1.6}) {
            host.resize((QSizeF(size) * scale).toSize());
            LookScope::set(&host,
                           {theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin(), theme, scale});
            host.show();
            const std::unique_ptr<QWidget> shown = make(host);
            shown->resize(host.size());
            shown->show();
            QCoreApplication::processEvents();
            const QString file = u"%1/%2-%3-%4.png"_s.arg(folder, name, theme == Theme::dark ? u"dark"_s : u"light"_s,
                                                          QString::number(scale, 'f', 1));
            ASSERT_TRUE(host.grab().toImage().save(file)) << file.toStdString();
        }
    }
}

TEST_F(SearchScreensTest, RendersTheSearchPanelAndTheFinders)
{
    searchFor({.query = u"value"_s});
    m_workspace->open(u"src/scale.c"_s, CodeWorkspace::TabKind::kept);
    DiffEditor editor(&m_host);
    // The selected file's editor under the finders, in the host's look.
    const auto showEditor = [&](QWidget& host) {
        const Look look = LookScope::of(&host);
        editor.setEditor(m_workspace->openTabs().activeEditor(),
                         DiffEditorStyle::standard(look.theme, look.palette, look.textScale), Wrapping::off);
        editor.resize(host.size());
    };

    SearchScreenShots(m_host, {320, 560}, u"search-panel"_s, [&](QWidget& host) {
        auto panel = std::make_unique<SearchPanel>(*m_workspace, search(), &host);
        panel->setShowsReplace(true);
        panel->setShowsFilters(true);
        return panel;
    });
    // With the keys in the results: the marked match and its replace button.
    SearchScreenShots(m_host, {320, 560}, u"search-panel-keys"_s, [&](QWidget& host) {
        auto panel = std::make_unique<SearchPanel>(*m_workspace, search(), &host);
        panel->setShowsReplace(true);
        panel->resize(host.size());
        panel->show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        // The panel hands its query field the keys once shown; they go on.
        QCoreApplication::processEvents();
        panel->results().setFocus(Qt::TabFocusReason);
        QTest::keyClick(&panel->results(), Qt::Key_Down);
        EXPECT_TRUE(panel->results().replaceButton()->isVisible());
        return panel;
    });
    SearchScreenShots(m_host, {760, 460}, u"search-quick-open"_s, [&](QWidget& host) {
        showEditor(host);
        auto panel = std::make_unique<QuickOpenPanel>(*m_workspace, &host);
        QTest::keyClicks(&panel->field(), u"sc"_s);
        return panel;
    });
    SearchScreenShots(m_host, {760, 460}, u"search-quick-open-empty"_s, [&](QWidget& host) {
        showEditor(host);
        auto panel = std::make_unique<QuickOpenPanel>(*m_workspace, &host);
        QTest::keyClicks(&panel->field(), u"@"_s);
        return panel;
    });
    // A server's outline past its bound: its rows, then how many it left out.
    QuickOpen bounded({.scanned = QStringList{}}, [] { return std::optional(QList<SymbolOutline::Symbol>()); });
    bounded.setQuery(u"@"_s);
    bounded.replaceOutline({{{u".toolbar"_s, SyntaxKind::type, 1, {0, 8}},
                             {u".toolbar .button"_s, SyntaxKind::type, 4, {0, 16}},
                             {u"#main"_s, SyntaxKind::type, 9, {0, 5}}},
                            270'942});
    SearchScreenShots(m_host, {560, 180}, u"search-quick-open-more"_s, [&](QWidget& host) {
        // On the finder's own ground, as in the panel.
        auto ground = std::make_unique<QWidget>(&host);
        QPalette colours = ground->palette();
        colours.setColor(QPalette::Window, LookScope::of(&host).palette.col);
        ground->setPalette(colours);
        ground->setAutoFillBackground(true);
        auto* list = new QuickOpenList(ground.get());
        list->show(bounded);
        list->resize(host.size());
        return ground;
    });
    SearchScreenShots(m_host, {760, 460}, u"search-go-to-line"_s, [&](QWidget& host) {
        showEditor(host);
        return std::make_unique<GoToLinePanel>(*m_workspace, &host);
    });
}

} // namespace
