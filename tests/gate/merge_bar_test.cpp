#include "gate_side_fixture.h"

#include "forge/deploy_watch.h"
#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "gate/closed_merge_plate.h"
#include "gate/gate_screen.h"
#include "gate/gate_view.h"
#include "gate/merge_bar.h"
#include "model/pull_request_cache.h"
#include "support/github_stand_in.h"
#include "support/wait_until.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void press(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
}

// What the bar shows: the one visible action and its title.
QString shownAction(const MergeBar& bar, QWidget* host)
{
    if (bar.markReadyButton()->isVisibleTo(host))
        return u"mark ready: "_s + bar.markReadyButton()->title();
    if (bar.pushButton()->isVisibleTo(host))
        return u"push: "_s + bar.pushButton()->title();
    if (bar.mergeButton()->isVisibleTo(host))
        return u"merge: "_s + bar.mergeButton()->title();
    if (bar.closedPlate()->isVisibleTo(host))
        return u"plate: "_s + ClosedMergePlate::text();
    return u"nothing"_s;
}

// Each way the rules keep the merge shut, and the ways they open it.
TEST_F(GateSideTest, TheBarOffersOneActionByWhereTheChangeStands)
{
    const Palette& palette = Look{}.palette;
    const GateViewState::Action answers = [](GateViewState::Done) {};
    struct Case {
        const char* name;
        std::function<void(GateViewState::Inputs&, ReviewRecord&)> arrange;
        QString action;
        QString status;
        QColor colour;
    };
    const QList<Case> cases = {
        {"read in full and mergeable", [](auto&, auto&) {}, u"merge: Merge #12  Ctrl\u23CE"_s,
         u"Read recorded at bbbbbbb. Merge is open."_s, palette.accent},
        {"a GitLab change",
         [](auto& in, auto&) {
             in.subject.provider = Provider::gitlab;
             in.subject.number = 57;
         },
         u"merge: Merge !57  Ctrl\u23CE"_s, u"Read recorded at bbbbbbb. Merge is open."_s, palette.accent},
        {"files unread", [](auto&, auto& record) { record.setReadFileIDs({}); }, u"plate: Merge \u2014 not yet"_s,
         u"3 files still to read."_s, palette.ink2},
        {"a check unticked", [](auto& in, auto&) { in.remote->setReviewChecklist({u"Flags default off"_s}); },
         u"plate: Merge \u2014 not yet"_s, u"One checklist item left."_s, palette.ink2},
        {"cooling off", [](auto& in, auto&) { in.coolingHours = 72; }, u"plate: Merge \u2014 not yet"_s,
         u"Too fresh \u2014 this one came in 2 days ago."_s, palette.ink2},
        {"failing checks", [](auto& in, auto&) { in.subject.checks = CIState::failed; },
         u"plate: Merge \u2014 not yet"_s, u"A check is failing at bbbbbbb. Merge opens when the checks pass."_s,
         palette.ink2},
        {"conflicts with nothing to push", [](auto& in, auto&) { in.subject.mergeable = MergeableState::conflicting; },
         u"plate: Merge \u2014 not yet"_s,
         u"This conflicts with main. Open in Code, then Update from main in the GIT tab to resolve it."_s,
         palette.ink2},
        {"conflicts with local commits to push",
         [&](auto& in, auto&) {
             in.subject.mergeable = MergeableState::conflicting;
             in.unpushed = 3;
             in.actions.onPush = answers;
         },
         u"push: Push  \u21913"_s, QString(), palette.ink2},
        {"conflicts with local commits but no checkout to push from",
         [](auto& in, auto&) {
             in.subject.mergeable = MergeableState::conflicting;
             in.unpushed = 3;
         },
         u"plate: Merge \u2014 not yet"_s, QString(), palette.ink2},
        {"a draft that can be marked ready, even conflicting with commits to push",
         [&](auto& in, auto&) {
             in.subject.isDraft = true;
             in.subject.mergeable = MergeableState::conflicting;
             in.unpushed = 2;
             in.actions.onMarkReady = answers;
             in.actions.onPush = answers;
         },
         u"mark ready: Mark ready for review"_s,
         u"Still a draft. Read it now; merging waits until it is marked ready."_s, palette.ink2},
        {"a draft that cannot be marked ready", [](auto& in, auto&) { in.subject.isDraft = true; },
         u"plate: Merge \u2014 not yet"_s, u"Still a draft. Read it now; merging waits until it is marked ready."_s,
         palette.ink2},
        {"merged", [](auto& in, auto&) { in.subject.finish = GateSubject::Finish{.merged = true}; }, u"nothing"_s,
         u"Merged. You have read all of it."_s, palette.ink2},
    };
    for (const Case& c : cases) {
        inputs.subject = GateSubject{.number = 12,
                                     .nodeID = u"PR_12"_s,
                                     .headRefOid = head,
                                     .headRefName = u"fix-login"_s,
                                     .baseRefName = u"main"_s,
                                     .mergeable = MergeableState::mergeable,
                                     .createdAt = QDateTime::currentDateTimeUtc().addDays(-2).addSecs(-60)};
        inputs.coolingHours = 0;
        inputs.unpushed = 0;
        inputs.actions = {.onMerge = answers};
        remote->setReviewChecklist({});
        readAll();
        c.arrange(inputs, *record);
        MergeBar bar(makeState(), *actions, &host);
        bar.show();
        host.show();
        EXPECT_EQ(shownAction(bar, &host), c.action) << c.name;
        if (!c.status.isEmpty()) {
            EXPECT_EQ(bar.status()->text(), c.status) << c.name;
        }
        EXPECT_EQ(bar.status()->colour(), c.colour) << c.name;
    }
}

