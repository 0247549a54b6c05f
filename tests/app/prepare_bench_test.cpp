#include "app/prepare_bench.h"
#include "app/store_container.h"

#include "cloud/marks.h"

#include "model/category.h"
#include "model/demo_bench.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log_ring.h"
#include "platform/store/model_context.h"
#include "platform/store/store_health.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A store file and settings of their own, as a user's first launch finds them.
class StartupWork : public testing::Test {
protected:
    void SetUp() override { StoreHealth::shared().setInMemoryReason(std::nullopt); }

    std::unique_ptr<ModelContext> open() { return StoreContainer::openIn(dir.path(), defaults).context; }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
};

TEST_F(StartupWork, AFirstLaunchSeedsOnceAndSetsBothOnceOnlyFlags)
{
    {
        auto context = open();
        prepareBench(*context, defaults, StartupHost::app, StoreContainer::Origin::kept);
        EXPECT_EQ(context->count<Category>().value(), SeedData::categories().size());
        EXPECT_EQ(context->count<Project>().value(), SeedData::projects().size());
        EXPECT_FALSE(context->hasChanges()); // everything was saved
        EXPECT_FALSE(StoreHealth::shared().failure());
    }
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didSeedStore), true);
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::didCarryPlannedDays), true);

    // The user removes every project; the next launch brings no demo back but
    // the categories it needs.
    {
        auto context = open();
        const QList<Project*> projects = context->fetch<Project>().value();
        for (Project* project : projects)
            context->remove(project);
        const QList<Category*> categories = context->fetch<Category>().value();
        for (Category* category : categories)
            context->remove(category);
        ASSERT_TRUE(context->save());
    }
    auto context = open();
    prepareBench(*context, defaults, StartupHost::app, StoreContainer::Origin::kept);
    EXPECT_EQ(context->count<Project>().value(), 0);
    EXPECT_EQ(context->count<Category>().value(), SeedData::categories().size());
}

// A bench that synced before gets its categories back from its account: a
// launch that finds it without any makes no defaults over it.
TEST_F(StartupWork, ABenchThatSyncedBeforeGetsNoDefaultsOverIt)
{
    defaults.setBool(DefaultsKeys::didSeedStore, true);
    defaults.setData(DefaultsKeys::cloudMarks,
                     CloudStore::Marks{.received = {}, .pushedFrom = {}, .user = QUuid::createUuid()}.encoded());
    auto context = open();
    prepareBench(*context, defaults, StartupHost::app, StoreContainer::Origin::kept);
    EXPECT_EQ(context->count<Category>().value(), 0);
    EXPECT_EQ(context->count<Project>().value(), 0);
}

TEST_F(StartupWork, BacklogIsFoldedAtEveryLaunchButPlansAreCarriedOnlyOnce)
{
    defaults.setBool(DefaultsKeys::didSeedStore, true);
    {
        auto context = open();
        auto* project =
            context->insert(ModelObject::make<Project>(QStringLiteral("Mine"), nullptr, Stage::building, QString(),
                                                       QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        auto task =
            ModelObject::make<ProjectTask>(QStringLiteral("Old"), QString(), TaskColumn::backlog, Priority::medium,
                                           NextKind::doIt, std::nullopt, QDateTime::currentDateTimeUtc(), 1.0);
        task->setProject(project);
        ASSERT_TRUE(context->save());
    }
    defaults.setBool(DefaultsKeys::didCarryPlannedDays, true);
    auto context = open();
    prepareBench(*context, defaults, StartupHost::app, StoreContainer::Origin::kept);
    const QList<ProjectTask*> tasks = context->fetch<ProjectTask>().value();
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0]->column(), TaskColumn::todo);
    EXPECT_EQ(context->count<PlannedDay>().value(), 0);
    EXPECT_EQ(context->count<Project>().value(), 1); // a store with projects gets no demo
}

TEST_F(StartupWork, UnderTheTestHostTheStoreAndSettingsStayAsTheyAre)
{
    auto context = open();
    prepareBench(*context, defaults, StartupHost::testHost, StoreContainer::Origin::kept);
    EXPECT_EQ(context->count<Category>().value(), 0);
    EXPECT_EQ(context->count<Project>().value(), 0);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didSeedStore));
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didCarryPlannedDays));
}

// An attachment folder the store in use knows nothing of: the old store's,
// when a damaged file was set aside or the bench runs in memory.
TEST_F(StartupWork, TheAttachmentFoldersOfAStoreSetAsideAreNeverSwept)
{
    LogRing::install();
    const QString folder = QDir(TaskAttachments::root()).filePath(uuidText(QUuid::createUuid()));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile damaged(dir.filePath(QString::fromLatin1(StoreContainer::storeFileName)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("this is not a database\n").repeated(300));
    damaged.close();

    auto [replaced, origin] = StoreContainer::openIn(dir.path(), defaults);
    ASSERT_EQ(origin, StoreContainer::Origin::replacedDamaged);
    prepareBench(*replaced, defaults, StartupHost::app, origin);
    ASSERT_GT(replaced->count<ProjectTask>().value(), 0); // the demo bench, whose tasks own no folder
    EXPECT_TRUE(QFileInfo::exists(folder));

    prepareBench(*replaced, defaults, StartupHost::app, StoreContainer::Origin::inMemory);
    EXPECT_TRUE(QFileInfo::exists(folder));

    // The next launch keeps the new store, which never had the folder: it
    // stays, and the log says where.
    auto kept = open();
    prepareBench(*kept, defaults, StartupHost::app, StoreContainer::Origin::kept);
    EXPECT_TRUE(QFileInfo::exists(folder));
    EXPECT_TRUE(LogRing::lines().last().message.contains(TaskAttachments::root()));
}

} // namespace
