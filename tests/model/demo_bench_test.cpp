#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/tombstone.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/store/store_health.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 day = 86'400;

QStringList names(const QList<Project*>& projects)
{
    QStringList out;
    for (const Project* project : projects)
        out.append(project->name());
    return out;
}

Project* projectNamed(const ModelContext& context, const QString& name)
{
    const auto found = context.fetch<Project>([&](const Project& p) { return p.name() == name; }).value();
    return found.size() == 1 ? found.first() : nullptr;
}

ProjectTask* taskTitled(const Project& project, const QString& title)
{
    for (ProjectTask* task : project.tasks())
        if (task->title() == title)
            return task;
    return nullptr;
}

std::shared_ptr<Project> userProject(const QString& name, Category* category = nullptr)
{
    return ModelObject::make<Project>(name, category, Stage::idea, QString(), QDateTime::currentDateTimeUtc(),
                                      std::nullopt, QString());
}

// A bench store on disk and its settings, launched the way start-up does it.
class DemoBench : public testing::Test {
protected:
    QString storePath() const { return folder.filePath(u"default.store"_s); }

    std::unique_ptr<ModelContext> reopen() { return openBench(storePath()); }

    // Categories, the demo once, then the one save of every launch.
    void launch(ModelContext& context)
    {
        const auto categories = SeedData::categoriesByName(context);
        ASSERT_TRUE(categories.has_value());
        ASSERT_TRUE(SeedData::seedIfNeeded(context, defaults, *categories, seededAt).has_value());
        ASSERT_TRUE(saveBench(context));
    }

    bool flag() const { return defaults.boolValue(DefaultsKeys::didSeedStore).value_or(false); }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    const QDateTime seededAt{QDate(2025, 9, 1), QTime(10, 0), Qt::UTC};
};