// The merge runs once at a time: the button says so and takes no second
// press; a problem comes back in the dark theme's red and the button works
// again.
TEST_F(GateSideTest, AMergeInFlightHoldsTheButtonAndItsProblemShowsInRed)
{
    readAll();
    int merges = 0;
    GateViewState::Done answer;
    inputs.actions.onMerge = [&](GateViewState::Done done) {
        ++merges;
        answer = std::move(done);
    };
    LookScope::set(&host, Look{Palette::lightTavrin(), Theme::light, 1.0});
    GateViewState& screen = makeState();
    MergeBar bar(screen, *actions, &host);
    host.show();
    press(bar.mergeButton());
    EXPECT_EQ(bar.mergeButton()->title(), u"Merging\u2026"_s);
    EXPECT_FALSE(bar.mergeButton()->isEnabled());
    press(bar.mergeButton());
    screen.startMerge();
    EXPECT_EQ(merges, 1);

    answer(u"Head branch was modified. Review and try the merge again."_s);
    EXPECT_EQ(bar.status()->text(), u"Head branch was modified. Review and try the merge again."_s);
    EXPECT_EQ(bar.status()->colour(), themeRed(Theme::dark));
    EXPECT_TRUE(bar.mergeButton()->isEnabled());
    EXPECT_EQ(bar.mergeButton()->title(), u"Merge #12  Ctrl\u23CE"_s);
}

TEST_F(GateSideTest, MarkingReadyAndPushingRunOnceAndReportTheirAnswer)
{
    GateViewState::Done markReadyAnswer;
    GateViewState::Done pushAnswer;
    int calls = 0;
    inputs.subject.isDraft = true;
    inputs.actions.onMarkReady = [&](GateViewState::Done done) {
        ++calls;
        markReadyAnswer = std::move(done);
    };
    GateViewState& screen = makeState();
    MergeBar bar(screen, *actions, &host);
    host.show();
    press(bar.markReadyButton());
    press(bar.markReadyButton());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar.markReadyButton()->title(), u"Marking it ready\u2026"_s);
    EXPECT_FALSE(bar.markReadyButton()->isEnabled());
    readAll();
    screen.startMerge();
    EXPECT_TRUE(screen.problem() == std::nullopt && calls == 1) << "no merge while marking ready";
    markReadyAnswer(u"GitHub refused: not allowed."_s);
    EXPECT_EQ(bar.status()->text(), u"GitHub refused: not allowed."_s);
    EXPECT_TRUE(bar.markReadyButton()->isEnabled());

    inputs.subject.isDraft = false;
    inputs.subject.mergeable = MergeableState::conflicting;
    inputs.unpushed = 1;
    inputs.actions.onPush = [&](GateViewState::Done done) {
        ++calls;
        pushAnswer = std::move(done);
    };
    screen.setInputs(inputs);
    EXPECT_EQ(bar.pushButton()->title(), u"Push  \u21911"_s);
    press(bar.pushButton());
    press(bar.pushButton());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(bar.pushButton()->title(), u"Pushing\u2026"_s);
    EXPECT_EQ(bar.status()->text(), u"GitHub refused: not allowed."_s) << "the older problem stays until the answer";
    pushAnswer(std::nullopt);
    EXPECT_EQ(screen.problem(), std::nullopt);
    EXPECT_TRUE(bar.status()->text().startsWith(u"This computer has 1 commit on fix-login"_s));
}

const QString loadedHead = QString(40, u'c');

// The gate screen of change #12 on the GitHub stand-in, as the bench makes
// it, two files read at the head.
class MergeBarOnTheForge : public GateSideTest {
protected:
    MergeBarOnTheForge()
    {
        github.addLogin(u"t"_s, u"mona"_s);
        cache = context->insert(ModelObject::make<PullRequestCache>());
        cache->setNodeID(u"PR_12"_s);
        cache->setNumber(12);
        cache->setTitle(u"Fix the login"_s);
        cache->setBody(u"Keeps the session."_s);
        cache->setHeadRefOid(loadedHead);
        cache->setHeadRefName(u"fix-login"_s);
        cache->setBaseRefName(u"main"_s);
        cache->setMergeable(MergeableState::mergeable);
        cache->setCreatedAt(QDateTime::currentDateTimeUtc().addDays(-3));
        cache->setProject(project);
        record->setHeadRefOid(loadedHead);
        EXPECT_TRUE(context->save());
    }

