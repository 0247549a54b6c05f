#include "workspace_fixture.h"

#include "git/working_tree_scanner.h"

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A checkout with more files than a scan lists: tabs of files past the limit
// stay open and such files still open.
class TruncatedScanTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(u"zz/late.c"_s, "int late;\n");
        write(u"zz/later.c"_s, "int later;\n");
        m_git.commit(u"repo"_s, u"late files"_s);
        ASSERT_TRUE(QDir().mkpath(file(u"aa"_s)));
        for (qsizetype index = 0; index <= WorkingTreeScanner::fileLimit; ++index) {
            const QByteArray name = QFile::encodeName(file(u"aa/f%1"_s.arg(index)));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
};

TEST_F(TruncatedScanTest, FilesPastTheLimitOpenAndTheirTabsStay)
{
    const auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->scan()->truncated);
    ASSERT_FALSE(workspace->scannedFile(u"zz/late.c"_s).has_value());

    OpenFile* tab = openTab(*workspace, u"zz/late.c"_s);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->document().status, FileStatus::unchanged);
    EXPECT_EQ(tab->document().base, u"int late;\n"_s);
    EXPECT_EQ(tab->editor().text(), u"int late;\n"_s);

    write(u"zz/late.c"_s, "int changed;\n");
    rescanNow(*workspace);
    ASSERT_TRUE(waitUntil([&] { return tab->editor().text() == u"int changed;\n"_s; }));
    EXPECT_EQ(workspace->tab(u"zz/late.c"_s), tab);
    EXPECT_EQ(tab->document().status, FileStatus::modified);
    EXPECT_FALSE(tab->document().isDirty);
    EXPECT_EQ(workspace->fileEntry(u"zz/nothing.c"_s), std::nullopt);
}

} // namespace
