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

// The scan stops before "zz/", the last folder: the search still reads it,
// as git sees it (an ignored file left out, an untracked one in), with an
// unsaved edit's text.
TEST_F(TruncatedScanTest, TheSearchReadsEveryFileGitSeesPastTheScansLimit)
{
    write(u".gitignore"_s, "zz/skipped.c\n");
    write(u"zz/skipped.c"_s, "int late_skipped;\n");
    write(u"zz/untracked.c"_s, "int late_untracked;\n");
    const auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->checkoutScan().scan()->truncated);
    OpenFile* tab = openTab(*workspace, u"zz/later.c"_s);
    ASSERT_NE(tab, nullptr);
    tab->editor().edit(u"int late_edited;\n"_s);
    ASSERT_TRUE(waitUntil([&] { return tab->document().isDirty; }));

    const auto search = [&] {
        workspace->search().run();
        EXPECT_TRUE(waitUntil([&] { return !workspace->search().isSearching(); }));
        QStringList found;
        for (const SearchFileResult& result : workspace->search().results())
            found.append(result.path);
        return found;
    };
    workspace->search().setOptions({.query = u"int late"_s});
    EXPECT_EQ(search(), (QStringList{u"zz/late.c"_s, u"zz/later.c"_s, u"zz/untracked.c"_s}));
    EXPECT_EQ(workspace->search().results()[1].matches[0].preview, u"int late_edited;"_s);
    EXPECT_FALSE(workspace->search().partial());

    // A rescan that finds nothing new keeps git's list; a file made past the
    // limit is found once the watcher tells of it, though the scan's own files
    // stay the same.
    ASSERT_TRUE(workspace->checkoutScan().watcher()->isComplete());
    const quint64 looked = workspace->checkoutScan().looks();
    rescanNow(*workspace);
    EXPECT_EQ(workspace->checkoutScan().looks(), looked);
    write(u"zz/made.c"_s, "int late_made;\n");
    ASSERT_TRUE(waitUntil([&] { return workspace->checkoutScan().looks() != looked; }));
    EXPECT_EQ(search(), (QStringList{u"zz/late.c"_s, u"zz/later.c"_s, u"zz/made.c"_s, u"zz/untracked.c"_s}));
}

// Without a watcher that sees every folder, each rescan may be the only sign
// of a change past the limit, so git lists the files again.
TEST_F(TruncatedScanTest, ARescanStandsInForAWatcherThatMissesFolders)
{
    m_watchLimit = 1;
    const auto workspace = openWorkspace();
    ASSERT_FALSE(workspace->checkoutScan().watcher()->isComplete());
    workspace->search().setOptions({.query = u"int late"_s});
    write(u"zz/made.c"_s, "int late_made;\n");
    rescanNow(*workspace);
    workspace->search().run();
    ASSERT_TRUE(waitUntil([&] { return !workspace->search().isSearching(); }));
    QStringList found;
    for (const SearchFileResult& result : workspace->search().results())
        found.append(result.path);
    EXPECT_EQ(found, (QStringList{u"zz/late.c"_s, u"zz/later.c"_s, u"zz/made.c"_s}));
}

} // namespace