    MergeBar& openGate()
    {
        QJsonArray files;
        for (const QString& path : {u"src/a.c"_s, u"src/b.c"_s})
            files.append(QJsonObject{{"sha", QString(40, u'1')},
                                     {"filename", path},
                                     {"status", "modified"},
                                     {"additions", 1},
                                     {"deletions", 1},
                                     {"changes", 2},
                                     {"patch", "@@ -1 +1 @@\n-a\n+b"}});
        github.answerNext(LoopbackHttpServer::Answer::json(502, "{}"));
        github.answerNext(LoopbackHttpServer::Answer::json(200, QJsonDocument(files).toJson()));
        GateLoader::Window window{
            .owner = &host,
            .showStatus = [](const QString&) {},
            .localClone = [](const QString&) { return std::optional<QString>(); },
            .checkoutOnBranch = [](const QString&, const QString&) { return std::optional<QString>(); },
            .pushTokens = [](const QObject*, const std::function<void(QStringList)>& done) { done({}); },
            .mergedBranch = [](const GateLoader::MergedBranch&) {},
            // What follows a merge is the loader's, tested with it.
            .deploys = nullptr,
            .leaveGate = [] {},
            .openInCode = [](const QString&, const std::optional<QString>&) {}};
        screen = std::make_unique<GateScreen>(*context, *project, GateSubject::fromCache(*cache), cache, client,
                                              std::move(window), GateScreen::Settings{});
        EXPECT_TRUE(waitUntil([&] { return screen->gateView() != nullptr; }));
        for (const GateFile& file : screen->viewState()->files()) {
            screen->viewState()->selectFile(int(screen->viewState()->files().indexOf(file)));
            screen->viewState()->markReadAndAdvance();
        }
        auto* bar = qobject_cast<MergeBar*>(screen->gateView()->bottomBlock());
        EXPECT_NE(bar, nullptr);
        screen->show();
        return *bar;
    }

    QList<QString> mergeDocuments() const { return github.documentsNaming(u"mergePullRequest"_s); }

    GitHubStandIn github;
    HTTPTransport transport;
    std::shared_ptr<const Forge> client = std::make_shared<GitHubClient>(
        transport, TokenStore::known(u"t"_s), github.baseAddress());
    PullRequestCache* cache = nullptr;
    std::unique_ptr<GateScreen> screen;
};

TEST_F(MergeBarOnTheForge, TheMergeButtonMergesAtTheReadHeadWithTheReadingAsTrailer)
{
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,)"
                           R"("mergeCommit":{"oid":"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"}}}}})");
    MergeBar& bar = openGate();
    ASSERT_TRUE(bar.mergeButton()->isVisible()) << bar.status()->text().toStdString();
    EXPECT_EQ(bar.mergeButton()->title(), u"Merge #12  Ctrl\u23CE"_s);
    press(bar.mergeButton());
    ASSERT_TRUE(waitUntil([&] { return !mergeDocuments().isEmpty(); }));
    const QString merge = mergeDocuments().front();
    EXPECT_TRUE(merge.contains(u"expectedHeadOid: \""_s + loadedHead + u'"')) << merge.toStdString();
    const qsizetype body = merge.indexOf(u"commitBody: "_s);
    ASSERT_GE(body, 0);
    EXPECT_EQ(GitHubStandIn::literalAt(merge, body + 12),
              u"Keeps the session.\n\nRead-By: mona via Tavrin\nRead-At: "_s + loadedHead + u"\nRead-Files: 2/2"_s);
}

// The branch moved after the reading: a push the bench has seen is refused
// before the forge is asked, one only the forge has seen is refused by it;
// either way the bar says why in red and offers the merge again.
TEST_F(MergeBarOnTheForge, AMovedHeadIsRefusedAndTheBarSaysWhy)
{
    MergeBar& bar = openGate();
    ASSERT_TRUE(bar.mergeButton()->isVisible());
    cache->setHeadRefOid(QString(40, u'e'));
    press(bar.mergeButton());
    ASSERT_TRUE(waitUntil([&] { return !screen->viewState()->isMerging(); }));
    EXPECT_EQ(bar.status()->text(),
              u"The branch moved to eeeeeee since you read it at ccccccc. Read what changed before merging."_s);
    EXPECT_EQ(bar.status()->colour(), themeRed(Theme::dark));
    EXPECT_TRUE(mergeDocuments().isEmpty());

    cache->setHeadRefOid(loadedHead);
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"errors":[{"message":"Head branch was modified. Review and try the merge again."}]})");
    ASSERT_TRUE(bar.mergeButton()->isEnabled());
    press(bar.mergeButton());
    ASSERT_TRUE(waitUntil([&] { return !mergeDocuments().isEmpty() && !screen->viewState()->isMerging(); }));
    EXPECT_EQ(bar.status()->text(), u"Head branch was modified. Review and try the merge again."_s);
    EXPECT_TRUE(mergeDocuments().front().contains(u"expectedHeadOid: \""_s + loadedHead + u'"'));
}

} // namespace
