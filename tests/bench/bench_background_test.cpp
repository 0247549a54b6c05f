/*
 * Drives a BenchBackground against a stack reader whose answers the test holds back, so each stage
 * of a package read can be checked. Requests go in through AppWide, which also shows the results:
 * the note, the reading and pending flags and the tokens. The fixture owns AppWide, the model
 * context and the reader, while the tests create and drop backgrounds on top of them, so state can
 * pass from one background to the next. Further tests insert model rows and check what follows
 * from them: a batch-upgrade task, and a badge count that also goes out over D-Bus.
 */
#include "app/app_wide.h"
#include "bench/bench_background.h"
#include "bench/launcher_badge.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_report.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ReadDone = std::function<void(BenchBackground::ReadResult)>;

// A stack reader whose reads end when the test says, counting how many ran
// at once.
struct HeldReader {
    QList<ReadDone> waiting;
    int started = 0;
    int inFlight = 0;
    int mostInFlight = 0;

    // The closure keeps a pointer to this reader, so the reader has to outlive every background
    // given it. The fixture owns it and the backgrounds are locals of the tests, which gives that
    // order.
    BenchBackground::StackReader reader()
    {
        return [this](ReadDone done) {
            ++started;
            mostInFlight = std::max(mostInFlight, ++inFlight);
            waiting.append(std::move(done));
        };
    }

    // Ends the oldest read still waiting. Its callback may start the next read before it returns,
    // so the count drops and the entry leaves the list first; counted down afterwards, two reads
    // in a row would show as a mostInFlight of 2.
    void finish(BenchBackground::ReadResult result)
    {
        ASSERT_FALSE(waiting.isEmpty());
        --inFlight;
        waiting.takeFirst()(std::move(result));
    }
};

class DBusSignalCatcher : public QObject {
    Q_OBJECT
public:
    QList<QVariantList> updates;
public Q_SLOTS:
    void update(const QDBusMessage& message) { updates.append(message.arguments()); }
};

class BenchBackgroundTest : public testing::Test {
protected:
    BenchBackgroundTest()
    {
        // One store takes both schemas, as the tests insert projects and tasks as well as cached
        // pull requests.
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        context = std::move(*opened);
    }

    std::unique_ptr<BenchBackground> makeBackground(bool signedIn = true)
    {
        auto background = std::make_unique<BenchBackground>(wide, *context);
        if (signedIn)
            background->setAccount(reads.reader());
        return background;
    }

    void askForRead() { wide.askForPackageRead(); }

    // The order of these members matters: the settings path comes from the directory, and AppWide
    // is built from the settings.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> context;
    HeldReader reads;
};

// In the order the note names them: packages, projects, services, analyses, briefings.
const BenchBackground::StackCounts someCounts{12, 3, 2, 5, 1};

} // namespace

TEST_F(BenchBackgroundTest, RequestsDuringAReadGiveExactlyOneMoreReadAfterIt)
{
    auto background = makeBackground();
    askForRead();
    ASSERT_EQ(reads.started, 1);
    EXPECT_TRUE(wide.isReadingPackages());

    // Three requests on top of the running read collapse into one pending flag, so four requests
    // make two reads in all.
    for (int i = 0; i < 3; ++i)
        askForRead();
    EXPECT_EQ(reads.started, 1) << "a request never starts a second read beside the one in flight";
    EXPECT_TRUE(wide.packagesReadPending());

    // The read in flight was not cancelled: its answer is recorded.
    reads.finish(BenchBackground::StackCounts{0, 4, 0, 0, 0});
    // The follow-up read starts inside finish, which uses up the pending flag. The note already
    // tells of the first read, where zero packages decide the wording although four projects were
    // counted.
    EXPECT_EQ(reads.started, 2);
    EXPECT_FALSE(wide.packagesReadPending());
    EXPECT_EQ(wide.packagesNote(), QStringLiteral("Nothing watched in Tavrin yet."));

    reads.finish(someCounts);
    EXPECT_EQ(reads.started, 2);
    EXPECT_EQ(reads.mostInFlight, 1);
    EXPECT_FALSE(wide.isReadingPackages());
    EXPECT_EQ(wide.packagesNote(),
              QStringLiteral("Read 12 packages, 3 projects, 2 services, 5 analyses, 1 briefing."));

    // With nothing in flight a request starts a read at once. Counts of one check the singular
    // forms.
    askForRead();
    EXPECT_EQ(reads.started, 3);
    reads.finish(BenchBackground::StackCounts{1, 1, 1, 1, 1});
    EXPECT_EQ(wide.packagesNote(), QStringLiteral("Read 1 package, 1 project, 1 service, 1 analysis, 1 briefing."));
}

