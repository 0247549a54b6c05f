#include "workspace_fixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using PaneOperationsTest = WorkspaceTest;

TEST_F(PaneOperationsTest, WaitingTurnsOnlyTheSelectedTabsOutsideChange)
{
    const auto workspace = openWorkspace();
    OpenFile* readme = openTab(*workspace, u"README.md"_s);
    readme->editor().edit(u"# Mine\n"_s);
    write(u"README.md"_s, "# Theirs\n");
    ASSERT_TRUE(waitUntil([&] { return readme->document().outside.has_value(); }));
    OpenFile* source = openTab(*workspace, u"src/main.c"_s);

    // Another tab selected: the record waits for its own tab's choice.
    workspace->waitForOutsideChange();
    EXPECT_EQ(readme->document().outside->stage, OutsideChange::Stage::asking());
    EXPECT_FALSE(source->document().outside.has_value());

    workspace->openTabs().select(readme);
    workspace->waitForOutsideChange();
    EXPECT_EQ(readme->document().outside->stage, OutsideChange::Stage::waiting());
    EXPECT_EQ(readme->editor().text(), u"# Mine\n"_s);

    // Once the record is gone, waiting changes nothing.
    workspace->dismissOutsideChange();
    workspace->waitForOutsideChange();
    EXPECT_FALSE(readme->document().outside.has_value());
}

TEST_F(PaneOperationsTest, CloseAllAsksAboutEveryTabInTurn)
{
    const auto workspace = openWorkspace();
    OpenFile* readme = openTab(*workspace, u"README.md"_s);
    OpenFile* source = openTab(*workspace, u"src/main.c"_s);
    readme->editor().edit(u"# Mine\n"_s);
    source->editor().edit(u"int x;\n"_s);
    QStringList asked;
    workspace->tabSaving().confirmSave = [&](const QString& path) {
        asked.append(path);
        return asked.size() == 1 ? CodeWorkspace::SaveAnswer::save : CodeWorkspace::SaveAnswer::cancel;
    };

    workspace->closeAllTabs();

    EXPECT_EQ(asked, (QStringList{u"README.md"_s, u"src/main.c"_s}));
    EXPECT_EQ(workspace->openTabs().tabs(), QList<OpenFile*>{source});
    EXPECT_EQ(read(u"README.md"_s), "# Mine\n");
}

TEST_F(PaneOperationsTest, TheNoticeAndTheRenderingTellOnlyOfChanges)
{
    const auto workspace = openWorkspace();
    workspace->duplicate(u"missing.txt"_s);
    ASSERT_TRUE(workspace->notice().has_value());
    workspace->dismissNotice();
    EXPECT_FALSE(workspace->notice().has_value());

    QSignalSpy rendering(workspace.get(), &CodeWorkspace::rendersMarkdownChanged);
    workspace->setRendersMarkdown(true);
    workspace->setRendersMarkdown(true);
    EXPECT_TRUE(workspace->rendersMarkdown());
    EXPECT_EQ(rendering.size(), 1);
}

} // namespace
