#include "forge/deploy_watch.h"

#include "forge_printers.h"
#include "platform/defaults.h"
#include "platform/notifier.h"

#include "support/notification_server_stand_in.h"
#include "support/wait_until.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DeployPhase = DeployWatch::Phase;
using DeployCheck = CommitPipeline::Check;
using DeployDeployment = CommitPipeline::Deployment;

const QDateTime deployStart(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);
const QUuid deployProject = QUuid::fromString(u"6f1c8c9e-1d7a-4a55-9a43-5d2f2d9d1b11");
const RepoSlug deploySlug{QStringLiteral("acme"), QStringLiteral("shop")};

CommitPipeline pipelineOf(QList<CIState> checks,
                          std::optional<QList<DeployDeployment>> deployments = QList<DeployDeployment>{})
{
    QList<DeployCheck> named;
    for (qsizetype i = 0; i < checks.size(); ++i)
        named.append({QStringLiteral("check%1").arg(i + 1), checks[i], std::nullopt});
    return {QStringLiteral("abc"), named, std::move(deployments)};
}

// A deploy watch whose reads answer from a queue, whose waits are kept for
// the test to end, and whose clock the test sets; its news goes to a desktop
// notification server of the test's own.
class DeployWatchTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isRunning()); }
    // Nothing the app posted may still be on its way when the server goes:
    // an answer from a server that has gone would drop the next test's news.
    void TearDown() override
    {
        if (server.isRunning())
            told();
    }

    std::unique_ptr<DeployWatch> watch()
    {
        const DeployWatch::Read read = [this](const RepoSlug& slug, Provider, const QString& oid, const QObject*,
                                              Forge::Done<CommitPipeline> done) {
            reads.append(slug.text() + u'@' + oid);
            if (holdRead)
                return held.append(std::move(done));
            done(answers.isEmpty() ? Forge::Result<CommitPipeline>(pipelineOf({CIState::running})) : answers.takeFirst());
        };
        DeployWatch::Timing timing{
            .sleep =
                [this](std::chrono::seconds wait, QObject*, std::function<void()> then) {
                    waits.append(wait.count());
                    next = std::move(then);
                },
            .clock = [this] { return now; },
        };
        return std::make_unique<DeployWatch>(defaults, read, std::move(timing));
    }
    void track(DeployWatch& deploys, const QString& oid, Provider provider = Provider::github)
    {
        deploys.track(deployProject, deploySlug, provider, QStringLiteral("#42"), QStringLiteral("Ship it"),
                      QStringLiteral("main"), oid);
    }
    // Ends the current wait, which runs one pass, at `seconds` after the start.
    void passAt(qint64 seconds)
    {
        now = deployStart.addSecs(seconds);
        ASSERT_TRUE(next);
        std::exchange(next, nullptr)();
    }
    QJsonArray kept() const
    {
        return QJsonDocument::fromJson(defaults.dataValue(u"deployWatches"_qs).value_or(QByteArray())).array();
    }
    QJsonObject keptEntry(const QString& slug, const QString& provider, double mergedAt) const
    {
        return {{"projectID", deployProject.toString(QUuid::WithoutBraces).toUpper()},
                {"slug", slug},
                {"provider", provider},
                {"ref", "#42"},
                {"title", "Ship it"},
                {"base", "main"},
                {"oid", "abc"},
                {"mergedAt", mergedAt}};
    }
    // Seconds since 2001 of a time `ago` seconds before the start.
    static double keptTime(qint64 ago)
    {
        return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(deployStart.addSecs(-ago)));
    }

    struct Announcement {
        QString title;
        QString body;
        bool operator==(const Announcement&) const = default;
    };

    // What the desktop was shown since the last look. A notice posted now
    // reaches the server after everything posted before it, so once it shows,
    // the list is whole.
    QList<Announcement> told()
    {
        const QString barrier = u"barrier %1"_qs.arg(looked);
        Notifier::shared().post(barrier, QString(), std::nullopt);
        EXPECT_TRUE(waitUntil([&] { return !server.shown().isEmpty() && server.shown().back().summary == barrier; }));
        QList<Announcement> since;
        for (const NotificationServerStandIn::Shown& shown : server.shown().mid(looked))
            if (shown.summary != barrier)
                since.append({shown.summary, shown.body});
        looked = server.shown().size();
        return since;
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_qs)};
    QDateTime now = deployStart;
    QList<Forge::Result<CommitPipeline>> answers;
    bool holdRead = false;
    QList<Forge::Done<CommitPipeline>> held;
    QStringList reads;
    NotificationServerStandIn server;
    qsizetype looked = 0;
    QList<qint64> waits;
    std::function<void()> next;
};

