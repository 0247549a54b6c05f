#include "store_test_entities.h"

#include "platform/store/model_context.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QList<StoreConfiguration> shelfStore(const QString& path)
{
    return {StoreConfiguration{QStringLiteral("bench"),
                               path,
                               {&Shelf::entityDescription(), &Note::entityDescription(), &Tag::entityDescription(),
                                &Badge::entityDescription()}}};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store file with some pages of real rows, to damage in different ways.
QString makeStore(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("default.store"));
    auto context = ModelContext::open(shelfStore(path));
    EXPECT_TRUE(context);
    for (int i = 0; i < 400; ++i) {
        Shelf* shelf = (*context)->insert(ModelObject::make<Shelf>(QStringLiteral("shelf %1").arg(i)));
        (*context)->insert(ModelObject::make<Note>(QString(200, QLatin1Char('x'))))->setShelf(shelf);
    }
    EXPECT_TRUE((*context)->save());
    context->reset();
    return path;
}

TEST(StoreBadInput, EachBrokenFileHasItsOwnKindAndIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        StoreError::Kind expected;
    };
    const std::vector<Case> cases{
        {"text file", [](const QString& p) { writeFile(p, QByteArray("just some notes\n").repeated(500)); },
         StoreError::Kind::notADatabase},
        {"truncated", [](const QString& p) { writeFile(p, readFile(p).left(4096 + 100)); }, StoreError::Kind::corrupt},
        {"scribbled pages",
         [](const QString& p) {
             QByteArray bytes = readFile(p);
             for (qsizetype i = 4096; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             writeFile(p, bytes);
         },
         StoreError::Kind::corrupt},
        {"newer layout",
         [](const QString& p) {
             QProcess::execute(QStringLiteral("sqlite3"), {p, QStringLiteral("PRAGMA user_version=7")});
         },
         StoreError::Kind::newerSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = makeStore(dir);
        // Only the main file is damaged; a log that still held its pages would hide that.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        c.damage(path);
        const QByteArray before = readFile(path);
        auto context = ModelContext::open(shelfStore(path));
        ASSERT_FALSE(context);
        EXPECT_EQ(context.error().kind(), c.expected) << qPrintable(context.error().message());
        EXPECT_EQ(context.error().isDamagedFile(),
                  c.expected == StoreError::Kind::corrupt || c.expected == StoreError::Kind::notADatabase);
        EXPECT_EQ(readFile(path), before);
    }
}

TEST(StoreBadInput, AStoreHeldByAnotherProcessIsBusyNotDamaged)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed";
    QTemporaryDir dir;
    const QString path = makeStore(dir);
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {path});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 'held';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    auto context = ModelContext::open(shelfStore(path));
    holder.write(".quit\n");
    holder.closeWriteChannel();
    holder.waitForFinished(5000);
    ASSERT_FALSE(context);
    EXPECT_EQ(context.error().kind(), StoreError::Kind::busy) << qPrintable(context.error().message());
    EXPECT_FALSE(context.error().isDamagedFile());
    EXPECT_TRUE(ModelContext::open(shelfStore(path))); // and it opens once the other process lets go
}

// A process killed while it saves leaves the store as it was before or after
// that save: every save here adds exactly ten notes.
TEST(StoreBadInput, AKillMidSaveLeavesAWholeSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto context = ModelContext::open(shelfStore(path));
            if (!context)
                _exit(2);
            for (;;) {
                for (int i = 0; i < 10; ++i)
                    (*context)->insert(ModelObject::make<Note>(QString(3000, QLatin1Char('n'))));
                if (!(*context)->save())
                    _exit(3);
            }
        }
        QThread::msleep(60 + 37 * round);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);

        auto context = ModelContext::open(shelfStore(path));
        ASSERT_TRUE(context) << qPrintable(context.error().message());
        const qsizetype notes = (*context)->count<Note>().value();
        EXPECT_EQ(notes % 10, 0) << "a save was cut in half";
    }
}

} // namespace
