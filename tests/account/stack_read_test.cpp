#include "account_fixture.h"

#include "model/cache_schema.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_briefing.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class StackReadTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto opened = ModelContext::open({StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        caches = std::move(*opened);
    }

    std::expected<TavrinClient::StackCounts, SupabaseError> readStack()
    {
        return run<TavrinClient::StackCounts>(
            [&](TavrinClient& client, QObject* context, auto done) { client.readStack(*caches, context, done); });
    }

    // A small stack in every table, two projects of which the profile scans one.
    void seedStack(const QJsonValue& scanRepos)
    {
        ASSERT_TRUE(standIn->insertRows(
            userID, "tavrin_packages",
            {QJsonObject{{u"package_name"_s, u"react"_s}, {u"latest_version"_s, u"19.0.0"_s},
                         {u"versions_by_repo"_s, QJsonObject{{u"github:acme/web"_s, u"18.2.0"_s}, {u"github:acme/api"_s, QJsonValue()}}},
                         {u"last_checked"_s, u"2026-03-01T12:30:05.123456+00:00"_s}},
             QJsonObject{{u"package_name"_s, u"left-pad"_s}, {u"name"_s, u"Left pad"_s}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                        {QJsonObject{{u"name"_s, u"web"_s}, {u"repo"_s, u"github:acme/web"_s}},
                                         QJsonObject{{u"name"_s, u"other"_s}, {u"repo"_s, u"github:Acme/Other"_s}},
                                         QJsonObject{{u"name"_s, u"loose"_s}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services", {QJsonObject{{u"service_id"_s, u"github"_s}}}));
        ASSERT_TRUE(standIn->insertRows(
            userID, "tavrin_analyses",
            {QJsonObject{{u"repo"_s, u"github:acme/web"_s}, {u"package_name"_s, u"react"_s}, {u"state"_s, u"clear"_s},
                         {u"upgrade_plan"_s, QJsonArray{QJsonObject{{u"name"_s, u"react"_s}, {u"to"_s, u"19.0.0"_s}}}}}}));
        ASSERT_TRUE(standIn->insertRows(
            userID, "tavrin_briefings",
            {QJsonObject{{u"registry"_s, u"npm"_s}, {u"name"_s, u"react"_s}, {u"version"_s, u"19.0.0"_s},
                         {u"summary"_s, QJsonObject{{u"breaking"_s, QJsonArray{QJsonObject{{u"title"_s, u"No more propTypes"_s}}}}}}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_lockfiles",
                                        {QJsonObject{{u"repo"_s, u"github:acme/web"_s}, {u"registry"_s, u"npm"_s}},
                                         QJsonObject{{u"repo"_s, u"github:acme/web"_s}, {u"registry"_s, u"runtime"_s},
                                                     {u"runtime"_s, QJsonObject{{u"node"_s, u"22"_s}}}}}));
        QJsonObject profile{{u"id"_s, QString::fromLatin1(userID)}};
        if (!scanRepos.isUndefined())
            profile.insert(u"scan_repos"_s, scanRepos);
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_profile", {profile}));
    }

    template <typename Object> QList<Object*> all() const { return caches->fetch<Object>().value(); }

    QMap<QString, bool> scanMarks() const
    {
        QMap<QString, bool> marks;
        for (const TavrinProjectRef* project : all<TavrinProjectRef>())
            marks.insert(project->name(), project->isScanned());
        return marks;
    }

    std::unique_ptr<ModelContext> caches;
};

TEST_F(StackReadTest, TheStackFillsEveryCacheAndMarksTheScannedRepositories)
{
    seedStack(QJsonArray{u"acme/web"_s, u"github:acme/other"_s});
    const auto counts = readStack();
    ASSERT_TRUE(counts) << counts.error().errorDescription().toStdString();
    EXPECT_EQ(*counts, (TavrinClient::StackCounts{2, 3, 1, 1, 1}));
    EXPECT_TRUE(waitUntil([&] { return !caches->hasChanges(); })) << "the read saves once";

    const QList<TavrinPackage*> packages = all<TavrinPackage>();
    ASSERT_EQ(packages.size(), 2);
    const auto react = std::ranges::find_if(packages, [](auto* package) { return package->packageName() == u"react"_s; });
    ASSERT_NE(react, packages.end());
    EXPECT_EQ((*react)->versionsByRepo(), (TextMap{{u"github:acme/web"_s, u"18.2.0"_s}}));
    EXPECT_TRUE((*react)->lastChecked().has_value());
    EXPECT_EQ(all<TavrinAnalysis>().value(0)->upgradePlan().value(0).to, u"19.0.0"_s);
    EXPECT_EQ(all<TavrinBriefing>().value(0)->summary()->breaking->value(0).title, u"No more propTypes"_s);
    EXPECT_EQ(all<TavrinLockfile>().size(), 2);
    // A bare path is a GitHub key; the comparison is exact.
    EXPECT_EQ(scanMarks(), (QMap<QString, bool>{{u"web"_s, true}, {u"other"_s, false}, {u"loose"_s, false}}));

    // A row gone from the account leaves the caches on the next read; the
    // objects that stay are the same ones.
    const QUuid gone = (*react)->id();
    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) { client.deletePackage(gone, context, done); }));
    ASSERT_TRUE(readStack());
    const QList<TavrinPackage*> left = all<TavrinPackage>();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(packages.contains(left[0]));
    EXPECT_NE(left[0]->id(), gone);
}

TEST_F(StackReadTest, QuittingRightAfterAReadFindsTheCachesSaved)
{
    seedStack(QJsonArray{u"acme/web"_s});
    const QTemporaryDir folder;
    const QString file = folder.filePath(u"caches.store"_s);
    const auto onFile = [&] { return ModelContext::open({StoreConfiguration{u"tavrin"_s, file, cacheSchema()}}); };
    auto opened = onFile();
    ASSERT_TRUE(opened.has_value());
    caches = std::move(*opened);
    // The app ends as the read answers: the save the read began is not lost.
    std::optional<std::expected<TavrinClient::StackCounts, SupabaseError>> counts;
    QObject context;
    client->readStack(*caches, &context, [&](std::expected<TavrinClient::StackCounts, SupabaseError> read) {
        counts = std::move(read);
        caches.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return counts.has_value(); }));
    ASSERT_TRUE(*counts) << counts->error().errorDescription().toStdString();
    auto reopened = onFile();
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ((*reopened)->count<TavrinPackage>().value_or(-1), 2);
    EXPECT_EQ((*reopened)->count<TavrinLockfile>().value_or(-1), 2);
}

TEST_F(StackReadTest, AFailedOrBrokenTableReadLeavesTheCachesAsTheyWere)
{
    using Fault = AccountStandIn::Fault;
    seedStack(QJsonArray{u"acme/web"_s});
    ASSERT_TRUE(readStack());
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", {QJsonObject{{u"package_name"_s, u"vite"_s}}}));
    struct Case {
        const char* table;
        Fault fault;
    };
    // Every table after the packages, so rows already read are dropped too.
    const Case cases[] = {{"/rest/v1/tavrin_analyses", Fault::serverError},
                          {"/rest/v1/tavrin_lockfiles", Fault::htmlPage},
                          {"/rest/v1/tavrin_projects", Fault::closeMidBody},
                          {"/rest/v1/tavrin_briefings", Fault::wrongShape},
                          {"/rest/v1/tavrin_services", Fault::hang}};
    for (const Case& test : cases) {
        standIn->inject(test.table, test.fault);
        const auto counts = readStack();
        ASSERT_FALSE(counts) << test.table;
        EXPECT_EQ(all<TavrinPackage>().size(), 2) << test.table;
        EXPECT_TRUE(waitUntil([&] { return !caches->hasChanges(); })) << test.table;
    }
    // A token the backend no longer takes is refused as the table's read.
    standIn->setClockSkew(2 * 3600);
    const auto refused = readStack();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 401);
    EXPECT_EQ(refused.error().logText(), u"tavrin_packages: "_s + refused.error().errorDescription());
    EXPECT_EQ(all<TavrinPackage>().size(), 2);
    standIn->setClockSkew(0);

    ASSERT_TRUE(readStack());
    EXPECT_EQ(all<TavrinPackage>().size(), 3);
}

TEST_F(StackReadTest, TheTablesAreReadAtOnceAndTheFirstTablesFailureAnswers)
{
    using Fault = AccountStandIn::Fault;
    seedStack(QJsonArray{u"acme/web"_s});
    ASSERT_TRUE(readStack());
    // The packages' first page never comes, and a later table is refused.
    standIn->inject("/rest/v1/tavrin_packages", Fault::hang);
    standIn->inject("/rest/v1/tavrin_lockfiles", Fault::serverError);
    std::optional<std::expected<TavrinClient::StackCounts, SupabaseError>> counts;
    QObject context;
    client->readStack(*caches, &context, [&](auto read) { counts = std::move(read); });
    // Every other read goes out while the packages are still awaited.
    const auto askedAgain = [&](const QByteArray& path) { return requestsTo(path).size() == 2; };
    EXPECT_TRUE(waitUntil([&] {
        return askedAgain("/rest/v1/tavrin_lockfiles") && askedAgain("/rest/v1/tavrin_services") &&
               askedAgain("/rest/v1/tavrin_profile");
    }));
    EXPECT_FALSE(counts.has_value()) << "the refused later table does not answer before the packages";
    // The read answers as the packages' read ended, not as the later table's.
    ASSERT_TRUE(waitUntil([&] { return counts.has_value(); }));
    ASSERT_FALSE(*counts);
    EXPECT_EQ(counts->error().kind, SupabaseError::Kind::transport);
    EXPECT_EQ(all<TavrinPackage>().size(), 2);
    EXPECT_FALSE(caches->hasChanges());
}

TEST_F(StackReadTest, TheScanMarksFollowTheProfileAndStayWhenItCannotBeRead)
{
    struct Case {
        const char* what;
        QJsonValue scanRepos;
        QMap<QString, bool> marks;
    };
    const Case cases[] = {
        {"no list scans every repository", QJsonValue(QJsonValue::Undefined),
         {{u"web"_s, true}, {u"other"_s, true}, {u"loose"_s, false}}},
        {"an empty list scans none", QJsonArray(), {{u"web"_s, false}, {u"other"_s, false}, {u"loose"_s, false}}},
    };
    for (const Case& test : cases) {
        SetUp();
        seedStack(test.scanRepos);
        ASSERT_TRUE(readStack()) << test.what;
        EXPECT_EQ(scanMarks(), test.marks) << test.what;
        // A profile that cannot be read changes no mark.
        standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
        ASSERT_TRUE(readStack()) << test.what;
        EXPECT_EQ(scanMarks(), test.marks) << test.what;
    }
}

TEST_F(StackReadTest, AnEmptyAccountEmptiesTheCaches)
{
    seedStack(QJsonArray());
    ASSERT_TRUE(readStack());
    standIn = nullptr;
    // A fresh account of the same person: nothing in any table.
    SignedInAccount::SetUp();
    const auto counts = readStack();
    ASSERT_TRUE(counts) << counts.error().errorDescription().toStdString();
    EXPECT_EQ(*counts, TavrinClient::StackCounts{});
    EXPECT_TRUE(all<TavrinPackage>().isEmpty());
    EXPECT_TRUE(all<TavrinProjectRef>().isEmpty());
    EXPECT_TRUE(all<TavrinLockfile>().isEmpty());
    EXPECT_TRUE(all<TavrinBriefing>().isEmpty());
}

TEST_F(StackReadTest, SignedOutReadsNothing)
{
    auth->signOut();
    const auto counts = readStack();
    ASSERT_FALSE(counts);
    EXPECT_EQ(counts.error().kind, SupabaseError::Kind::notSignedIn);
    EXPECT_TRUE(requestsTo("/rest/v1/").isEmpty());
}

TEST_F(StackReadTest, TheProfileIsAbsentForAnAccountWithoutOne)
{
    const auto none = run<std::optional<TavrinProfile>>(
        [](TavrinClient& client, QObject* context, auto done) { client.profile(context, done); });
    ASSERT_TRUE(none) << none.error().errorDescription().toStdString();
    EXPECT_FALSE(none->has_value());
    standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::htmlPage);
    EXPECT_FALSE(run<std::optional<TavrinProfile>>(
        [](TavrinClient& client, QObject* context, auto done) { client.profile(context, done); }));
}

TEST_F(StackReadTest, OnlyTheUsersOwnProfileIsRead)
{
    // An owner's policy that lets every profile through: the app must still
    // read no one's profile but the signed-in user's.
    AccountDatabase& database = standIn->database();
    // Put back as the owner would: the shipped file that lays the table down
    // makes its policy again.
    const auto restore = qScopeGuard([&] {
        (void)database.value("drop policy if exists any_row on tavrbench.tavrin_profile");
        for (const QString& file : AccountDatabase::migrationFiles()) {
            if (QFileInfo(file).fileName().startsWith(u"031_")) {
                EXPECT_TRUE(database.runFile(file));
            }
        }
    });
    ASSERT_TRUE(database.value("drop policy own_rows on tavrbench.tavrin_profile"));
    ASSERT_TRUE(database.value("create policy any_row on tavrbench.tavrin_profile using (true) with check (true)"));
    const QByteArray other = standIn->addUser(u"other@example.com"_s, u"another password"_s);
    ASSERT_TRUE(standIn->insertRows(other, "tavrin_profile",
                                    {QJsonObject{{u"id"_s, QString::fromLatin1(other)}, {u"scan_repos"_s, QJsonArray()}}}));
    const auto readProfile = [this] {
        return run<std::optional<TavrinProfile>>(
            [](TavrinClient& client, QObject* context, auto done) { client.profile(context, done); });
    };
    const auto none = readProfile();
    ASSERT_TRUE(none) << none.error().errorDescription().toStdString();
    EXPECT_FALSE(none->has_value());
    const auto asked = requestsTo("/rest/v1/tavrin_profile");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().target.contains("id=eq." + userID.toLower())) << asked.last().target.toStdString();

    // The stack read marks by the user's own list, not the other user's empty one.
    seedStack(QJsonArray{u"github:acme/web"_s});
    ASSERT_TRUE(readStack());
    EXPECT_EQ(scanMarks(), (QMap<QString, bool>{{u"web"_s, true}, {u"other"_s, false}, {u"loose"_s, false}}));
    const auto own = readProfile();
    ASSERT_TRUE(own && own->has_value());
    EXPECT_EQ((*own)->id, QUuid::fromString(QString::fromLatin1(userID)));
}

} // namespace