TEST_F(DeployWatchTest, TracksNewestFirstKeepsThreeAndStoresOnlyTheWatchingOnes)
{
    const auto deploys = watch();
    track(*deploys, QStringLiteral("gl1"), Provider::gitlab);
    track(*deploys, QString());
    EXPECT_TRUE(deploys->watches().isEmpty());
    EXPECT_FALSE(deploys->looping());
    EXPECT_TRUE(waits.isEmpty());

    track(*deploys, QStringLiteral("a1"));
    EXPECT_EQ(waits, QList<qint64>{5});
    // A second watch waits for the loop that runs.
    track(*deploys, QStringLiteral("a2"));
    EXPECT_EQ(waits, QList<qint64>{5});
    EXPECT_EQ(kept().size(), 2);
    // The first watch finishes with a failure and stays, unstored.
    answers = {Forge::Result<CommitPipeline>(pipelineOf({CIState::running})),
               Forge::Result<CommitPipeline>(pipelineOf({CIState::failed}))};
    passAt(10);
    EXPECT_EQ(reads, (QStringList{"acme/shop@a2", "acme/shop@a1"}));
    EXPECT_EQ(deploys->watches()[1].phase, DeployPhase::finished);
    track(*deploys, QStringLiteral("a1"));
    EXPECT_EQ(deploys->watches().size(), 2);

    track(*deploys, QStringLiteral("a3"));
    track(*deploys, QStringLiteral("a4"));
    QStringList oids;
    for (const DeployWatch::Watch& watched : deploys->watches())
        oids.append(watched.oid);
    EXPECT_EQ(oids, (QStringList{"a4", "a3", "a2"}));
    QStringList stored;
    for (const QJsonValue& entry : kept())
        stored.append(entry[u"oid"].toString());
    EXPECT_EQ(stored, oids);
    EXPECT_EQ(kept()[0].toObject(), (QJsonObject{{"projectID", "6F1C8C9E-1D7A-4A55-9A43-5D2F2D9D1B11"},
                                                 {"slug", "acme/shop"},
                                                 {"provider", "github"},
                                                 {"ref", "#42"},
                                                 {"title", "Ship it"},
                                                 {"base", "main"},
                                                 {"oid", "a4"},
                                                 {"mergedAt", keptTime(-10)}}));
}

TEST_F(DeployWatchTest, RestoresTheKeptWatchesWithinFortyFiveMinutes)
{
    defaults.setData(u"deployWatches"_qs, QJsonDocument(QJsonArray{
                                                            keptEntry(u"acme/shop"_qs, u"github"_qs, keptTime(2699)),
                                                            keptEntry(u"acme/old"_qs, u"github"_qs, keptTime(2700)),
                                                            keptEntry(u"acme"_qs, u"github"_qs, keptTime(10)),
                                                            keptEntry(u"a/b/c"_qs, u"github"_qs, keptTime(10)),
                                                            keptEntry(u"acme/shop"_qs, u"GitHub"_qs, keptTime(10)),
                                                            keptEntry(u"acme//api"_qs, u"gitlab"_qs, keptTime(10)),
                                                        })
                                              .toJson());
    const auto deploys = watch();
    ASSERT_EQ(deploys->watches().size(), 2);
    const DeployWatch::Watch& restored = deploys->watches()[0];
    EXPECT_EQ(restored.projectID, deployProject);
    EXPECT_EQ(restored.slug, deploySlug);
    EXPECT_EQ(restored.mergedAt, deployStart.addSecs(-2699));
    EXPECT_FALSE(restored.pipeline);
    EXPECT_EQ(restored.settledReads, 0);
    EXPECT_TRUE(restored.isWatching());
    EXPECT_EQ(deploys->watches()[1].slug, (RepoSlug{u"acme"_qs, u"api"_qs}));
    EXPECT_EQ(deploys->watches()[1].provider, Provider::gitlab);
    // The dropped entries leave the store; the loop's first pass comes after 5 seconds.
    EXPECT_EQ(kept().size(), 2);
    EXPECT_EQ(waits, QList<qint64>{5});
    EXPECT_NE(watch()->watches()[0].id, restored.id);

    // The nil UUID reads as any other.
    QJsonObject nil = keptEntry(u"acme/shop"_qs, u"github"_qs, keptTime(0));
    nil.insert("projectID", "00000000-0000-0000-0000-000000000000");
    defaults.setData(u"deployWatches"_qs, QJsonDocument(QJsonArray{nil}).toJson());
    EXPECT_EQ(watch()->watches().size(), 1);

    // A stored value that does not read restores nothing and stays.
    QJsonObject incomplete = keptEntry(u"acme/shop"_qs, u"github"_qs, keptTime(0));
    incomplete.remove("base");
    QJsonObject badID = keptEntry(u"acme/shop"_qs, u"github"_qs, keptTime(0));
    badID.insert("projectID", "project-1");
    for (const QByteArray& value :
         {QByteArray("{}"), QByteArray("not json"),
          QJsonDocument(QJsonArray{keptEntry(u"acme/shop"_qs, u"github"_qs, keptTime(0)), incomplete}).toJson(),
          QJsonDocument(QJsonArray{badID}).toJson()}) {
        defaults.setData(u"deployWatches"_qs, value);
        EXPECT_TRUE(watch()->watches().isEmpty()) << value.constData();
        EXPECT_EQ(defaults.dataValue(u"deployWatches"_qs), value);
    }
}

