#pragma once

#include "git/working_tree_scanner.h"
#include "workspace_fixture.h"

#include <fcntl.h>
#include <unistd.h>

// A checkout with more files than a scan lists, so that files past the limit
// are looked up on disk.
class TruncatedScanTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        write(QStringLiteral("zz/late.c"), "int late;\n");
        write(QStringLiteral("zz/later.c"), "int later;\n");
        m_git.commit(QStringLiteral("repo"), QStringLiteral("late files"));
        ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("aa"))));
        for (qsizetype index = 0; index <= WorkingTreeScanner::fileLimit; ++index) {
            const QByteArray name = QFile::encodeName(file(QStringLiteral("aa/f%1").arg(index)));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
};
