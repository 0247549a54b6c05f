#include "code/truncated_scan_fixture.h"
#include "codeview/code_sidebar.h"
#include "codeview/file_tree_list.h"
#include "support/render_screens.h"
#include "ui/segment_track.h"
#include "ui/styled_label.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

using TruncatedSidebarTest = TruncatedScanTest;

TEST_F(TruncatedSidebarTest, ACutScanIsNotedUnderTheListInBothScopes)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->checkoutScan().scan()->truncated);
    CodeSidebar sidebar(*workspace);
    sidebar.resize(280, 520);
    sidebar.show();
    EXPECT_TRUE(sidebar.truncationNote().isVisibleTo(&sidebar));
    EXPECT_EQ(sidebar.truncationNote().text(), u"Only the first 25,000 files were read."_s);
    // Every file read is new; git's status counts more, and the count says
    // there may be more.
    const qsizetype changed = workspace->checkoutScan().changedFiles().size();
    ASSERT_GT(changed, 20000);
    EXPECT_EQ(sidebar.scopeTrack().segments()[0].badge, QString::number(changed) + u'+');
    renderScreens(sidebar, u"code"_s, u"sidebar-truncated"_s);

    // The big folder, on the way to new files, opens with the scope and
    // lists its files in the order of their numbers.
    workspace->setTreeScope(CodeWorkspace::TreeScope::all);
    ASSERT_TRUE(workspace->isFolderOpen(u"aa"_s));
    EXPECT_TRUE(sidebar.truncationNote().isVisibleTo(&sidebar));
    const QList<FileTree::Row>& rows = sidebar.list().rows();
    ASSERT_GT(rows.size(), 20000);
    EXPECT_EQ(rows[1].id, u"aa/f0"_s);
    EXPECT_EQ(rows[3].id, u"aa/f2"_s);
    QLocale::setDefault(before);
}

} // namespace