TEST_F(DemoBench, FirstLaunchSeedsTheDefaultCategoriesAndTheTwelveProjectsOnce)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    launch(*reopen());
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(flag());

    auto context = reopen();
    QList<Category*> categories = all<Category>(*context);
    std::ranges::sort(categories, {}, &Category::sortIndex);
    const QStringList expectedCategories{u"Sculpture"_s, u"Electronics"_s, u"Print"_s,     u"Software"_s,
                                         u"Woodwork"_s,  u"Metalwork"_s,   u"Electrical"_s};
    ASSERT_EQ(categories.size(), expectedCategories.size());
    for (int position = 0; position < categories.size(); ++position) {
        const Category* category = categories[position];
        EXPECT_EQ(category->name(), expectedCategories[position]);
        EXPECT_EQ(category->sortIndex(), position);
        EXPECT_EQ(category->hueIndex(), position);
        EXPECT_EQ(category->linksToGitHub(), category->name() == u"Software"_s) << category->name().toStdString();
    }

    struct Row {
        QString name;
        QString category;
        Stage stage;
        QString closing;
        std::optional<int> completedDaysAgo;
        int tasks;
    };
    const QList<Row> expected{
        {u"Salt Cedar Torso"_s, u"Sculpture"_s, Stage::idea, {}, {}, 3},
        {u"Field Recorder Mk II"_s, u"Electronics"_s, Stage::idea, {}, {}, 5},
        {u"Letterpress Almanac"_s, u"Print"_s, Stage::idea, {}, {}, 2},
        {u"Tavrin Site Rebuild"_s, u"Software"_s, Stage::planning, {}, {}, 8},
        {u"Kiln Shed"_s, u"Woodwork"_s, Stage::planning, {}, {}, 6},
        {u"Tide Clock"_s, u"Electronics"_s, Stage::planning, {}, {}, 6},
        {u"Tavrin"_s, u"Software"_s, Stage::building, {}, {}, 8},
        {u"Copper Bowl Set"_s, u"Metalwork"_s, Stage::building, {}, {}, 5},
        {u"Basement Studio Wiring"_s, u"Electrical"_s, Stage::building, {}, {}, 6},
        {u"Walnut Hall Bench"_s, u"Woodwork"_s, Stage::done, u"oiled and delivered"_s, 13, 0},
        {u"Zine Issue 04"_s, u"Print"_s, Stage::done, u"150 copies out"_s, 36, 0},
        {u"Shop Dust Sensor"_s, u"Electronics"_s, Stage::done, u"running in the shop"_s, 85, 0},
    };
    const QList<Project*> projects = all<Project>(*context);
    ASSERT_EQ(projects.size(), expected.size());
    for (int i = 0; i < projects.size(); ++i) {
        const Project* project = projects[i];
        const Row& row = expected[i];
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(project->name(), row.name);
        ASSERT_NE(project->category(), nullptr);
        EXPECT_EQ(project->category()->name(), row.category);
        EXPECT_EQ(project->stage(), row.stage);
        EXPECT_EQ(project->closingNote(), row.closing);
        EXPECT_EQ(project->detail().isEmpty(), row.stage == Stage::done);
        std::optional<QDateTime> completedAt;
        if (row.completedDaysAgo)
            completedAt = seededAt.addSecs(-*row.completedDaysAgo * day);
        EXPECT_EQ(project->completedAt(), completedAt);
        EXPECT_EQ(project->tasks().size(), row.tasks);
        // Made with the clock, not with the seeding time.
        EXPECT_GE(project->createdAt(), before);
        EXPECT_LE(project->createdAt(), after);
    }
    EXPECT_EQ(all<ProjectTask>(*context).size(), 49);
    // The samples speak of this computer as it is: a Linux desktop.
    const QRegularExpression otherDesktop(u"\\b(Mac|macOS|Finder|Dock)\\b"_s);
    for (const Project* project : projects) {
        EXPECT_FALSE(project->detail().contains(otherDesktop)) << project->detail().toStdString();
        for (const ProjectTask* task : project->tasks())
            EXPECT_FALSE((task->title() + u' ' + task->note()).contains(otherDesktop)) << task->title().toStdString();
    }
    EXPECT_EQ(projectNamed(*context, u"Tavrin"_s)->detail(),
              u"Linux app that keeps my projects and my repos in one place, so the next action is never buried."_s);
    EXPECT_EQ(projectNamed(*context, u"Letterpress Almanac"_s)->detail(),
              u"A 48-page letterpress almanac for next year \u2014 one spread per month, printed on the Vandercook."_s);
    EXPECT_EQ(
        projectNamed(*context, u"Kiln Shed"_s)->detail(),
        u"A 10\u00D712 shed off the back fence for the kiln, with the ventilation and clearances the code wants."_s);

    // The next launch finds everything in place and makes nothing.
    launch(*context);
    auto again = reopen();
    EXPECT_EQ(all<Category>(*again).size(), 7);
    EXPECT_EQ(all<Project>(*again).size(), 12);
    EXPECT_EQ(all<ProjectTask>(*again).size(), 49);
}

TEST_F(DemoBench, TasksAreDatedFromTheSeedingTimeAndOrderedAsListed)
{
    auto context = openBench();
    launch(*context);

    const Project* tavrin = projectNamed(*context, u"Tavrin"_s);
    ASSERT_NE(tavrin, nullptr);
    const QList<ProjectTask*> tasks = tavrin->tasks();
    ASSERT_EQ(tasks.size(), 8);
    for (int i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i]->sortIndex(), i);
        EXPECT_EQ(tasks[i]->createdAt(), seededAt.addSecs(-(8 - i) * 60));
    }
    const ProjectTask* overdue = tasks.first();
    EXPECT_EQ(overdue->title(), u"Ship the board view"_s);
    EXPECT_EQ(overdue->due(), seededAt.addSecs(-2 * day));

    const Project* recorder = projectNamed(*context, u"Field Recorder Mk II"_s);
    ASSERT_NE(recorder, nullptr);
    const ProjectTask* waiting = taskTitled(*recorder, u"Waiting on the preamp datasheet"_s);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->column(), TaskColumn::doing);
    EXPECT_EQ(waiting->priority(), Priority::medium);
    EXPECT_EQ(waiting->nextKind(), NextKind::blocked);
    EXPECT_EQ(waiting->note(), u"Emailed the vendor Aug 29"_s);
    EXPECT_EQ(waiting->due(), seededAt.addSecs(4 * day));
    EXPECT_EQ(waiting->project(), recorder);

    const ProjectTask* plain = taskTitled(*projectNamed(*context, u"Salt Cedar Torso"_s), u"Build the armature"_s);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->column(), TaskColumn::todo);
    EXPECT_EQ(plain->priority(), Priority::medium);
    EXPECT_EQ(plain->nextKind(), NextKind::doIt);
    EXPECT_TRUE(plain->note().isEmpty());
    EXPECT_EQ(plain->due(), std::nullopt);
}

