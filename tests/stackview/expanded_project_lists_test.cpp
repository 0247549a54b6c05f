/*
 * Files one package of the project web, and at most one analysis, in a fresh store, then asks
 * ExpandedProjectLists how that package is listed. The test body reduces the lists to a single
 * group name and compares it, the package's command and hasReady() with the expected row. As the
 * store holds one package, a non-empty list stands for that package.
 */
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "platform/store/model_context.h"
#include "stackview/expanded_project_lists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct ReadyCase {
    const char* name;
    QString registry;
    QString packageName;
    bool batchSafe;
    // With nullopt no analysis is inserted, so batchSafe plays no part in that row; noVerdict is
    // such a case.
    std::optional<QString> state;
    // Where the package shows: "batch", "own" (listed with its own line),
    // "alone" (one at a time) or "" (not ready).
    QString group;
    std::optional<QString> command;
};

class ExpandedProjectListsTest : public testing::TestWithParam<ReadyCase> {};

} // namespace

TEST_P(ExpandedProjectListsTest, ReadyPackagesOfEveryRegistryShowWithTheirOwnLines)
{
    const ReadyCase& c = GetParam();
    auto context = std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
    const QString repo = u"github:acme/web"_s;
    auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), c.packageName);
    package->setRegistry(c.registry);
    package->setInstalledVersion(u"1.0.0"_s);
    package->setLatestVersion(u"2.0.0"_s);
    package->setProjects({u"web"_s});
    context->insert(package);
    if (c.state) {
        auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), repo, c.packageName);
        analysis->setStateRaw(*c.state);
        analysis->setBatchSafe(c.batchSafe);
        context->insert(analysis);
    }
    const ExpandedProjectLists lists = ExpandedProjectLists::of(*context, u"web"_s, repo);
    // Has to stop the test on failure, as the lines below call first(), which needs a non-empty
    // list.
    ASSERT_EQ(lists.attached.size(), 1);
    QString group;
    // The batch is asked about first, so it wins over the other lists. For cargoAlone it answers
    // no, readyOnTheirOwn is empty and oneAtATime is not, which gives "alone".
    if (lists.isInBatch(lists.attached.first()))
        group = u"batch"_s;
    else if (!lists.readyOnTheirOwn.isEmpty())
        group = u"own"_s;
    else if (!lists.oneAtATime.isEmpty())
        group = u"alone"_s;
    EXPECT_EQ(group, c.group);
    // Compared as optionals, so having no command differs from an empty one. A ready package can
    // lack a command: unknownRegistry expects "own" together with nullopt.
    EXPECT_EQ(ExpandedProjectLists::singleCommand(lists.attached.first()), c.command);
    EXPECT_EQ(lists.hasReady(), !c.group.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Registries, ExpandedProjectListsTest,
    testing::Values(
        ReadyCase{"npmBatch", u"npm"_s, u"react"_s, true, u"clear"_s, u"batch"_s, u"npm install react@2.0.0"_s},
        ReadyCase{"pypiOwnLine", u"pypi"_s, u"django"_s, true, u"clear"_s, u"own"_s, u"pip install django==2.0.0"_s},
        ReadyCase{"cargoAlone", u"cargo"_s, u"serde"_s, false, u"clear"_s, u"alone"_s,
                  u"cargo update -p serde --precise 2.0.0"_s},
        // A registry Tavrin has no manager for is listed, with no line to run.
        ReadyCase{"unknownRegistry", u"conda"_s, u"numpy"_s, true, u"clear"_s, u"own"_s, std::nullopt},
        // A name the command rules refuse never becomes a line, in the batch or alone.
        ReadyCase{"refusedName", u"npm"_s, u"-rf"_s, true, u"clear"_s, u"own"_s, std::nullopt},
        ReadyCase{"noVerdict", u"npm"_s, u"lodash"_s, true, std::nullopt, QString(), std::nullopt},
        ReadyCase{"blocked", u"npm"_s, u"vite"_s, true, u"blocked_no_path"_s, QString(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
