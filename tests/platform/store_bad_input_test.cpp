#include "shelf_store.h"
#include "store_test_entities.h"

#include "platform/store/model_context.h"
#include "platform/store/sqlite_database.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// A file whose header or schema cannot be read is refused at open. One whose
// table pages are damaged opens, since opening reads none of them, and its
// first save is refused, also with nothing to write, so the launch's save
// tells the user; new objects never make it write.
TEST(StoreBadInput, EachBrokenFileHasItsOwnKindAndIsLeftAsItWas)
{
    enum class Met { atOpen, atFirstSave };
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        StoreError::Kind expected;
        Met met;
    };
    const std::vector<Case> cases{
        {"text file", [](const QString& p) { writeFile(p, QByteArray("just some notes\n").repeated(500)); },
         StoreError::Kind::notADatabase, Met::atOpen},
        {"truncated", [](const QString& p) { writeFile(p, readFile(p).left(4096 + 100)); }, StoreError::Kind::corrupt,
         Met::atOpen},
        {"scribbled pages",
         [](const QString& p) {
             QByteArray bytes = readFile(p);
             for (qsizetype i = 4096; i < bytes.size(); i += 7)
                 bytes[i] = char(0xA5);
             writeFile(p, bytes);
         },
         StoreError::Kind::corrupt, Met::atFirstSave},
        {"newer layout",
         [](const QString& p) {
             QProcess::execute(QStringLiteral("sqlite3"), {p, QStringLiteral("PRAGMA user_version=7")});
         },
         StoreError::Kind::newerSchema, Met::atOpen},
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
        std::vector<StoreError> refusals;
        {
            auto context = ModelContext::open(shelfStore(path));
            EXPECT_EQ(context.has_value(), c.met == Met::atFirstSave);
            if (!context) {
                refusals.push_back(context.error());
            } else {
                for (int round = 0; round < 2; ++round) {
                    if (round == 1)
                        (*context)->insert(ModelObject::make<Shelf>(QStringLiteral("new shelf")));
                    auto saved = (*context)->save();
                    ASSERT_FALSE(saved) << "round " << round;
                    refusals.push_back(saved.error());
                }
            }
        }
        for (const StoreError& refusal : refusals) {
            EXPECT_EQ(refusal.kind(), c.expected) << qPrintable(refusal.message());
            EXPECT_EQ(refusal.isDamagedFile(),
                      c.expected == StoreError::Kind::corrupt || c.expected == StoreError::Kind::notADatabase);
        }
        EXPECT_EQ(readFile(path), before);
    }
}

// A file as an older build may leave it: one type without its table, the
// others numbered far apart. Opening makes the table, and each type's new
// rows come after its own stored ones.
// The columns of the store's index `name`, in order.
QStringList indexColumns(const QString& path, const QString& name)
{
    auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
    auto info = db ? (*db)->prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"))
                   : std::unexpected(db.error());
    if (!info)
        return {};
    info->bind(1, name);
    QStringList columns;
    while (info->step().value_or(false))
        columns << info->columnText(0);
    return columns;
}

TEST(StoreBadInput, ATypeWithoutATableOrAnIndexGetsItAndEachTypeNumbersNewRowsAfterItsOwn)
{
    QTemporaryDir dir;
    const QString path = makeStore(dir);
    const QString noteIndex = QStringLiteral("Note_shelf_weight");
    EXPECT_EQ(indexColumns(path, noteIndex), (QStringList{"shelf", "weight"}));
    {
        auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        for (const char* sql : {"DELETE FROM Note WHERE rowid > 10", "INSERT INTO Tag (rowid, shelf) VALUES (7000, 1)",
                                "DROP TABLE Badge", "DROP INDEX Note_shelf_weight"})
            ASSERT_TRUE((*db)->exec(QString::fromLatin1(sql))) << sql;
    }
    EXPECT_TRUE(indexColumns(path, noteIndex).isEmpty());
    {
        auto opened = ModelContext::open(shelfStore(path));
        ASSERT_TRUE(opened) << qPrintable(opened.error().message());
        ModelContext& context = **opened;
        Shelf* shelf = context.insert(ModelObject::make<Shelf>(QStringLiteral("new shelf")));
        context.insert(ModelObject::make<Note>(QStringLiteral("new note")))->setShelf(shelf);
        context.insert(ModelObject::make<Tag>())->setShelf(shelf);
        context.insert(ModelObject::make<Badge>())->setShelf(shelf);
        ASSERT_TRUE(context.save());
    }
    auto reopened = ModelContext::open(shelfStore(path));
    ASSERT_TRUE(reopened) << qPrintable(reopened.error().message());
    EXPECT_EQ((*reopened)->count<Shelf>().value(), 401);
    EXPECT_EQ((*reopened)->count<Note>().value(), 11);
    EXPECT_EQ((*reopened)->count<Tag>().value(), 2);
    EXPECT_EQ((*reopened)->count<Badge>().value(), 1);
    const QList<Shelf*> shelves = (*reopened)->fetch<Shelf>().value();
    ASSERT_EQ(shelves.size(), 401);
    EXPECT_EQ(shelves.first()->name(), QStringLiteral("shelf 0"));
    EXPECT_EQ(shelves.last()->name(), QStringLiteral("new shelf"));
    EXPECT_EQ(noteTexts(shelves.last()->notes()), QStringList{QStringLiteral("new note")});
    EXPECT_EQ(indexColumns(path, noteIndex), (QStringList{"shelf", "weight"}));
}

