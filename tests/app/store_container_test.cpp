#include "app/store_container.h"

#include "cloud/marks.h"

#include "model/category.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_health.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StoreContainerTest : public testing::Test {
protected:
    void SetUp() override { StoreHealth::shared().setInMemoryReason(std::nullopt); }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    QString storePath() const { return dir.filePath(QStringLiteral("default.store")); }

    QStringList backups() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
    }

    // A store with one saved category, so a later open shows whether it was kept.
    void makeStoreWithACategory()
    {
        auto context = StoreContainer::openIn(dir.path(), defaults).context;
        context->insert(ModelObject::make<Category>(QStringLiteral("Kept"), 1, 0, Category::GitHubLinks::no));
        ASSERT_TRUE(context->save());
    }
};

TEST_F(StoreContainerTest, AHealthyStoreOpensWithoutSideEffects)
{
    makeStoreWithACategory();
    defaults.setBool(DefaultsKeys::didSeedStore, true);
    auto [context, origin] = StoreContainer::openIn(dir.path(), defaults);
    EXPECT_EQ(origin, StoreContainer::Origin::kept);
    EXPECT_EQ(context->count<Category>().value(), 1);
    EXPECT_FALSE(context->isInMemory(QStringLiteral("Category")));
    EXPECT_TRUE(context->isInMemory(QStringLiteral("TavrinPackage"))); // the stack caches never touch the disk
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didSeedStore), true);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::storeSetAsideAt));
    EXPECT_FALSE(StoreHealth::shared().inMemoryReason());
}

TEST_F(StoreContainerTest, ADamagedStoreIsSetAsideWithItsCompanionsAndAFreshOneMade)
{
    QFile store(storePath());
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(QByteArray("this is not a database\n").repeated(300));
    store.close();
    QFile wal(storePath() + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.write("wal bytes");
    wal.close();
    defaults.setBool(DefaultsKeys::didSeedStore, true);
    defaults.setString(DefaultsKeys::cloudMarks, QStringLiteral("{}"));
    defaults.setDate(DefaultsKeys::lastCloudSyncAt, QDateTime::currentDateTimeUtc());

    auto [context, origin] = StoreContainer::openIn(dir.path(), defaults);
    ASSERT_TRUE(context);
    EXPECT_EQ(origin, StoreContainer::Origin::replacedDamaged);
    EXPECT_FALSE(context->isInMemory(QStringLiteral("Category")));
    EXPECT_EQ(context->count<Category>().value(), 0);

    // SQLite may have made the shared-memory companion while trying the file;
    // whatever companions there are move with the same stamp.
    const QStringList moved = backups();
    ASSERT_FALSE(moved.isEmpty());
    const QString stamp = moved[0].section(QLatin1Char('.'), -2, -2);
    EXPECT_TRUE(moved.contains(QStringLiteral("default.store-wal.%1.bak").arg(stamp))) << qPrintable(moved.join(' '));
    EXPECT_TRUE(moved.contains(QStringLiteral("default.store.%1.bak").arg(stamp))) << qPrintable(moved.join(' '));
    for (const QString& name : moved)
        EXPECT_TRUE(name.endsWith(stamp + QStringLiteral(".bak"))) << qPrintable(name);
    QFile kept(dir.filePath(QStringLiteral("default.store.%1.bak").arg(stamp)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("this is not a database")); // the user's file, whole

    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didSeedStore), false);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::cloudMarks));
    EXPECT_FALSE(defaults.contains(DefaultsKeys::lastCloudSyncAt));
    EXPECT_TRUE(defaults.dateValue(DefaultsKeys::storeSetAsideAt).has_value());
}