TEST_F(DeployWatchTest, FinishesOnTheSecondSettledReadOrTheFirstWithAFailure)
{
    const QList<DeployDeployment> production{{u"production"_qs, CIState::passed, std::nullopt, std::nullopt}};
    const auto deploys = watch();
    track(*deploys, QStringLiteral("0123456789"));
    answers = {pipelineOf({CIState::passed}, production), pipelineOf({CIState::passed, CIState::running}, production),
               pipelineOf({CIState::passed}, production), pipelineOf({CIState::passed}, production)};
    for (const qint64 at : {5, 25, 45})
        passAt(at);
    EXPECT_TRUE(deploys->watches()[0].isWatching());
    EXPECT_TRUE(told().isEmpty());
    passAt(65);
    EXPECT_EQ(deploys->watches()[0].phase, DeployPhase::finished);
    EXPECT_EQ(deploys->watches()[0].finishedAt, deployStart.addSecs(65));
    EXPECT_EQ(told(), (QList<Announcement>{{u"#42 is live on production"_qs, u"Ship it · main at 0123456"_qs}}));
    EXPECT_TRUE(kept().isEmpty());

    // Lingers two minutes after it finished, then leaves; the loop then ends.
    passAt(185);
    EXPECT_EQ(deploys->watches().size(), 1);
    passAt(186);
    EXPECT_TRUE(deploys->watches().isEmpty());
    passAt(206);
    EXPECT_FALSE(deploys->looping());
    EXPECT_FALSE(next);

    // One failed check with nothing running finishes at once and stays.
    track(*deploys, QStringLiteral("abcde"));
    answers = {pipelineOf({CIState::passed, CIState::failed})};
    passAt(300);
    EXPECT_EQ(deploys->watches()[0].phase, DeployPhase::finished);
    EXPECT_EQ(told(), (QList<Announcement>{{u"#42 failed: check2"_qs, u"Ship it · main at abcde"_qs}}));
    EXPECT_EQ(deploys->watches()[0].summary(), u"check2 failed"_qs);
    passAt(1000);
    EXPECT_EQ(deploys->watches().size(), 1);
    EXPECT_FALSE(deploys->looping());
}

TEST_F(DeployWatchTest, TheNewsIsADesktopNotificationThatOpensTheProject)
{
    QList<NotificationDestination> opened;
    QObject::connect(&Notifier::shared(), &Notifier::opened, &server,
                     [&opened](const NotificationDestination& destination) { opened.append(destination); });
    const auto deploys = watch();
    track(*deploys, QStringLiteral("abcde"));
    answers = {pipelineOf({CIState::passed, CIState::failed})};
    passAt(5);

    ASSERT_TRUE(waitUntil([&] { return server.shown().size() == 1; }));
    EXPECT_EQ(server.shown()[0].summary, u"#42 failed: check2"_qs);
    EXPECT_EQ(server.shown()[0].body, u"Ship it · main at abcde"_qs);
    server.click(server.shown()[0].id);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList{NotificationDestination::toProject(deployProject)});
}

