/*
 * Builds package groups from rows put in the in-memory caches, narrows them with a filter, and
 * compares titles, package order, counts and project details. The fixture reads projects, packages
 * and analyses back from the caches on each call, so a test must insert and adjust its rows before
 * it asks for groups. Bench projects come in separately as a lookup by repository. Group order and
 * package order are part of what is checked, so the expected values are lists, not sets.
 */
#include "stack_caches.h"

#include "model/bench_by_repo.h"
#include "model/bench_schema.h"
#include "model/category.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "stack/package_group.h"

using namespace Qt::StringLiterals;

namespace {

class PackageGroupTest : public StackCaches {
protected:
    // Building comes before narrowing, so what a group counts is settled while its full package
    // list is still there. Without a bench argument no repository has a bench project.
    QList<PackageGroup> groups(PackageFilter filter, const BenchByRepo& bench = {})
    {
        return PackageGroup::narrowed(PackageGroup::build(m_caches->fetch<TavrinProjectRef>().value(),
                                                          m_caches->fetch<TavrinPackage>().value(), analyses(), bench),
                                      filter);
    }

    static QStringList names(const PackageGroup& group)
    {
        QStringList names;
        for (const PackageSnapshot& snapshot : group.packages)
            names.append(snapshot.packageName);
        return names;
    }
};

// Three packages of web 10 are behind: react by a major, zod by a minor and axios by a patch
// version. Only axios has a clear analysis for that repository, so the ready filter leaves one
// group with one package, yet its behind count stays 3.
TEST_F(PackageGroupTest, GroupsFollowTheFilterWhileTheirCountsBehindDoNot)
{
    project(u"web 10"_s, u"github:acme/web10"_s);
    project(u"web 2"_s, std::nullopt);
    // An account project whose packages are all gone, as after a deletion.
    project(u"orphan"_s, u"github:acme/orphan"_s);
    package(u"react"_s, u"18.0.0"_s, u"19.0.0"_s, {}, {u"web 10"_s, u"web 2"_s});
    package(u"zod"_s, u"3.1.0"_s, u"3.2.0"_s, {}, {u"web 10"_s});
    package(u"axios"_s, u"1.0.0"_s, u"1.0.1"_s, {}, {u"web 10"_s});
    package(u"vite"_s, u"5.0.0"_s, u"5.0.0"_s, {}, {u"web 2"_s});
    // Lower case differs: not a match, so the package is on no project.
    auto* loose = package(u"crate"_s, u"0.1.0"_s, u"0.2.0"_s, {}, {u"Web 2"_s});
    loose->setRegistry(u"maven"_s);
    analysis(u"github:acme/web10"_s, u"axios"_s, u"clear"_s);
    // This verdict belongs to a repository that no project here has, so react must not become
    // blocked or ready through it.
    analysis(u"github:acme/deleted"_s, u"react"_s, u"blocked_no_path"_s);

    struct Case {
        PackageFilter filter;
        QList<std::pair<QString, QStringList>> shown;
    };
    // Groups come with the higher behind count first: web 10 has 3, Unassigned and web 2 have 1
    // each. Under the outdated filter web 2 loses vite, which is current, and under the ready
    // filter groups left without packages vanish.
    const Case cases[] = {
        {PackageFilter::all,
         {{u"web 10"_s, {u"react"_s, u"zod"_s, u"axios"_s}},
          {u"Unassigned"_s, {u"crate"_s}},
          {u"web 2"_s, {u"react"_s, u"vite"_s}}}},
        {PackageFilter::outdated,
         {{u"web 10"_s, {u"react"_s, u"zod"_s, u"axios"_s}}, {u"Unassigned"_s, {u"crate"_s}}, {u"web 2"_s, {u"react"_s}}}},
        {PackageFilter::ready, {{u"web 10"_s, {u"axios"_s}}}},
    };
    for (const Case& test : cases) {
        QList<std::pair<QString, QStringList>> shown;
        for (const PackageGroup& group : groups(test.filter))
            shown.append({group.title, names(group)});
        EXPECT_EQ(shown, test.shown) << int(test.filter);
    }
    // Despite the variable's name this is the ready list, where web 10 shows axios alone.
    const QList<PackageGroup> all = groups(PackageFilter::ready);
    EXPECT_EQ(all.first().behind, 3) << "counted before the filter";
    // A group with a repository but no matching bench project carries the name and repository key
    // needed to adopt it.
    EXPECT_EQ(all.first().adoptable, (PackageGroup::Adoptable{u"web 10"_s, u"github:acme/web10"_s}));
    const QList<PackageGroup> every = groups(PackageFilter::all);
    EXPECT_EQ(every.last().subtitle, std::nullopt) << "no repository, no subtitle";
    // Web 2 has no repository, so there is nothing to adopt.
    EXPECT_FALSE(every.last().adoptable);
}

TEST_F(PackageGroupTest, ABenchProjectNamesItsGroupAndLendsItsHue)
{
    // The bench rows live in a context of their own, apart from the caches, and the test keeps it
    // open while it uses the category and project pointers.
    auto benchContext = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}});
    ASSERT_TRUE(benchContext);
    Category* category =
        (*benchContext)->insert(ModelObject::make<Category>(u"Work"_s, 3, 0, Category::GitHubLinks::no));
    Project* harbor = (*benchContext)->insert(ModelObject::make<Project>(
        u"Harbor"_s, category, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    // The remote is spelled Acme/Harbor and the account key acme/harbor; they still have to meet.
    harbor->setRemote((*benchContext)->insert(ModelObject::make<RemoteSource>(u"Acme"_s, u"Harbor"_s, QString(), Provider::github)));
    const TavrinProjectRef* ref = project(u"harbor-account"_s, u"github:acme/harbor"_s);
    package(u"react"_s, u"18.0.0"_s, u"19.0.0"_s, {}, {u"harbor-account"_s});

    const QList<PackageGroup> shown = groups(PackageFilter::all, BenchByRepo(QList<Project*>{harbor}));
    ASSERT_EQ(shown.size(), 1);
    // The group keeps the account project's identity even when the bench project supplies the
    // title. The account name then moves to the subtitle.
    EXPECT_EQ(shown[0].id, ref->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(shown[0].title, u"Harbor"_s);
    EXPECT_EQ(shown[0].subtitle, u"harbor-account"_s);
    EXPECT_EQ(shown[0].hue, category->hue().border);
    EXPECT_FALSE(shown[0].adoptable);
    // The same rows without a bench project become adoptable, which shows that the match alone had
    // ruled it out.
    EXPECT_TRUE(groups(PackageFilter::all, BenchByRepo()).first().adoptable);
}

TEST_F(PackageGroupTest, NamesMatchExactlyAndASkippedVersionIsNoJump)
{
    project(u"web 10"_s, u"github:acme/web10"_s);
    project(u"web 2"_s, u"github:acme/web2"_s);
    project(u"Alpha"_s, std::nullopt);
    project(u"empty"_s, u"github:acme/empty"_s);
    package(u"zod"_s, u"1.0.0"_s, u"1.0.1"_s, {}, {u"web 10"_s, u"web 2"_s});
    package(u"react"_s, u"18.0.0"_s, u"19.0.0"_s, {}, {u"web 10"_s});
    package(u"axios"_s, u"1.0.0"_s, u"1.0.0"_s, {}, {u"web 10"_s});
    package(u"lodash"_s, u"4.0.0"_s, u"4.1.0"_s, {}, {u"Web 2"_s});
    package(u"left-pad"_s, u"1.0.0"_s, u"1.0.0"_s, {}, {u"alpha"_s});
    // Chalk would be a major jump from 4.0.0 to 5.0.0, but 5.0.0 is the skipped version, so Alpha
    // is 0 behind and still has its group.
    TavrinPackage* skipped = package(u"chalk"_s, u"4.0.0"_s, u"5.0.0"_s, {}, {u"Alpha"_s});
    skipped->setSkippedVersion(u"5.0.0"_s);

    // Each group is flattened to its title, behind count and package names, so one comparison
    // covers order, counts and membership. In web 10, react leads zod although zod was inserted
    // first, because a major jump goes before a patch.
    QStringList shown;
    for (const PackageGroup& group : groups(PackageFilter::all))
        shown.append(group.title + u" "_s + QString::number(group.behind) + u": "_s + names(group).join(u","_s));
    // "Web 2" and "alpha" claim nothing, so their packages are unassigned; a
    // project with nothing watched has no group.
    EXPECT_EQ(shown, (QStringList{u"web 10 2: react,zod,axios"_s, u"Unassigned 1: lodash,left-pad"_s,
                                  u"web 2 1: zod"_s, u"Alpha 0: chalk"_s}));
}

TEST_F(PackageGroupTest, NothingWatchedGivesNoGroup)
{
    project(u"web"_s, u"github:acme/web"_s);
    // With no packages there is not even an Unassigned group.
    EXPECT_TRUE(groups(PackageFilter::all).isEmpty());
}

} // namespace