TEST_F(BenchBackgroundTest, AReadThatFailsSaysWhy)
{
    auto background = makeBackground();
    const std::pair<BenchBackground::ReadFailure, QString> cases[] = {
        {{true, QString()}, QStringLiteral("Enter your authenticator code under Settings \u2192 Account first.")},
        {{false, QStringLiteral("The account could not be reached.")},
         QStringLiteral("The account could not be reached.")},
    };
    for (const auto& [failure, note] : cases) {
        // The second pass also shows that a failure ends its read: were the first still counted as
        // running, this request would only be left pending and finish would find nothing waiting.
        askForRead();
        reads.finish(std::unexpected(failure));
        EXPECT_EQ(wide.packagesNote(), note);
        EXPECT_FALSE(wide.isReadingPackages());
    }
}

// Only a read that came back tells what is ready: the batch-upgrade tasks
// follow it, and are left as they are when the read failed.
TEST_F(BenchBackgroundTest, TheBatchUpgradeTasksFollowEachSuccessfulRead)
{
    // The rows below are tied together by name: the project's GitHub remote acme/web matches the
    // reference "web", the package lists "web" among its projects, and the analysis names
    // github:acme/web and vite.
    Project* project =
        context->insert(ModelObject::make<Project>(QStringLiteral("Web"), nullptr, Stage::building, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    project->setFilesUpgrades(true);
    ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("web"), QStringLiteral("R_1"),
                                    Provider::github)
        ->setProject(project);
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), QStringLiteral("web"),
                                                        QStringLiteral("github:acme/web")));
    auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), QStringLiteral("vite"));
    package->setRegistry(QStringLiteral("npm"));
    package->setInstalledVersion(QStringLiteral("5.0.0"));
    package->setLatestVersion(QStringLiteral("6.0.0"));
    package->setProjects({QStringLiteral("web")});
    context->insert(package);
    auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), QStringLiteral("github:acme/web"),
                                                      QStringLiteral("vite"));
    analysis->setStateRaw(QStringLiteral("clear"));
    analysis->setBatchSafe(true);
    context->insert(analysis);

    auto background = makeBackground();
    askForRead();
    // All the rows are already in place here, so the failed read is the one thing that keeps the
    // task from appearing.
    reads.finish(std::unexpected(BenchBackground::ReadFailure{false, QStringLiteral("Offline.")}));
    EXPECT_EQ(UpgradeReport::batchTask(*project), nullptr);

    askForRead();
    // The counts feed only the note; the held reader stores no rows, so the task's title comes
    // from the package inserted above, with its latest version.
    reads.finish(someCounts);
    const ProjectTask* task = UpgradeReport::batchTask(*project);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->title(), QStringLiteral("Upgrade vite to 6.0.0"));
}

TEST_F(BenchBackgroundTest, SignedOutAReadOnlyLeavesANote)
{
    for (const auto& [waitsForCode, note] :
         {std::pair{BenchBackground::WaitsForCode::no, QStringLiteral("Sign in under Settings \u2192 Account first.")},
          {BenchBackground::WaitsForCode::yes,
           QStringLiteral("Enter your authenticator code under Settings \u2192 Account first.")}}) {
        auto background = makeBackground(false);
        background->setAccount(std::nullopt, waitsForCode);
        askForRead();
        EXPECT_EQ(wide.packagesNote(), note);
        EXPECT_FALSE(wide.isReadingPackages());
    }
    EXPECT_EQ(reads.started, 0);
}

TEST_F(BenchBackgroundTest, WhenTheLeadPassesOnDuringAReadTheNewLeadReadsWhatWasAskedMeanwhile)
{
    auto old = makeBackground();
    askForRead();
    askForRead();
    // The old lead goes while its read is unanswered and a second request is pending. Both outlast
    // it: the callback in the held reader, the request in AppWide.
    old.reset();
    auto lead = makeBackground();
    // The new lead starts nothing beside the read it inherited; the answer to that read is what
    // sets off the next one.
    EXPECT_EQ(reads.started, 1);
    reads.finish(someCounts);
    EXPECT_EQ(reads.started, 2) << "the request made during the old lead's read reaches the new lead";
    reads.finish(someCounts);
    EXPECT_FALSE(wide.isReadingPackages());
    EXPECT_EQ(reads.mostInFlight, 1);
}

