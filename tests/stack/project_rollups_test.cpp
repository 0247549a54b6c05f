/*
 * Counts, for each repository, how many of its project's packages are behind by a major, minor or
 * patch version, current, pending or skipped, and how many are ready or blocked. Tests insert
 * projects, packages and analyses into the in-memory caches and then compare the whole hash, so an
 * unexpected repository fails as surely as a wrong count. Packages reach a project by its name,
 * while analyses reach it by the repository key.
 */
#include "stack/project_rollups.h"
#include "stack_caches.h"

using namespace Qt::StringLiterals;

namespace {

const QString web = u"github:acme/web"_s;

class ProjectRollupsTest : public StackCaches {
protected:
    // Puts the package on the project named Web unless told otherwise, so a test must also insert
    // that project for the package to count.
    TavrinPackage* used(const QString& name, std::optional<QString> installed, std::optional<QString> latest,
                        const QStringList& projects = {u"Web"_s})
    {
        return package(name, std::move(installed), std::move(latest), {}, projects);
    }

    QHash<QString, ProjectRollup> rollups() const { return projectRollups(*m_caches); }
};

// Eight packages count here, and 1 major, 1 minor, 2 patch, 3 current and 1 pending add up to
// those eight. The skipped one is therefore counted twice, as current and as skipped.
TEST_F(ProjectRollupsTest, CountsEachPackageOfTheRepositoryByJumpAndVerdict)
{
    project(u"Web"_s, web);
    used(u"ready-major"_s, u"1.0.0"_s, u"2.0.0"_s);
    analysis(web, u"ready-major"_s, u"clear"_s);
    used(u"blocked-minor"_s, u"1.0.0"_s, u"1.1.0"_s);
    analysis(web, u"blocked-minor"_s, u"blocked_no_path"_s);
    used(u"unjudged-patch"_s, u"1.0.0"_s, u"1.0.1"_s);
    // A clear verdict for another repository must not make this patch ready, and that repository
    // gets no entry, having no project.
    analysis(u"github:acme/other"_s, u"unjudged-patch"_s, u"clear"_s);
    used(u"unknown-patch"_s, u"1.0.0"_s, u"1.0.2"_s);
    analysis(web, u"unknown-patch"_s, u"unknown"_s);
    used(u"current"_s, u"3.0.0"_s, u"3.0.0"_s);
    // With no installed version there is no jump to measure, so this one falls under current.
    used(u"not-installed"_s, std::nullopt, u"3.0.0"_s);
    TavrinPackage* skipped = used(u"skipped"_s, u"1.0.0"_s, u"2.0.0"_s);
    skipped->setSkippedVersion(u"2.0.0"_s);
    // The verdict is clear, but a skipped version is no upgrade on offer, so ready stays at 1.
    analysis(web, u"skipped"_s, u"clear"_s);
    TavrinAnalysis* pendingAnalysis = analysis(web, u"pending"_s, u"clear"_s);
    used(u"pending"_s, u"1.0.0"_s, std::nullopt);
    TavrinPackage* node = used(u"node"_s, u"18"_s, u"22"_s);
    // Runtimes are left out of the counts.
    node->setRegistry(u"runtime"_s);
    // Neither name fits: web differs from Web in letter case, and no project is called Site.
    used(u"elsewhere"_s, u"1.0.0"_s, u"2.0.0"_s, {u"web"_s, u"Site"_s});
    TavrinPackage* gone = used(u"gone"_s, u"1.0.0"_s, u"2.0.0"_s);
    m_caches->remove(gone);
    ASSERT_TRUE(pendingAnalysis);

    const ProjectRollup expected{
        .major = 1, .minor = 1, .patch = 2, .current = 3, .pending = 1, .skipped = 1, .ready = 1, .blocked = 1};
    EXPECT_EQ(rollups(), (QHash<QString, ProjectRollup>{{web, expected}}));
}

// NoRepo has no key to be listed under and Empty has no package. Runtimes has one, though it is
// not counted, so its entry exists with zeros throughout.
TEST_F(ProjectRollupsTest, OnlyProjectsWithARepositoryAndPackagesHaveAnEntry)
{
    project(u"NoRepo"_s, std::nullopt);
    project(u"Empty"_s, u"github:acme/empty"_s);
    project(u"Runtimes"_s, u"github:acme/runtimes"_s);
    used(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s, {u"NoRepo"_s});
    TavrinPackage* node = used(u"node"_s, u"18"_s, u"22"_s, {u"Runtimes"_s});
    node->setRegistry(u"runtime"_s);
    EXPECT_EQ(rollups(), (QHash<QString, ProjectRollup>{{u"github:acme/runtimes"_s, ProjectRollup{}}}));
}

// Both projects share one key, and their counts are not added: the major jump of kit is gone and
// only lib's current remains.
TEST_F(ProjectRollupsTest, ALaterProjectOfTheSameRepositoryWins)
{
    project(u"First"_s, web);
    project(u"Second"_s, web);
    used(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s, {u"First"_s});
    used(u"lib"_s, u"1.0.0"_s, u"1.0.0"_s, {u"Second"_s});
    EXPECT_EQ(rollups(), (QHash<QString, ProjectRollup>{{web, ProjectRollup{.current = 1}}}));
}

// The per-project versions are keyed by project name here and take precedence over the installed
// 1.0.0. Web is at 2.0.0 and so current, while Site goes from 1.5.0 to 2.0.0, a major jump.
TEST_F(ProjectRollupsTest, UsesTheProjectsOwnVersionOfAPackage)
{
    project(u"Web"_s, web);
    project(u"Site"_s, u"github:acme/site"_s);
    package(u"kit"_s, u"1.0.0"_s, u"2.0.0"_s, {{u"Web"_s, u"2.0.0"_s}, {u"Site"_s, u"1.5.0"_s}}, {u"Web"_s, u"Site"_s});
    EXPECT_EQ(rollups(), (QHash<QString, ProjectRollup>{{web, ProjectRollup{.current = 1}},
                                                        {u"github:acme/site"_s, ProjectRollup{.major = 1}}}));
}

} // namespace
