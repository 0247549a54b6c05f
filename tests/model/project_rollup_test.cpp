/*
 * Checks how `ProjectRollup::forProject` picks one rollup for a project out of a hash keyed by
 * strings such as "github:Acme/Widgets". The fixture gives each test a new context with one
 * project, and the test itself attaches the remote, because the remote's provider and names decide
 * which key is looked up. The parameterized cases vary the key and the counts of one entry, and
 * the two plain tests cover competing keys and a project without a live remote.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/project_rollup.h"
#include "model/remote_source.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

class ProjectRollupTest : public testing::Test {
protected:
    // Must stay above `project`: members are initialized in declaration order, and `project` is
    // inserted through this context.
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = context->insert(ModelObject::make<Project>(
        u"Widgets"_s, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));

    RemoteSource* connectRemote()
    {
        // The remote is never inserted by hand. Setting its project is what ties it to the
        // context, so that has to happen before the local handle goes away and the raw pointer is
        // returned.
        auto remote = ModelObject::make<RemoteSource>(u"Acme"_s, u"Widgets"_s, u"R_1"_s, Provider::github);
        remote->setProject(project);
        return remote.get();
    }
};

struct RollupCase {
    const char* name;
    QString key; // the one rollup's repository key
    ProjectRollup rollup;
    bool found;
};

class RollupLookup : public ProjectRollupTest, public testing::WithParamInterface<RollupCase> {};

TEST_P(RollupLookup, FindsTheRemotesRepositoryWithPackages)
{
    const RollupCase& c = GetParam();
    connectRemote();
    // The second entry belongs to another repository and must never come back, so a lookup that
    // settles for whatever the hash holds fails in every case.
    const QHash<QString, ProjectRollup> rollups{{c.key, c.rollup}, {u"github:acme/other"_s, {.major = 5}}};

    EXPECT_EQ(ProjectRollup::forProject(rollups, *project), c.found ? std::optional(c.rollup) : std::nullopt);
}

// The letter case of the key may differ, the provider may not. A count of pending or current
// packages is enough for a rollup to be found, even with no upgrade counted.
INSTANTIATE_TEST_SUITE_P(
    Keys, RollupLookup,
    testing::Values(RollupCase{"ExactKey", u"github:Acme/Widgets"_s, {.patch = 2, .ready = 1}, true},
                    RollupCase{"OtherLetterCase", u"github:acme/widgets"_s, {.minor = 1, .ready = 3}, true},
                    RollupCase{"OtherProvider", u"gitlab:Acme/Widgets"_s, {.minor = 1}, false},
                    RollupCase{"OnlyPendingCounts", u"github:Acme/Widgets"_s, {.pending = 1}, true},
                    RollupCase{"OnlyCurrentCounts", u"github:Acme/Widgets"_s, {.current = 4}, true},
                    // Skipped, ready and blocked packages alone are not a rollup to show.
                    RollupCase{
                        "NothingCounted", u"github:Acme/Widgets"_s, {.skipped = 2, .ready = 1, .blocked = 3}, false}),
    CaseName());

// The three keys differ in letter case alone. QHash has no fixed iteration order, so the exact key
// has to be preferred or the answer could change from run to run.
TEST_F(ProjectRollupTest, ExactKeyWinsOverOtherLetterCase)
{
    connectRemote();
    const QHash<QString, ProjectRollup> rollups{{u"github:acme/widgets"_s, {.major = 1}},
                                                {u"github:ACME/WIDGETS"_s, {.major = 2}},
                                                {u"github:Acme/Widgets"_s, {.major = 3}}};

    EXPECT_EQ(ProjectRollup::forProject(rollups, *project), ProjectRollup{.major = 3});
}

TEST_F(ProjectRollupTest, IsNoneWithoutALiveRemote)
{
    const QHash<QString, ProjectRollup> rollups{{u"github:Acme/Widgets"_s, {.major = 1}}};
    EXPECT_EQ(ProjectRollup::forProject(rollups, *project), std::nullopt);

    // Attaches a remote and deletes it at once without saving, so the lookup must ignore a remote
    // that is deleted but may still be reachable from the project.
    context->remove(connectRemote());
    EXPECT_EQ(ProjectRollup::forProject(rollups, *project), std::nullopt);
}

} // namespace