TEST_F(BenchBackgroundTest, StartingSignedInReadsTheStackOnce)
{
    auto background = makeBackground();
    background->start();
    // Nothing here calls askForRead, so the one read comes from start itself.
    EXPECT_EQ(reads.started, 1);
}

TEST_F(BenchBackgroundTest, BecomingActiveAndInactiveAskForWorkOnlyWhenSignedIn)
{
    auto signedOut = makeBackground(false);
    signedOut->becameActive();
    signedOut->resignedActive();
    EXPECT_EQ(wide.cloudToken(), 0);
    EXPECT_EQ(wide.packagesToken(), 0);

    auto signedIn = makeBackground();
    signedIn->resignedActive();
    EXPECT_EQ(wide.cloudToken(), 1);
    signedIn->becameActive();
    // The tokens add up over both calls: each asks for cloud work, but only one package read is
    // asked for between them.
    EXPECT_EQ(wide.cloudToken(), 2);
    EXPECT_EQ(wide.packagesToken(), 1);
}

TEST_F(BenchBackgroundTest, TheBadgeCountsRequestsWaitingToBeReadAndReachesTheLauncher)
{
    DBusSignalCatcher catcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Connected before the background starts, so that the first update, a count of 0, is caught
    // too.
    const bool hasBus =
        bus.isConnected() && bus.connect(QString(), QString::fromLatin1(LauncherBadge::objectPath),
                                         QString::fromLatin1(LauncherBadge::interface), QStringLiteral("Update"),
                                         &catcher, SLOT(update(QDBusMessage)));

    auto background = makeBackground();
    QList<int> shown;
    QObject::connect(background.get(), &BenchBackground::badgeChanged, background.get(),
                     [&shown](int count) { shown.append(count); });
    background->start();
    Project* project =
        context->insert(ModelObject::make<Project>(QStringLiteral("Kiln Shed"), nullptr, Stage::building, QString(),
                                                   QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    for (const char* node : {"PR_1", "PR_2"}) {
        auto* request = context->insert(ModelObject::make<PullRequestCache>());
        request->setNodeID(QString::fromLatin1(node));
        request->setCreatedAt(QDateTime::currentDateTimeUtc());
        request->setProject(project);
    }
    ASSERT_TRUE(waitUntil([&shown] { return shown.size() == 2; }));
    // Both requests are inserted before the badge is counted again, so it goes from 0 straight to
    // 2 with no 1 between.
    EXPECT_EQ(shown, (QList<int>{0, 2}));
    context->remove(project);
    ASSERT_TRUE(waitUntil([&shown] { return shown.size() == 3; }));
    EXPECT_EQ(shown.last(), 0) << "a deleted project's requests do not count";

    // Checked only now, so the counting above is tested without a bus as well.
    // TAVRIN_REQUIRE_PEERS turns the skip into a failure.
    if (!hasBus) {
        if (qEnvironmentVariableIsSet("TAVRIN_REQUIRE_PEERS"))
            FAIL() << "no D-Bus session bus";
        GTEST_SKIP() << "no D-Bus session bus";
    }
    ASSERT_TRUE(waitUntil([&catcher] { return catcher.updates.size() == 3; }));
    // The updates mirror the counts 0, 2, 0, so index 1 is the badge showing 2.
    const QVariantList& two = catcher.updates[1];
    EXPECT_EQ(two.value(0).toString(), QString::fromLatin1(LauncherBadge::applicationURI));
    // A nested map arrives as a QDBusArgument, which qdbus_cast unpacks.
    const QVariantMap properties = qdbus_cast<QVariantMap>(two.value(1));
    EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), 2);
    EXPECT_TRUE(properties.value(QStringLiteral("count-visible")).toBool());
    // Back at zero the badge is hidden rather than shown as 0.
    EXPECT_FALSE(qdbus_cast<QVariantMap>(catcher.updates[2].value(1)).value(QStringLiteral("count-visible")).toBool());
}

#include "bench_background_test.moc"