TEST_F(DeployWatchTest, RanNothingOrGivesUpWithoutTellingAnyone)
{
    const auto deploys = watch();
    track(*deploys, QStringLiteral("empty"));
    track(*deploys, QStringLiteral("unread"));
    track(*deploys, QStringLiteral("failing"));
    const auto round = [&](Forge::Result<CommitPipeline> empty) {
        answers = {Forge::Result<CommitPipeline>(std::unexpected(ClientError::of(ClientError::Kind::offline))),
                   Forge::Result<CommitPipeline>(CommitPipeline{u"x"_qs, std::nullopt, std::nullopt}),
                   std::move(empty)};
    };
    round(pipelineOf({}));
    passAt(180);
    const auto phaseOf = [&](const QString& oid) {
        return std::ranges::find(deploys->watches(), oid, &DeployWatch::Watch::oid)->phase;
    };
    EXPECT_EQ(phaseOf(u"empty"_qs), DeployPhase::watching);
    EXPECT_EQ(phaseOf(u"unread"_qs), DeployPhase::nothingRan);
    const DeployWatch::Watch& failing = deploys->watches()[0];
    EXPECT_EQ(failing.summary(), u"No connection — Tavrin is showing what it last read."_qs);
    EXPECT_EQ(std::ranges::find(deploys->watches(), u"unread"_qs, &DeployWatch::Watch::oid)->summary(),
              u"Tavrin can't read checks — give its GitHub App read access to Checks and Commit statuses."_qs);

    answers = {Forge::Result<CommitPipeline>(std::unexpected(ClientError::of(ClientError::Kind::offline))),
               Forge::Result<CommitPipeline>(pipelineOf({}))};
    passAt(181);
    EXPECT_EQ(phaseOf(u"empty"_qs), DeployPhase::nothingRan);
    EXPECT_EQ(deploys->watches()[0].summary(), u"No connection — Tavrin is showing what it last read."_qs);
    answers = {Forge::Result<CommitPipeline>(std::unexpected(ClientError::of(ClientError::Kind::offline)))};
    passAt(2701);
    EXPECT_EQ(phaseOf(u"failing"_qs), DeployPhase::gaveUp);
    EXPECT_EQ(deploys->watches()[0].summary(), u"No connection — Tavrin is showing what it last read."_qs);
    EXPECT_TRUE(told().isEmpty());
    passAt(2721);
    EXPECT_FALSE(deploys->looping());
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(DeployWatchTest, DropsTheReadOfAWatchClosedMeanwhile)
{
    const auto deploys = watch();
    track(*deploys, QStringLiteral("abc"));
    holdRead = true;
    passAt(5);
    ASSERT_EQ(held.size(), 1);
    deploys->remove(deploys->watches()[0].id);
    held.takeFirst()(pipelineOf({CIState::passed}));
    EXPECT_TRUE(deploys->watches().isEmpty());
    EXPECT_TRUE(kept().isEmpty());
}

TEST_F(DeployWatchTest, SummarisesChecksAndDeploymentsInOneLine)
{
    const auto deployment = [](CIState state) {
        return QList<DeployDeployment>{{u"production"_qs, state, std::nullopt, std::nullopt}};
    };
    const struct {
        CommitPipeline pipeline;
        DeployPhase phase;
        const char* line;
    } cases[] = {
        {pipelineOf({CIState::passed, CIState::running, CIState::running}, deployment(CIState::waiting)),
         DeployPhase::watching, "1 of 3 checks done · production queued"},
        {pipelineOf({CIState::passed, CIState::passed}, deployment(CIState::passed)), DeployPhase::finished,
         "2 checks passed · Live on production"},
        {pipelineOf({CIState::passed, CIState::passed}, deployment(CIState::running)), DeployPhase::gaveUp,
         "2 checks passed · production deploying · stopped watching after 45 minutes"},
        {pipelineOf({CIState::failed, CIState::failed}, deployment(CIState::failed)), DeployPhase::finished,
         "2 checks failed · production deploy failed"},
        {pipelineOf({CIState::skipped}, deployment(CIState::skipped)), DeployPhase::finished,
         "Check passed · production superseded"},
        {CommitPipeline{u"x"_qs, std::nullopt, deployment(CIState::passed)}, DeployPhase::finished,
         "checks can't be read · Live on production"},
        {pipelineOf({}), DeployPhase::watching, "Waiting for checks to start…"},
    };
    for (const auto& [pipeline, phase, line] : cases) {
        DeployWatch::Watch watched;
        watched.pipeline = pipeline;
        watched.phase = phase;
        EXPECT_EQ(watched.summary(), QString::fromUtf8(line));
    }
    EXPECT_EQ(DeployWatch::outcome(pipelineOf({CIState::passed}, deployment(CIState::failed))),
              u"failed to deploy to production"_qs);
    EXPECT_EQ(DeployWatch::outcome(pipelineOf({CIState::passed}, deployment(CIState::running))),
              u"passed its checks"_qs);
}

} // namespace