TEST_F(DemoBench, AStoreEmptiedAfterSeedingGetsCategoriesAgainButNoDemo)
{
    {
        auto context = reopen();
        launch(*context);
        for (Project* project : all<Project>(*context))
            context->remove(project);
        for (Category* category : all<Category>(*context))
            context->remove(category);
        ASSERT_TRUE(saveBench(*context));
    }
    auto context = reopen();
    launch(*context);
    EXPECT_EQ(all<Category>(*context).size(), 7);
    EXPECT_TRUE(all<Project>(*context).isEmpty());
}

TEST_F(DemoBench, AStoreWithProjectsGetsNoDemoAndIsMarkedSeeded)
{
    auto context = openBench();
    context->insert(userProject(u"Mine"_s));
    launch(*context);
    EXPECT_EQ(names(all<Project>(*context)), QStringList{u"Mine"_s});
    EXPECT_TRUE(flag());
}

TEST_F(DemoBench, UserCategoriesReceiveTheDemoByNameAndNoDefaultsAreMade)
{
    auto context = openBench();
    Category* print = context->insert(ModelObject::make<Category>(u"Print"_s, 9, 0, Category::GitHubLinks::no));
    context->insert(ModelObject::make<Category>(u"Print"_s, 10, 1, Category::GitHubLinks::no));
    launch(*context);

    EXPECT_EQ(all<Category>(*context).size(), 2);
    for (const Project* project : all<Project>(*context)) {
        const bool inPrint = project->name() == u"Letterpress Almanac"_s || project->name() == u"Zine Issue 04"_s;
        EXPECT_EQ(project->category(), inPrint ? print : nullptr) << project->name().toStdString();
    }
}

TEST_F(DemoBench, OnlyUntouchedDemoProjectsAreRemoved)
{
    {
        auto context = reopen();
        launch(*context);
        projectNamed(*context, u"Kiln Shed"_s)->setName(u"Kiln shed"_s);
        auto remote = ModelObject::make<RemoteSource>(u"me"_s, u"tide"_s, u"R_1"_s, Provider::github);
        remote->setProject(projectNamed(*context, u"Tide Clock"_s));
        auto review = ModelObject::make<ReviewRecord>(u"PR_1"_s, u"abc"_s);
        review->setProject(projectNamed(*context, u"Copper Bowl Set"_s));
        // Working on a demo project does not make it the user's.
        Project* tavrin = projectNamed(*context, u"Tavrin"_s);
        tavrin->setStage(Stage::ongoing);
        tavrin->setDetail(u"Mine now"_s);
        tavrin->tasks().first()->setTitle(u"Ship it"_s);
        context->insert(userProject(u"Lathe Restoration"_s));
        // A default category the user renamed is theirs; one they made is too.
        projectNamed(*context, u"Basement Studio Wiring"_s)->category()->setName(u"Wiring"_s);
        context->insert(ModelObject::make<Category>(u"Pottery"_s, 2, 7, Category::GitHubLinks::no));
        ASSERT_TRUE(saveBench(*context));
    }
    auto context = reopen();
    const QStringList untouched{
        u"Salt Cedar Torso"_s, u"Field Recorder Mk II"_s,   u"Letterpress Almanac"_s, u"Tavrin Site Rebuild"_s,
        u"Tavrin"_s,           u"Basement Studio Wiring"_s, u"Walnut Hall Bench"_s,   u"Zine Issue 04"_s,
        u"Shop Dust Sensor"_s};
    EXPECT_EQ(names(SeedData::demoProjects(*context)), untouched);

    EXPECT_EQ(SeedData::removeDemo(*context), untouched.size());
    EXPECT_FALSE(context->hasChanges());

    auto after = reopen();
    EXPECT_EQ(names(all<Project>(*after)),
              (QStringList{u"Kiln shed"_s, u"Tide Clock"_s, u"Copper Bowl Set"_s, u"Lathe Restoration"_s}));
    EXPECT_EQ(all<ProjectTask>(*after).size(), 6 + 6 + 5);
    // The samples are the projects: every category stays, emptied or not.
    QStringList categoryNames;
    for (const Category* category : all<Category>(*after))
        categoryNames.append(category->name());
    categoryNames.sort();
    EXPECT_EQ(categoryNames, (QStringList{u"Electronics"_s, u"Metalwork"_s, u"Pottery"_s, u"Print"_s,
                                          u"Sculpture"_s, u"Software"_s, u"Wiring"_s, u"Woodwork"_s}));
    // One deletion record per removed project and per task it took along.
    EXPECT_EQ(all<Tombstone>(*after).size(), untouched.size() + (49 - 17));
}

