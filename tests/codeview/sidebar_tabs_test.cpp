/*
 * Checks the badge of the sidebar's Git tab in two ways. The table calls SidebarTabs::gitBadge
 * directly on built states; the fixture test changes files, has the status read again and waits
 * for the tab to follow. That test also checks the help texts that name the keys.
 */
#include "sidebar_fixture.h"

#include "codeview/sidebar_tab.h"
#include "codeview/sidebar_tabs.h"
#include "support/case_name.h"
#include "ui/quiet_button.h"

using namespace Qt::StringLiterals;

namespace {

using Badge = SidebarTab::Badge;

struct GitBadgeCase {
    std::string name;
    // Empty as long as no status has been read, which gives the same empty badge as a clean state.
    std::optional<GitState> state;
    Badge expected;
};

class GitTabBadge : public testing::TestWithParam<GitBadgeCase> {};

TEST_P(GitTabBadge, CountsConflictsFirstThenChanges)
{
    EXPECT_EQ(SidebarTabs::gitBadge(GetParam().state), GetParam().expected);
}

// Fills the three lists with made-up paths such as s0, u0 and c0, one entry for each number asked
// for. The table depends on how many entries there are, not on their names.
GitState badgeState(int staged, int unstaged, int conflicted)
{
    GitState state;
    for (int index = 0; index < staged; ++index)
        state.staged.append(GitChange{u"s%1"_s.arg(index), std::nullopt, {}});
    for (int index = 0; index < unstaged; ++index)
        state.unstaged.append(GitChange{u"u%1"_s.arg(index), std::nullopt, {}});
    for (int index = 0; index < conflicted; ++index)
        state.conflicted.append(GitChange{u"c%1"_s.arg(index), std::nullopt, GitChange::Kind::conflict(u"UU"_s)});
    return state;
}

// Five staged and two unstaged changes add up to "7" without a warning. With two conflicts the
// five staged ones are left out, and the badge is "!2" with a warning.
INSTANTIATE_TEST_SUITE_P(Table, GitTabBadge,
                         testing::Values(GitBadgeCase{"NotRead", std::nullopt, {}},
                                         GitBadgeCase{"Clean", badgeState(0, 0, 0), {}},
                                         GitBadgeCase{"StagedAndUnstaged", badgeState(5, 2, 0), {u"7"_s, false}},
                                         GitBadgeCase{"ConflictsWin", badgeState(5, 0, 2), {u"!2"_s, true}}),
                         CaseName());

class SidebarTabsTest : public SidebarTest {};

TEST_F(SidebarTabsTest, TheGitTabFollowsTheStatusAndTheHelpNamesTheKeys)
{
    // The workspace may have read the status already, as the files written
    // just before it opened reach its watcher.
    SidebarTab* git = m_sidebar->tabs().tabs()[2];
    m_workspace->git().read(checkout());
    // The one change is the fixture's edit of src/main.c. The result is waited for, as the badge
    // need not be up to date when read returns.
    ASSERT_TRUE(waitUntil([&] { return git->badge() == u"1"_s; }));
    EXPECT_FALSE(git->badgeIsWarning());
    EXPECT_EQ(git->accessibleName(), u"Git, 1"_s);
    // A new file that git does not track yet counts too, so the badge goes from 1 to 2.
    write(QStringLiteral("src/util.c"), "int util(void) { return 2; }\n");
    m_workspace->git().read(checkout());
    ASSERT_TRUE(waitUntil([&] { return git->badge() == u"2"_s; }));
    EXPECT_EQ(git->accessibleName(), u"Git, 2"_s);

    EXPECT_EQ(m_sidebar->tabs().tabs()[1]->toolTip(), u"Search the files  Ctrl+Shift+F"_s);
    // The test compares the start of the text and leaves the key after "Ctrl+" open; a failure
    // prints the whole text.
    EXPECT_TRUE(m_sidebar->tabs().hideButton().toolTip().startsWith(u"Hide the files  Ctrl+"_s))
        << m_sidebar->tabs().hideButton().toolTip().toStdString();
}

} // namespace
