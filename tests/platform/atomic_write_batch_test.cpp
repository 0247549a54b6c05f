#include "platform/atomic_write_batch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct stat statOf(const QString& file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info;
}

QByteArray contentsOf(const QString& file)
{
    QFile input(file);
    return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
}

// A few files are synced each on its own, many through their file system;
// either way every target ends with its new bytes and nothing is left beside
// them. The first target has a second name, which shows the new bytes too.
TEST(AtomicWriteBatch, EveryTargetGetsItsBytesAndAFileWithTwoNamesKeepsBoth)
{
    for (const int count : {3, 100}) {
        SCOPED_TRACE(count);
        QTemporaryDir folder;
        const auto target = [&](int index) { return folder.filePath(u"file-%1.txt"_s.arg(index)); };
        const QString otherName = folder.filePath(u"other-name.txt"_s);
        for (int index = 0; index < count; ++index) {
            QFile output(target(index));
            ASSERT_TRUE(output.open(QIODevice::WriteOnly));
            output.write("an older and longer text\n");
        }
        ASSERT_EQ(::link(QFile::encodeName(target(0)).constData(), QFile::encodeName(otherName).constData()), 0);
        const ino_t linked = statOf(target(0)).st_ino;

        AtomicWriteBatch batch;
        for (int index = 0; index < count; ++index)
            ASSERT_TRUE(batch.stage(QFile::encodeName(target(index)), "new " + QByteArray::number(index)));
        const QList<std::expected<void, QString>> results = batch.commit();

        ASSERT_EQ(results.size(), count);
        for (int index = 0; index < count; ++index) {
            EXPECT_TRUE(results[index].has_value()) << index;
            EXPECT_EQ(contentsOf(target(index)), "new " + QByteArray::number(index));
        }
        EXPECT_EQ(contentsOf(otherName), "new 0");
        EXPECT_EQ(statOf(target(0)).st_ino, linked);
        EXPECT_EQ(statOf(target(0)).st_nlink, 2u);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), count + 1);
    }
}

} // namespace
