#include "truncated_scan_fixture.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(TruncatedScanTest, FilesPastTheLimitOpenAndTheirTabsStay)
{
    const auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->checkoutScan().scan()->truncated);
    ASSERT_FALSE(workspace->checkoutScan().scannedFile(u"zz/late.c"_s).has_value());

    OpenFile* tab = openTab(*workspace, u"zz/late.c"_s);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->document().status, FileStatus::unchanged);
    EXPECT_EQ(tab->document().base, u"int late;\n"_s);
    EXPECT_EQ(tab->editor().text(), u"int late;\n"_s);

    write(u"zz/late.c"_s, "int changed;\n");
    rescanNow(*workspace);
    ASSERT_TRUE(waitUntil([&] { return tab->editor().text() == u"int changed;\n"_s; }));
    EXPECT_EQ(workspace->openTabs().tab(u"zz/late.c"_s), tab);
    EXPECT_EQ(tab->document().status, FileStatus::modified);
    EXPECT_FALSE(tab->document().isDirty);
    EXPECT_EQ(workspace->checkoutFiles().fileEntry(u"zz/nothing.c"_s), std::nullopt);
}

} // namespace