// A file whose header and schema read well but whose task table is
// overwritten is as damaged as one that cannot be read at all: the launch
// sets it aside whole and starts a fresh store, rather than keeping a bench
// whose every save would be refused.
TEST_F(StoreContainerTest, AStoreOverwrittenPastItsSchemaIsSetAside)
{
    makeStoreWithACategory();
    qint64 page = 0, pageSize = 0;
    {
        auto db = SqliteDatabase::open(storePath(), SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(db);
        auto root = (*db)->prepare(QStringLiteral("SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                                                  "FROM sqlite_master WHERE name = 'ProjectTask'"));
        ASSERT_TRUE(root && root->step().value_or(false));
        page = root->columnInt64(0);
        pageSize = root->columnInt64(1);
    }
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), page * pageSize);
    for (qint64 i = (page - 1) * pageSize; i < page * pageSize; i += 7)
        bytes[i] = char(0xA5);
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    auto [context, origin] = StoreContainer::openIn(dir.path(), defaults);
    ASSERT_TRUE(context);
    EXPECT_EQ(origin, StoreContainer::Origin::replacedDamaged);
    EXPECT_EQ(context->count<Category>().value(), 0);
    const QStringList moved = backups();
    ASSERT_FALSE(moved.isEmpty());
    QFile kept(dir.filePath(moved.filter(QRegularExpression(QStringLiteral("^default\\.store\\.[^.]+\\.bak$"))).value(0)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes); // the user's file, as it was found
}

// A store file that lost every byte would open as a new, empty bench without
// a word: it is set aside and said like a damaged one. A bench that had synced
// keeps its account in the marks, which read it in full, and gets no demo.
TEST_F(StoreContainerTest, AnEmptiedStoreFileIsSetAsideAndASyncedBenchKeepsItsAccount)
{
    const QUuid account = QUuid::createUuid();
    const CloudStore::Marks synced{.received = {{QStringLiteral("projects"), QDateTime::currentDateTimeUtc()}},
                                   .pushedFrom = QDateTime::currentDateTimeUtc(),
                                   .user = account};
    struct Case {
        const char* name;
        std::optional<CloudStore::Marks> marks;
    };
    for (const Case& c : {Case{"synced", synced}, Case{"never synced", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        for (const QString& name : backups())
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        QFile store(storePath());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.close();
        defaults.setBool(DefaultsKeys::didSeedStore, true);
        if (c.marks)
            defaults.setData(DefaultsKeys::cloudMarks, c.marks->encoded());
        else
            defaults.remove(DefaultsKeys::cloudMarks);

        auto [context, origin] = StoreContainer::openIn(dir.path(), defaults);
        ASSERT_TRUE(context);
        EXPECT_EQ(origin, StoreContainer::Origin::replacedDamaged);
        EXPECT_EQ(backups().size(), 1) << qPrintable(backups().join(' '));
        EXPECT_TRUE(defaults.dateValue(DefaultsKeys::storeSetAsideAt).has_value());
        EXPECT_EQ(StoreContainer::syncedAccount(defaults), c.marks ? std::optional(account) : std::nullopt);
        EXPECT_EQ(defaults.boolValue(DefaultsKeys::didSeedStore), c.marks.has_value()) << "no demo over a synced bench";
        if (c.marks) {
            EXPECT_EQ(CloudStore::Marks::decode(*defaults.dataValue(DefaultsKeys::cloudMarks)),
                      (CloudStore::Marks{.received = {}, .pushedFrom = {}, .user = account}));
        }
        context.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(storePath() + suffix);
    }
}

// A table dropped from the file while the app was stopped would come back
// empty, the rest of the bench with it as if nothing had happened: the file
// is set aside whole like any damaged one. A table the layout gained later is
// missing from every file an older build wrote, and is only added.
TEST_F(StoreContainerTest, AStoreThatLostATableIsSetAsideUnlessTheTableCameLater)
{
    struct Case {
        const char* table;
        StoreContainer::Origin origin;
    };
    for (const Case& c : {Case{"ProjectTask", StoreContainer::Origin::replacedDamaged},
                          Case{"Category", StoreContainer::Origin::replacedDamaged},
                          Case{"StoredSyncMarks", StoreContainer::Origin::kept}}) {
        SCOPED_TRACE(c.table);
        for (const QString& name : backups())
            ASSERT_TRUE(QFile::remove(dir.filePath(name)));
        makeStoreWithACategory();
        {
            auto db = SqliteDatabase::open(storePath(), SqliteDatabase::OpenMode::existingOnly);
            ASSERT_TRUE(db);
            ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(c.table))));
        }

        auto [context, origin] = StoreContainer::openIn(dir.path(), defaults);
        ASSERT_TRUE(context);
        EXPECT_EQ(origin, c.origin);
        const bool setAside = c.origin == StoreContainer::Origin::replacedDamaged;
        EXPECT_EQ(backups().filter(QRegularExpression(QStringLiteral("^default\\.store\\.[^.]+\\.bak$"))).size(),
                  setAside ? 1 : 0)
            << qPrintable(backups().join(' '));
        // The category a table that came later leaves alone is still there.
        if (c.origin == StoreContainer::Origin::kept) {
            EXPECT_EQ(context->count<Category>().value(), 1);
        }
        context.reset();
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(storePath() + suffix);
    }
}

TEST_F(StoreContainerTest, AStoreThatIsOnlyUnavailableIsNeverSetAside)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed";
    struct Case {
        const char* name;
        QByteArray holderScript; // run by sqlite3 on the store, kept running while we open it
    };
    const std::vector<Case> cases{
        {"held by another process", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 'ready';\n"},
        {"written by a newer version", "PRAGMA user_version=99; SELECT 'ready';\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        Defaults caseDefaults(caseDir.filePath(QStringLiteral("settings.ini")));
        {
            auto context = StoreContainer::openIn(caseDir.path(), caseDefaults).context;
            context->insert(ModelObject::make<Category>(QStringLiteral("Kept"), 1, 0, Category::GitHubLinks::no));
            ASSERT_TRUE(context->save());
        }
        StoreHealth::shared().setInMemoryReason(std::nullopt);
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"), {caseDir.filePath(QStringLiteral("default.store"))});
        ASSERT_TRUE(holder.waitForStarted());
        holder.write(c.holderScript);
        ASSERT_TRUE(holder.waitForReadyRead(5000));

        auto [context, origin] = StoreContainer::openIn(caseDir.path(), caseDefaults);
        holder.write(".quit\n");
        holder.waitForFinished(5000);

        EXPECT_EQ(origin, StoreContainer::Origin::inMemory);
        EXPECT_TRUE(context->isInMemory(QStringLiteral("Category")));
        EXPECT_EQ(context->count<Category>().value(), 0);
        EXPECT_TRUE(StoreHealth::shared().inMemoryReason().has_value());
        EXPECT_TRUE(QDir(caseDir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty());
        EXPECT_FALSE(caseDefaults.contains(DefaultsKeys::storeSetAsideAt));
    }
}

TEST(StoreContainerNames, SetAsideNameCarriesTheUtcSecondWithoutColons)
{
    const QDateTime at(QDate(2026, 12, 15), QTime(5, 32, 40, 789), Qt::UTC);
    EXPECT_EQ(StoreContainer::setAsideName(QStringLiteral("default.store"), at),
              QStringLiteral("default.store.2026-12-15T05-32-40Z.bak"));
    EXPECT_EQ(StoreContainer::setAsideName(QStringLiteral("default.store-wal"), at.toOffsetFromUtc(3600)),
              QStringLiteral("default.store-wal.2026-12-15T05-32-40Z.bak"));
}

} // namespace
