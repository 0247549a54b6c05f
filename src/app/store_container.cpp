#include "app/store_container.h"

#include "cloud/marks.h"

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/stored_sync_marks.h"
#include "platform/data_folder.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_health.h"
#include "platform/test_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace StoreContainer {
namespace {

QList<const EntityDescription*> fullSchema()
{
    return benchSchema() + cacheSchema();
}

std::unique_ptr<ModelContext> inMemory()
{
    auto context = ModelContext::open({StoreConfiguration{QString(), QString(), fullSchema()}});
    // Nothing outside the program can make an in-memory store fail to open.
    if (!context)
        qFatal("Could not open a store in memory: %s", qPrintable(context.error().message()));
    return std::move(*context);
}

std::expected<std::unique_ptr<ModelContext>, StoreError> openOnDisk(const QString& dataFolder)
{
    return ModelContext::open({
        StoreConfiguration{QString(), QDir(dataFolder).filePath(QString::fromLatin1(storeFileName)), benchSchema()},
        StoreConfiguration{QStringLiteral("tavrin"), QString(), cacheSchema()},
    });
}

// The tables the bench's layout gained after its first: a file an older
// build wrote lacks them, and they are added to it.
bool addedLater(const QString& table)
{
    return table == StoredSyncMarks::entityDescription().name();
}

// The table of the bench's layout that a file the app wrote (its layout
// version is set) no longer holds, and that it had from its start: it was
// dropped. Nothing when the file holds them all, is new, or cannot be read
// here (its open says why).
std::optional<QString> lostTable(const QString& path)
{
    auto db = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
    if (!db)
        return std::nullopt;
    auto version = (*db)->prepare(QStringLiteral("PRAGMA user_version"));
    if (!version || !version->step().value_or(false) || version->columnInt64(0) == 0)
        return std::nullopt;
    auto tables = (*db)->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    if (!tables)
        return std::nullopt;
    QSet<QString> held;
    while (tables->step().value_or(false))
        held.insert(tables->columnText(0));
    for (const EntityDescription* description : benchSchema())
        if (!held.contains(description->name()) && !addedLater(description->name()))
            return description->name();
    return std::nullopt;
}

// The store file the last launch left. One that lost all its bytes, or a
// table, would open as a new, empty bench (or an empty part of one) without
// a word: it is as damaged as one that cannot be read. Its tables' last rows
// are read at once, not at the first save, so that a file overwritten past
// its schema is set aside like any other damaged one instead of refusing
// every save of the launch.
std::expected<std::unique_ptr<ModelContext>, StoreError> openKept(const QString& dataFolder)
{
    const QFileInfo file(QDir(dataFolder).filePath(QString::fromLatin1(storeFileName)));
    if (file.exists() && file.size() == 0)
        return std::unexpected(StoreError(StoreError::Kind::corrupt, QStringLiteral("the store file is empty")));
    if (const std::optional<QString> table = file.exists() ? lostTable(file.filePath()) : std::nullopt)
        return std::unexpected(
            StoreError(StoreError::Kind::corrupt, QStringLiteral("the store file lost its %1 table").arg(*table)));
    auto opened = openOnDisk(dataFolder);
    if (!opened)
        return opened;
    if (auto read = (*opened)->readNextRows(); !read)
        return std::unexpected(read.error());
    return opened;
}

} // namespace

QString setAsideName(const QString& fileName, const QDateTime& now)
{
    QString stamp = now.toUTC().toString(Qt::ISODate); // 2026-12-15T05:32:40Z, no fractions
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return fileName + QLatin1Char('.') + stamp + QStringLiteral(".bak");
}

std::optional<QUuid> syncedAccount(const Defaults& defaults)
{
    const std::optional<QByteArray> stored = defaults.dataValue(DefaultsKeys::cloudMarks);
    const std::optional<CloudStore::Marks> marks = stored ? CloudStore::Marks::decode(*stored) : std::nullopt;
    return marks ? marks->user : std::nullopt;
}

void setStoreAside(const QString& dataFolder, Defaults& defaults, const QDateTime& now)
{
    // A bench that synced comes back from its account: the new store gets no
    // demo, and the marks keep only that account, so that the next round
    // reads it in full and into no other.
    const std::optional<QUuid> account = syncedAccount(defaults);
    defaults.setBool(DefaultsKeys::didSeedStore, account.has_value());
    if (account)
        defaults.setData(DefaultsKeys::cloudMarks, CloudStore::Marks{.received = {}, .pushedFrom = {}, .user = account}.encoded());
    else
        defaults.remove(DefaultsKeys::cloudMarks);
    defaults.remove(DefaultsKeys::lastCloudSyncAt);
    defaults.setDate(DefaultsKeys::storeSetAsideAt, now);

    const QDir folder(dataFolder);
    const QString base = QString::fromLatin1(storeFileName);
    for (const QString& name : {base, base + QStringLiteral("-shm"), base + QStringLiteral("-wal")}) {
        if (!folder.exists(name))
            continue;
        const QString target = setAsideName(name, now);
        if (QFile::rename(folder.filePath(name), folder.filePath(target)))
            qCInfo(lcStore, "Archived %s to %s", qPrintable(name), qPrintable(target));
    }
}

Opened openIn(const QString& dataFolder, Defaults& defaults)
{
    auto opened = openKept(dataFolder);
    if (opened)
        return {std::move(*opened), Origin::kept};
    qCCritical(lcStore, "Could not open the store: %s", qPrintable(opened.error().message()));

    StoreError reason = opened.error();
    // Only a file that is beyond reading is moved aside; a busy, locked, full or
    // forbidden store still holds the user's data and is left exactly as it is.
    if (reason.isDamagedFile()) {
        setStoreAside(dataFolder, defaults, QDateTime::currentDateTimeUtc());
        auto fresh = openOnDisk(dataFolder);
        if (fresh)
            return {std::move(*fresh), Origin::replacedDamaged};
        reason = fresh.error();
    }
    StoreHealth::shared().setInMemoryReason(
        reason.message() + QStringLiteral(" Tavrin is using a temporary bench that will not be kept after you quit."));
    return {inMemory(), Origin::inMemory};
}

Opened makeContainer()
{
    if (TestHost::isRunning())
        return {inMemory(), Origin::inMemory};
    return openIn(dataFolder(), Defaults::standard());
}

} // namespace StoreContainer
