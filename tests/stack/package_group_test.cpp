#include "model/bench_by_repo.h"
#include "model/tavrin_project_ref.h"
#include "stack/package_group.h"
#include "stack_caches.h"

using namespace Qt::StringLiterals;

namespace {

class PackageGroupTest : public StackCaches {
protected:
    QList<PackageGroup> groups(PackageFilter filter) const
    {
        return PackageGroup::groups(m_caches->fetch<TavrinProjectRef>().value_or(QList<TavrinProjectRef*>()),
                                    m_caches->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()), analyses(),
                                    BenchByRepo(), filter);
    }

    static QStringList titles(const QList<PackageGroup>& groups)
    {
        QStringList shown;
        for (const PackageGroup& group : groups) {
            QStringList names;
            for (const PackageSnapshot& snapshot : group.packages)
                names.append(snapshot.packageName);
            shown.append(group.title + u" "_s + QString::number(group.behind) + u": "_s + names.join(u","_s));
        }
        return shown;
    }
};

} // namespace

TEST_F(PackageGroupTest, GroupsByProjectFurthestBehindFirstWithTheUnclaimedLast)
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
    TavrinPackage* skipped = package(u"chalk"_s, u"4.0.0"_s, u"5.0.0"_s, {}, {u"Alpha"_s});
    skipped->setSkippedVersion(u"5.0.0"_s);

    const QList<PackageGroup> all = groups(PackageFilter::all);
    // Names match exactly: "Web 2" and "alpha" claim nothing, so their packages
    // are unassigned; a skipped latest version is no jump.
    EXPECT_EQ(titles(all), (QStringList{u"web 10 2: react,zod,axios"_s, u"Unassigned 1: lodash,left-pad"_s,
                                        u"web 2 1: zod"_s, u"Alpha 0: chalk"_s}));
    EXPECT_EQ(all[0].subtitle, u"github:acme/web10"_s);
    EXPECT_EQ(all[0].adoptable, (PackageGroup::Adoptable{u"web 10"_s, u"github:acme/web10"_s}));
    EXPECT_FALSE(all[3].subtitle.has_value());
    EXPECT_FALSE(all[3].adoptable.has_value());
    EXPECT_EQ(all[1].id, PackageGroup::unassignedID);

    // The filter hides packages and whole groups, but not their count behind.
    EXPECT_EQ(titles(groups(PackageFilter::outdated)),
              (QStringList{u"web 10 2: react,zod"_s, u"Unassigned 1: lodash"_s, u"web 2 1: zod"_s}));
    analysis(u"github:acme/web10"_s, u"react"_s, u"clear"_s);
    EXPECT_EQ(titles(groups(PackageFilter::ready)), QStringList{u"web 10 2: react"_s});
}

TEST_F(PackageGroupTest, NothingWatchedGivesNoGroup)
{
    project(u"web"_s, u"github:acme/web"_s);
    EXPECT_TRUE(groups(PackageFilter::all).isEmpty());
}
