#include "workspace_fixture.h"

#include "platform/defaults_keys.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using CommandsTest = WorkspaceTest;

TEST_F(CommandsTest, FocusingTheSearchShowsTheSidebarOnItsSearchPanelEveryTime)
{
    m_defaults.setBool(DefaultsKeys::codeShowsBrowser, false);
    CodeWorkspace workspace(m_defaults, Drafts(m_drafts.path()), timing());
    QSignalSpy told(&workspace, &CodeWorkspace::sidebarChanged);
    EXPECT_EQ(workspace.sidebarMode(), CodeWorkspace::SidebarMode::files);

    workspace.focusSearch();
    EXPECT_TRUE(workspace.layout().flag(CodeLayout::Flag::showsBrowser));
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeShowsBrowser), true);
    EXPECT_EQ(workspace.sidebarMode(), CodeWorkspace::SidebarMode::search);
    EXPECT_EQ(workspace.searchFocus(), 1);

    // Asked again with the panel already there, the field still takes focus.
    const qsizetype before = told.count();
    workspace.focusSearch();
    EXPECT_EQ(workspace.searchFocus(), 2);
    EXPECT_GT(told.count(), before);
}

TEST_F(CommandsTest, SavingIsOfferedForAnEditedTabNoChangeOnDiskHoldsBack)
{
    using Stage = OutsideChange::Stage;
    struct Case {
        const char* name;
        bool edited;
        std::optional<Stage> outside;
        bool canSave;
    };
    const QList<Case> cases{
        {"clean", false, std::nullopt, false},    {"edited", true, std::nullopt, true},
        {"asking", true, Stage::asking(), false}, {"waiting", true, Stage::waiting(), false},
        {"merged", true, Stage::merged(1), true}, {"deleted", true, Stage::deleted(), true},
    };
    const auto workspace = openWorkspace();
    EXPECT_FALSE(workspace->canSave()) << "no tab";
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        OpenFile* tab = openTab(*workspace, u"README.md"_s);
        if (each.edited)
            tab->editor().edit(u"# Edited\n"_s);
        if (each.outside) {
            CodeDocument document = tab->document();
            document.outside = OutsideChange{.stage = *each.outside};
            tab->setDocument(document);
        }
        EXPECT_EQ(workspace->canSave(), each.canSave);
        workspace->closeTab(tab);
    }
}

} // namespace
