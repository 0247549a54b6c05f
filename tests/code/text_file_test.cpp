#include "code/workspace/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

mode_t writtenModeOf(const QByteArray& file)
{
    struct stat info {};
    ::stat(file.constData(), &info);
    return info.st_mode & 07777;
}

TEST(TextFile, ANewFileTakesTheUmasksModeAndAnOldOneKeepsItsOwn)
{
    QTemporaryDir folder;
    const QByteArray made = QFile::encodeName(folder.filePath(u"deep/new.txt"_s));
    const QByteArray kept = QFile::encodeName(folder.filePath(u"private.txt"_s));
    ASSERT_TRUE(TextFile::write(kept, "old\n").has_value());
    ASSERT_EQ(::chmod(kept.constData(), 0600), 0);
    const mode_t mask = ::umask(027);

    const auto madeWritten = TextFile::write(made, "new\n");
    const auto keptWritten = TextFile::write(kept, "secret\n");
    ::umask(mask);

    ASSERT_TRUE(madeWritten.has_value());
    ASSERT_TRUE(keptWritten.has_value());
    EXPECT_EQ(writtenModeOf(made), mode_t(0640));
    EXPECT_EQ(writtenModeOf(kept), mode_t(0600));
    QFile read(QFile::decodeName(kept));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "secret\n");
    // Only the two files; nothing of the writes is left beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"private.txt"_s});
}

} // namespace
