/*
 * Renders the main pane in states that are hard to reach by hand: tabs with every kind of mark,
 * strips above the text, nothing selected, and the outside-change banner in each stage. Each test
 * sets up the workspace and its tabs, sizes the pane, then passes widgets to render, which files
 * the pictures under one group name. State that would normally come from a background check or
 * from the disk is set directly on the tab.
 */
#include "main_pane_fixture.h"

#include "codeview/outside_change_banner.h"
#include "codeview/tab_bar.h"
#include "screenkit/language_tools_question.h"
#include "support/render_screens.h"

#include <QThreadPool>

using namespace Qt::StringLiterals;

namespace {

class MainPaneScreens : public MainPaneTest {
protected:
    void render(QWidget& widget, const QString& name)
    {
        renderScreens(widget, u"code"_s, name);
    }
};

TEST_F(MainPaneScreens, Tabs)
{
    add({{u"notes.md"_s, "# Notes\n"}, {u"todo.txt"_s, "write it\n"}, {u"changed.txt"_s, "new\n"}});
    open(u"changed.txt"_s);
    OpenFile* readme = open(u"README.md"_s);
    readme->editor().edit(u"# Readme, edited\n"_s);
    OpenFile* todo = open(u"todo.txt"_s);
    OpenFile* source = open(u"src/main.c"_s);
    source->editor().edit(u"int main(void) { return 2; }\n"_s);
    // Changes a copy of the document; the tab sees the new outside change only through
    // setDocument.
    CodeDocument document = source->document();
    document.outside = OutsideChange{OutsideChange::Stage::asking(), m_now, std::nullopt};
    source->setDocument(document);
    open(u"notes.md"_s, CodeWorkspace::TabKind::preview);
    // Once its own check has had its say.
    ASSERT_TRUE(waitUntil([&] { return !todo->checkTimer().isActive(); }));
    // A stopped timer means the check has started, not ended. Waiting for the pool and then
    // delivering its queued events keeps a late result from replacing the issue set next.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    todo->setIssues({SyntaxIssue{.line = 1, .message = u"missing ;"_s}}, 0);
    // A file changed again since it was last looked at.
    write(u"changed.txt"_s, "newer\n");
    // By now notes.md is the tab in front, so the new bytes of changed.txt arrive while it is out
    // of view.
    rescanNow(*m_workspace);
    m_pane->resize(900, 240);
    // The pane first: a look set on the bar itself holds for the bar after.
    render(*m_pane, u"main-pane-tabs"_s);
    render(m_pane->tabBar(), u"tab-bar"_s);
}

TEST_F(MainPaneScreens, Strips)
{
    add({{u"style.css"_s, "a { color: red }\n"}});
    m_workspace->repositories().addRepository(m_git.path(u"not-a-repository"_s));
    m_workspace->duplicate(u"missing.txt"_s);
    m_workspace->branchWork().setCleanup(
        BranchWork::Cleanup{m_git.path(u"trees/fix-login"_s), u"fix-login"_s, std::nullopt, u"#42"_s});
    open(u"style.css"_s);
    m_pane->resize(900, 420);
    render(*m_pane, u"main-pane-strips"_s);
    // Opening the stylesheet is what should bring up the question; it is dereferenced next, so a
    // missing one must end the test.
    ASSERT_NE(m_pane->question(), nullptr);
    render(*m_pane->question(), u"language-tools-question"_s);
}

TEST_F(MainPaneScreens, NothingSelected)
{
    m_pane->resize(700, 300);
    render(*m_pane, u"main-pane-nothing-changed"_s);
}

TEST_F(MainPaneScreens, BannerInEachStage)
{
    OpenFile* tab = open(u"README.md"_s);
    tab->editor().edit(u"# Mine\n"_s);
    m_pane->resize(900, 200);
    using Stage = OutsideChange::Stage;
    // Merged appears twice because its number matters: 0 is a clean merge, 3 leaves conflicts to
    // settle.
    const QList<std::pair<QString, Stage>> stages{{u"asking"_s, Stage::asking()},
                                                  {u"waiting"_s, Stage::waiting()},
                                                  {u"merged"_s, Stage::merged(0)},
                                                  {u"conflicts"_s, Stage::merged(3)},
                                                  {u"deleted"_s, Stage::deleted()}};
    for (const auto& [name, stage] : stages) {
        CodeDocument document = tab->document();
        // Counted back from the fixture's time, so the banner's age is 12 seconds in each stage.
        document.outside = OutsideChange{stage, m_now.addSecs(-12), std::nullopt};
        tab->setDocument(document);
        ASSERT_NE(m_pane->banner(), nullptr);
        ASSERT_TRUE(m_pane->banner()->isVisible());
        // In its place, between the tab bar and the text.
        render(*m_pane, u"outside-change-banner-"_s + name);
    }
}

} // namespace