TEST_F(DemoBench, RemovingWithNoDemoLeftGivesZeroAndStillSaves)
{
    auto context = openBench();
    context->insert(userProject(u"Lathe Restoration"_s));
    EXPECT_TRUE(SeedData::demoProjects(*context).isEmpty());
    EXPECT_EQ(SeedData::removeDemo(*context), 0);
    EXPECT_FALSE(context->hasChanges());
}

// A store that cannot be read, or one that only stands in for the store on
// disk, is never seeded, and the flag stays unset so the real store still
// receives the demo once it can be used.
class DemoBenchUnreadable : public DemoBench {
protected:
    static std::unique_ptr<ModelContext> storeOf(const EntityDescription& only)
    {
        auto context = ModelContext::open({StoreConfiguration{u"bench"_s, QString(), {&only}}});
        EXPECT_TRUE(context.has_value());
        return context ? std::move(*context) : nullptr;
    }

    void TearDown() override { StoreHealth::shared().setInMemoryReason(std::nullopt); }
};

TEST_F(DemoBenchUnreadable, CategoriesThatCannotBeFetchedStopTheSeeding)
{
    auto context = storeOf(Project::entityDescription());
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(SeedData::categoriesByName(*context).has_value());
    EXPECT_TRUE(context->insertedObjects().isEmpty());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didSeedStore));
}

TEST_F(DemoBenchUnreadable, ProjectsThatCannotBeCountedAreNotSeededAndTheFlagStaysUnset)
{
    auto context = storeOf(Category::entityDescription());
    ASSERT_NE(context, nullptr);
    // Categories can be read here, so the defaults are there for the projects.
    const auto categories = SeedData::categoriesByName(*context);
    ASSERT_TRUE(categories.has_value());
    const qsizetype categoriesMade = context->insertedObjects().size();

    EXPECT_FALSE(SeedData::seedIfNeeded(*context, defaults, *categories, seededAt).has_value());
    EXPECT_EQ(context->insertedObjects().size(), categoriesMade);
    for (const Category* category : all<Category>(*context))
        EXPECT_TRUE(category->projects().isEmpty());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didSeedStore));
}

TEST_F(DemoBenchUnreadable, AStandInStoreInMemoryIsNotSeeded)
{
    StoreHealth::shared().setInMemoryReason(u"The store could not be opened."_s);
    auto context = openBench();
    launch(*context);
    EXPECT_TRUE(all<Category>(*context).isEmpty());
    EXPECT_TRUE(all<Project>(*context).isEmpty());
    EXPECT_FALSE(defaults.contains(DefaultsKeys::didSeedStore));
}

} // namespace