// A table an older layout made without one of today's columns, beside
// tables made as today: opening adds the column, the rows stay, and the
// column's values are stored from then on, in that file as in a new one.
TEST(StoreBadInput, ATableThatLacksAColumnGetsItWhileTheOthersAreTakenAsTheyAre)
{
    QTemporaryDir dir;
    const QString path = makeStore(dir);
    {
        auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(QStringLiteral("ALTER TABLE Note DROP COLUMN \"when\"")));
    }
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    qsizetype notes = 0;
    {
        auto opened = ModelContext::open(shelfStore(path));
        ASSERT_TRUE(opened) << qPrintable(opened.error().message());
        notes = (*opened)->count<Note>().value();
        ASSERT_GT(notes, 0);
        (*opened)->insert(ModelObject::make<Note>(QStringLiteral("here")))->setWhen(when);
        ASSERT_TRUE((*opened)->save());
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto reopened = ModelContext::open(shelfStore(path));
        ASSERT_TRUE(reopened) << qPrintable(reopened.error().message());
        EXPECT_EQ((*reopened)->count<Note>().value(), notes + 1);
        const QList<Note*> found =
            (*reopened)->fetch<Note>([](const Note& n) { return n.text() == u"here"; }).value();
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first()->when(), when);
        EXPECT_EQ((*reopened)->count<Shelf>().value(), 400);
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

// A process killed while it saves keeps every save it finished and no part of
// the one it was in: each save adds exactly ten notes and is reported on a pipe
// once committed, and the kill comes only after a reported save.
TEST(StoreBadInput, AKillMidSaveKeepsEveryFinishedSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    qsizetype kept = 0; // saves known to be in the store
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            auto context = ModelContext::open(shelfStore(path));
            if (!context)
                _exit(2);
            const char saved = 's';
            for (;;) {
                for (int i = 0; i < 10; ++i)
                    (*context)->insert(ModelObject::make<Note>(QString(3000, QLatin1Char('n'))));
                if (!(*context)->save())
                    _exit(3);
                if (write(reports[1], &saved, 1) != 1)
                    _exit(4);
            }
        }
        close(reports[1]);
        qsizetype reported = 0;
        char byte = 0;
        while (reported <= round && read(reports[0], &byte, 1) == 1)
            ++reported;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(reports[0], &byte, 1) == 1) // reported before the kill landed
            ++reported;
        close(reports[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
        ASSERT_GT(reported, round) << "the child was killed before it reported a save";

        auto context = ModelContext::open(shelfStore(path));
        ASSERT_TRUE(context) << qPrintable(context.error().message());
        const qsizetype notes = (*context)->count<Note>().value();
        EXPECT_EQ(notes % 10, 0) << "a save was cut in half";
        // At most the save under way can have committed without being reported.
        EXPECT_GE(notes, 10 * (kept + reported));
        EXPECT_LE(notes, 10 * (kept + reported + 1));
        kept = notes / 10;
    }
}

// A store another program wrote: values of the wrong type, references to rows
// that are not there or of the wrong kind, huge texts, extreme row numbers.
// It opens, and the bench can be changed and saved on top of it.
TEST(StoreBadInput, HostileContentsOpenAndStayUsable)
{
    QTemporaryDir dir;
    const QString path = makeStore(dir);
    {
        auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        for (const char* sql : {
                 "UPDATE Note SET weight = 'heavy' WHERE rowid = 1",
                 "UPDATE Note SET \"when\" = x'00ff10' WHERE rowid = 2",
                 "UPDATE Note SET id = 42 WHERE rowid = 3",
                 "UPDATE Note SET shelf = 'kitchen' WHERE rowid = 4",
                 "UPDATE Note SET shelf = 999999 WHERE rowid = 5",
                 "UPDATE Note SET shelf = -1, text = NULL WHERE rowid = 6",
                 "UPDATE Note SET text = printf('%.*c', 20000000, 'x') WHERE rowid = 7",
                 "UPDATE Note SET weight = 1e999, \"when\" = 9223372036854775807 WHERE rowid = 8",
                 "UPDATE Shelf SET name = x'ff00fe' WHERE rowid = 2",
                 "INSERT INTO Badge (shelf) VALUES (1), (1), (3)",
                 "INSERT INTO Tag (rowid, shelf) VALUES (-5, 1), (0, 2)",
                 "INSERT INTO Shelf (rowid, name) VALUES (9223372036854775807, 'last')",
             }) {
            ASSERT_TRUE((*db)->exec(QString::fromLatin1(sql))) << sql;
        }
    }
    auto opened = ModelContext::open(shelfStore(path));
    ASSERT_TRUE(opened) << qPrintable(opened.error().message());
    ModelContext& context = **opened;
    auto shelves = context.fetch<Shelf>();
    ASSERT_TRUE(shelves);
    ASSERT_EQ(shelves->size(), 401);
    const QList<Note*> notes = context.fetch<Note>().value();
    EXPECT_EQ(notes.size(), 400);
    EXPECT_EQ(notes[6]->text().size(), 20'000'000);

    Shelf* first = shelves->first();
    context.remove(first); // its notes and both badges that claim it go with it
    Note* added = context.insert(ModelObject::make<Note>(QStringLiteral("on the second shelf")));
    added->setShelf(shelves->at(1));
    ASSERT_TRUE(context.save());

    // The shelves' row numbers are used up: a new one is refused, not wrapped around.
    context.insert(ModelObject::make<Shelf>(QStringLiteral("new")));
    auto refused = context.save();
    ASSERT_FALSE(refused);
    ASSERT_TRUE(context.rollback());
    opened->reset();

    auto reopened = ModelContext::open(shelfStore(path));
    ASSERT_TRUE(reopened) << qPrintable(reopened.error().message());
    EXPECT_EQ((*reopened)->count<Shelf>().value(), 400);
    auto onSecond =
        (*reopened)->fetch<Note>([](const Note& note) { return note.text() == QStringLiteral("on the second shelf"); });
    ASSERT_EQ(onSecond->size(), 1);
    ASSERT_NE(onSecond->first()->shelf(), nullptr);
    EXPECT_EQ(onSecond->first()->shelf()->notes().size(), 2);
}

