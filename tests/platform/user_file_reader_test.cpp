#include "platform/user_file_reader.h"

#include "support/case_name.h"
#include "support/odd_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

constexpr qint64 limit = 1024 * 1024;

struct UserFileCase {
    std::string name;
    // Makes the file at the path given and answers the path to read.
    std::function<QString(const QString& path)> make;
    std::optional<UserFileError::Kind> refusal;
    QString message;
};

QString written(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

class UserFileReaderTest : public testing::TestWithParam<UserFileCase> {
protected:
    QTemporaryDir m_folder;
};

TEST_P(UserFileReaderTest, ReadsOnlyARegularFileWithinTheLimitAndSaysWhyNot)
{
    const UserFileCase& row = GetParam();
    const QString path = row.make(m_folder.filePath(QStringLiteral("item")));
    ASSERT_FALSE(path.isEmpty()) << "the file to read could not be made";

    const auto read = UserFileReader::read(path, limit);
    const auto opened = UserFileReader::open(path);

    if (!row.refusal) {
        ASSERT_TRUE(read.has_value()) << read.error().message().toStdString();
        QFile expected(path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        EXPECT_EQ(*read, expected.readAll());
        ASSERT_TRUE(opened.has_value()) << opened.error().message().toStdString();
        EXPECT_EQ((*opened)->readAll(), *read);
        return;
    }
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind(), *row.refusal);
    EXPECT_EQ(read.error().path(), path);
    EXPECT_EQ(read.error().message(), row.message);
    if (*row.refusal == UserFileError::Kind::tooLarge) {
        ASSERT_TRUE(opened.has_value()) << "a file over a reader's limit still opens for copying";
        return;
    }
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind(), *row.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserFileReaderTest,
    testing::Values(
        UserFileCase{"Normal", [](const QString& path) { return written(path, "some text\n"); }, std::nullopt, {}},
        UserFileCase{"Empty", [](const QString& path) { return written(path, ""); }, std::nullopt, {}},
        UserFileCase{"ExactlyAtTheLimit", [](const QString& path) { return written(path, QByteArray(limit, 'a')); },
                 std::nullopt, {}},
        UserFileCase{"OneByteOverTheLimit",
                 [](const QString& path) { return written(path, QByteArray(limit + 1, 'a')); },
                 UserFileError::Kind::tooLarge, QStringLiteral("“item” is larger than 1 MB.")},
        // Reading it whole, or sizing a buffer by it, would take the process down.
        UserFileCase{"SparseFileOfSixtyFourGigabytes",
                 [](const QString& path) {
                     return QFile(written(path, "")).resize(qint64(64) << 30) ? path : QString();
                 },
                 UserFileError::Kind::tooLarge, QStringLiteral("“item” is larger than 1 MB.")},
        UserFileCase{"PipeWithNoWriter", [](const QString& path) { return OddFiles::fifo(path) ? path : QString(); },
                 UserFileError::Kind::notRegular, QStringLiteral("“item” is not a regular file.")},
        UserFileCase{"EndlessDevice", [](const QString&) { return QStringLiteral("/dev/zero"); },
                 UserFileError::Kind::notRegular, QStringLiteral("“zero” is not a regular file.")},
        UserFileCase{"Folder", [](const QString& path) { return QDir().mkdir(path) ? path : QString(); },
                 UserFileError::Kind::notRegular, QStringLiteral("“item” is not a regular file.")},
        UserFileCase{"UnixSocket", [](const QString& path) { return OddFiles::socket(path) ? path : QString(); },
                 UserFileError::Kind::notRegular, QStringLiteral("“item” is not a regular file.")},
        UserFileCase{"LinkLoop", [](const QString& path) { return OddFiles::linkLoop(path) ? path : QString(); },
                 UserFileError::Kind::unreadable,
                 QStringLiteral("“item” couldn't be read: Too many levels of symbolic links.")},
        UserFileCase{"Missing", [](const QString& path) { return path; }, UserFileError::Kind::missing,
                 QStringLiteral("“item” couldn't be read: No such file or directory.")}),
    CaseName{});

// Files of the kernel's own, such as the maps of a process, state no size: the
// read goes on past the stated size, up to one byte past the limit.
TEST(UserFileReaderSize, AFileThatStatesNoSizeIsReadToItsEndOrOneBytePastTheLimit)
{
    const QString maps = QStringLiteral("/proc/self/maps");
    ASSERT_EQ(QFileInfo(maps).size(), 0);

    const auto whole = UserFileReader::read(maps, limit);
    ASSERT_TRUE(whole.has_value()) << whole.error().message().toStdString();
    EXPECT_GT(whole->size(), 64);
    const auto over = UserFileReader::read(maps, 64);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind(), UserFileError::Kind::tooLarge);
}

// One buffer read into again and again: each read gives exactly the file's
// bytes, never any left from a larger file before it, and the buffer grows
// for a file larger than it was. The kernel's files stand for a file that
// changed between being sized and read: one states more than it holds, as a
// file that shrank, one states nothing, as a file that grew.
TEST(UserFileReaderSize, OneBufferServesFilesOfEverySizeInTurn)
{
    QTemporaryDir folder;
    struct Turn {
        const char* name;
        QString path;
    };
    const Turn turns[] = {
        {"larger than the buffer", written(folder.filePath(QStringLiteral("large")), QByteArray(300'000, 'x') + "end")},
        {"shorter than the one before", written(folder.filePath(QStringLiteral("short")), "short\n")},
        {"empty", written(folder.filePath(QStringLiteral("empty")), "")},
        {"larger still", written(folder.filePath(QStringLiteral("larger")), QByteArray(700'000, 'y'))},
        {"stating more than it holds", QStringLiteral("/sys/devices/system/cpu/online")},
        {"stating no size", QStringLiteral("/proc/version")},
        {"one byte", written(folder.filePath(QStringLiteral("one")), "1")},
    };
    QByteArray buffer;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.name);
        QFile expected(turn.path);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        const QFileInfo info(turn.path);
        const auto read = UserFileReader::readInto(turn.path, limit, buffer);
        ASSERT_TRUE(read.has_value()) << read.error().message().toStdString();
        EXPECT_EQ(read->bytes, expected.readAll());
        EXPECT_EQ(read->size, info.size());
        EXPECT_EQ(read->modified / 1'000'000, info.lastModified().toMSecsSinceEpoch());
    }
}

} // namespace