// Runs `body` in a child process that has a small file system of its own
// mounted at `folder`, and gives its exit code; none where this system does not
// let the test mount one. The child is a plain fork, so `body` reports through
// its exit code only.
std::optional<int> inSmallFileSystem(const QString& folder, int kib, const std::function<int()>& body)
{
    constexpr int cannotMount = 77;
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray size = "size=" + QByteArray::number(kib) + "k";
        if (uid == 0) {
            if (unshare(CLONE_NEWNS) != 0)
                _exit(cannotMount);
        } else {
            // Unprivileged: a user namespace of our own, in which we are root.
            const auto writeTo = [](const char* file, const QByteArray& text) {
                QFile out(QString::fromLatin1(file));
                return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
            };
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeTo("/proc/self/setgroups", "deny") ||
                !writeTo("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                !writeTo("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                _exit(cannotMount);
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tavrin-test", where.constData(), "tmpfs", 0, size.constData()) != 0)
            _exit(cannotMount);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return -1;
    if (WEXITSTATUS(status) == cannotMount)
        return std::nullopt;
    return WEXITSTATUS(status);
}

// A disk that really runs full mid-save: the save says so, and the store that
// is left opens whole with every save that succeeded.
TEST(StoreBadInput, ARealFullDiskLeavesEverySuccessfulSaveAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    const auto code = inSmallFileSystem(dir.path(), 512, [&path] {
        int saves = 0;
        {
            auto context = ModelContext::open(shelfStore(path));
            if (!context)
                return 10;
            for (;;) {
                for (int i = 0; i < 10; ++i)
                    (*context)->insert(ModelObject::make<Note>(QString(3000, QLatin1Char('n'))));
                auto saved = (*context)->save();
                if (saved) {
                    ++saves;
                    continue;
                }
                if (saved.error().kind() != StoreError::Kind::full)
                    return 11;
                if (!(*context)->rollback())
                    return 12;
                break;
            }
        }
        auto reopened = ModelContext::open(shelfStore(path));
        if (!reopened)
            return 13;
        if ((*reopened)->count<Note>().value() != 10 * saves)
            return 14;
        auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
        auto check = db ? (*db)->prepare(QStringLiteral("PRAGMA integrity_check")) : std::unexpected(db.error());
        if (!check || !check->step().value_or(false) || check->column(0).toString() != QStringLiteral("ok"))
            return 15;
        return saves > 0 ? 0 : 16;
    });
    if (!code)
        GTEST_SKIP() << "this system does not let a test mount a small file system";
    EXPECT_EQ(*code, 0);
}

// A store on a file system mounted read-only opens for reading only, where
// every save would fail: it is refused as a whole, as a store the app may not
// write, so the app runs in memory and says so.
TEST(StoreBadInput, AStoreOnAReadOnlyFileSystemIsRefusedAsNotWritable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("default.store"));
    const auto code = inSmallFileSystem(dir.path(), 1024, [&dir, &path] {
        {
            auto context = ModelContext::open(shelfStore(path));
            if (!context)
                return 10;
            (*context)->insert(ModelObject::make<Shelf>(QStringLiteral("kept")));
            if (!(*context)->save())
                return 11;
        }
        const QByteArray where = QFile::encodeName(dir.path());
        if (mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return 77;
        auto context = ModelContext::open(shelfStore(path));
        if (context)
            return 12;
        return context.error().kind() == StoreError::Kind::permission ? 0 : 13;
    });
    if (!code)
        GTEST_SKIP() << "this system does not let a test mount a small file system";
    EXPECT_EQ(*code, 0);
}

} // namespace
