#include "app/agent_hand_in.h"

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/defaults.h"
#include "platform/log_ring.h"
#include "platform/store/model_context.h"

#include "support/origin_clone.h"
#include "support/stand_in_forges.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Notice {
    QString title;
    QString body;
    NotificationDestination destination;
};

// What the user's phones were told of a hand-in.
struct PhoneNotice {
    AgentHandIn::Outcome outcome;
    QUuid project;
    std::optional<QString> pull;

    friend bool operator==(const PhoneNotice&, const PhoneNotice&) = default;
};

// A task handed to an agent on "feature/1" of acme/web: a real clone whose
// branch is one commit ahead of origin, the project linked to the GitHub
// stand-in (which lists one open pull request on "feature/1"), and the
// notices the hand-in posts.
class AgentHandInTest : public testing::Test {
protected:
    void SetUp() override
    {
        LogRing::install();
        requireSecretService();
        if (IsSkipped())
            return;
        OriginClone::make(git);
        OriginClone::pushBranch(git, u"feature/1"_s, 1);
        forges = std::make_unique<StandInForges>(defaults);
        forges->signIn(u"t"_s, u"octo"_s);
        forges->github.addRepository({u"acme"_s, u"web"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 1});
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        ASSERT_TRUE(opened);
        context = std::move(*opened);
        project = context->insert(ModelObject::make<Project>(u"Web"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        ModelObject::make<RemoteSource>(u"acme"_s, u"web"_s, GitHubStandIn::repositoryID(u"acme"_s, u"web"_s),
                                        Provider::github)
            ->setProject(project);
        task = context->insert(ModelObject::make<ProjectTask>(u"Fix the thing"_s, QString(), TaskColumn::doing,
                                                              Priority::medium, NextKind::doIt, std::nullopt,
                                                              QDateTime::currentDateTimeUtc(), 1.0));
        task->setProject(project);
        task->setBranchName(u"feature/1"_s);
        ASSERT_TRUE(context->save());
        handoffs.insert(git.path(u"clone"_s), record());
    }

    static AgentHandoff::Handoff record(const QString& branch = u"feature/1"_s)
    {
        return {.branch = branch, .base = u"main"_s, .title = u"Fix the thing"_s, .remotePath = u"ACME/Web"_s};
    }

    AgentHandIn::Services services()
    {
        AgentHandIn::Services made{.context = context.get(), .forges = forges->services.get(), .handoffs = handoffs};
        made.notify = [this](const QString& title, const QString& body, const NotificationDestination& where) {
            notices.append({title, body, where});
        };
        made.tellPhone = [this](AgentHandIn::Outcome outcome, const QUuid& project,
                                const std::optional<QString>& pull) {
            phoned.append({outcome, project, pull});
        };
        // The push to the test's remote, or the outcome a case gives.
        made.publish = [this](const AgentHandoff::Handoff& handoff, const QString& worktree,
                              const QStringList& tokens) {
            return publishes ? *publishes : AgentHandoff::publish(handoff, worktree, tokens);
        };
        return made;
    }

    HTTPResponse handIn(const QJsonObject& body, const QString& client = u"claude-code"_s)
    {
        return AgentHandIn::handle(QJsonDocument(body).toJson(), client, services());
    }

    static QString errorOf(const HTTPResponse& response)
    {
        return QJsonDocument::fromJson(response.body).object().value("error"_L1).toString();
    }

    GitFixture git;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    std::unique_ptr<StandInForges> forges;
    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    ProjectTask* task = nullptr;
    AgentHandoff::Handoffs handoffs;
    std::optional<AgentHandoff::Published> publishes;
    QList<Notice> notices;
    QList<PhoneNotice> phoned;
};

TEST_F(AgentHandInTest, RequestsThatCannotBeHandedInAreRefusedWithWhatToDo)
{
    const QString unknown = u"feature/9 wasn't handed over in Tavrin, so there is nothing to hand in. Tell the person "
                            u"the work is on feature/9; they can open a pull request from it."_s;
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        QString error;
    };
    const QList<Case> cases{
        {"empty body", "", 400, u"Pass the branch you are working on."_s},
        {"no branch", "{}", 400, u"Pass the branch you are working on."_s},
        {"blank branch", R"({"branch": " \t "})", 400, u"Pass the branch you are working on."_s},
        {"branch of another type", R"({"branch": 7})", 400, u"Pass the branch you are working on."_s},
        {"summary of another type", R"({"branch": "feature/1", "summary": 3})", 400,
         u"Pass the branch you are working on."_s},
        {"summary over 16 KB", R"({"branch": "feature/1", "summary": ")" + QByteArray(16385, ' ') + R"("})", 413,
         u"The summary is capped at 16 KB. Say what changed and why; the diff has the rest."_s},
        {"branch never handed over", R"({"branch": "feature/9"})", 404, unknown},
        {"trailing line break", R"({"branch": "feature/1\n"})", 404,
         u"feature/1\n wasn't handed over in Tavrin, so there is nothing to hand in. Tell the person the work is on "
         u"feature/1\n; they can open a pull request from it."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTTPResponse response = AgentHandIn::handle(c.body, u"agent"_s, services());
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(errorOf(response), c.error);
    }
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(AgentHandInTest, TheWorktreeMustBeOnTheBranchCleanAndAhead)
{
    git.write(u"clone/loose.c"_s, "not committed\n");
    EXPECT_EQ(errorOf(handIn({{"branch"_L1, u"feature/1"_s}})),
              u"1 file has changes that aren't committed. Commit what belongs in the work, discard what doesn't, "
              u"then hand in again."_s);
    git.write(u"clone/second.c"_s, "not committed\n");
    git.write(u"clone/pushed.c"_s, "changed\n");
    EXPECT_EQ(errorOf(handIn({{"branch"_L1, u"feature/1"_s}})).left(20), u"3 files have changes"_s);
    git.git(u"clone"_s, {u"add"_s, u"."_s});
    git.commit(u"clone"_s);

    git.git(u"clone"_s, {u"switch"_s, u"--quiet"_s, u"main"_s});
    const HTTPResponse off = handIn({{"branch"_L1, u"feature/1"_s}});
    EXPECT_EQ(off.status, 409);
    EXPECT_EQ(errorOf(off), u"This checkout is on main, not feature/1. Switch back to feature/1, then hand in."_s);

    git.git(u"clone"_s, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature/2"_s});
    handoffs.insert(git.path(u"clone"_s), record(u"feature/2"_s));
    EXPECT_EQ(errorOf(handIn({{"branch"_L1, u"feature/2"_s}})),
              u"There are no commits on feature/2 beyond main yet, so there is nothing to review."_s);
}

TEST_F(AgentHandInTest, AnotherCheckoutOnTheBranchIsChosenByTheFolderAndARepositoryNeedsAProject)
{
    handoffs.insert(git.path(u"elsewhere"_s), record());
    const QJsonObject body{{"branch"_L1, u"feature/1"_s}};
    EXPECT_EQ(handIn(body).status, 404);
    publishes = AgentHandoff::Published{.kind = AgentHandoff::Published::Kind::failed, .message = u"offline"_s};
    QJsonObject inside = body;
    inside.insert("checkout"_L1, git.path(u"clone/.git"_s));
    EXPECT_EQ(handIn(inside).status, 202);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices[0].body, u"Fix the thing: offline"_s);

    handoffs.remove(git.path(u"elsewhere"_s));
    context->remove(project);
    const HTTPResponse orphan = handIn(body);
    EXPECT_EQ(orphan.status, 409);
    EXPECT_EQ(errorOf(orphan), u"feature/1 isn't in a repository connected to a Tavrin project, so there's no pull "
                               u"request to make ready. The work stays on its branch."_s);
}

TEST_F(AgentHandInTest, AHandInPushesMovesTheTaskToReviewAndTellsTheChange)
{
    const HTTPResponse response = handIn({{"branch"_L1, u"feature/1"_s}}, u"Claude Code 2.1"_s);
    ASSERT_EQ(response.status, 202);
    EXPECT_EQ(QJsonDocument::fromJson(response.body).object().value("message"_L1).toString(),
              u"Handed in. Tavrin is pushing feature/1, marking its pull request ready for review and moving the "
              u"task to In Review, and the person will be told. Stop here and wait. If they want changes, their "
              u"notes will arrive in this conversation."_s);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, std::chrono::seconds(30)));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title.toStdString(), "Ready for review: Fix the thing");
    EXPECT_EQ(notices[0].body.toStdString(), "Claude Code handed in #1 on feature/1.");
    EXPECT_EQ(notices[0].destination.kind, NotificationDestination::Kind::change);
    EXPECT_EQ(notices[0].destination.project, project->id());
    EXPECT_EQ(phoned,
              (QList<PhoneNotice>{{AgentHandIn::Outcome::ready, project->id(), notices[0].destination.nodeID}}));
    EXPECT_EQ(task->column(), TaskColumn::review);
    EXPECT_FALSE(context->hasChanges());
    // The unpushed commit is on origin now.
    EXPECT_EQ(git.git(u"origin.git"_s, {u"rev-parse"_s, u"feature/1"_s}),
              git.git(u"clone"_s, {u"rev-parse"_s, u"HEAD"_s}));
}

TEST_F(AgentHandInTest, ASummaryTheForgeWouldNotTakeIsSaidAndTheTaskStillMoves)
{
    ASSERT_EQ(handIn({{"branch"_L1, u"feature/1"_s}, {"summary"_L1, u"  Fixed the thing.\n"_s}}).status, 202);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(notices[0].title, u"Ready for review: Fix the thing"_s);
    EXPECT_TRUE(notices[0].body.startsWith(u"Claude Code handed in #1 on feature/1. Its summary wasn't saved: "_s))
        << notices[0].body.toStdString();
    EXPECT_EQ(task->column(), TaskColumn::review);
    // The description sent is the trimmed summary, then who did the work.
    const QList<QString> updates = forges->github.documentsNaming(u"updatePullRequest"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates[0].contains(u"Fixed the thing.\\n\\nWork on"_s)) << updates[0].toStdString();
}

TEST_F(AgentHandInTest, AChangeOpenedButNotYetReadIsToldAsAFailure)
{
    git.git(u"clone"_s, {u"switch"_s, u"--quiet"_s, u"-c"_s, u"feature/7"_s});
    git.write(u"clone/seven.c"_s, "seven\n");
    git.commit(u"clone"_s);
    handoffs.insert(git.path(u"clone"_s), record(u"feature/7"_s));
    forges->github.answerOperation(
        u"createPullRequest"_s,
        R"({"data": {"createPullRequest": {"pullRequest": {"number": 7, "id": "PR_7", "headRefOid": "abc"}}}})");
    ASSERT_EQ(handIn({{"branch"_L1, u"feature/7"_s}}).status, 202);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(notices[0].title, u"Claude Code's hand-in didn't go through"_s);
    EXPECT_EQ(notices[0].body, u"Fix the thing: the pull request was opened but hasn't been read in yet. It will show "
                               u"on the next read."_s);
    EXPECT_EQ(phoned, (QList<PhoneNotice>{{AgentHandIn::Outcome::failed, project->id(), std::nullopt}}));
    const QList<QString> opened = forges->github.documentsNaming(u"createPullRequest"_s);
    ASSERT_EQ(opened.size(), 1);
    // Opened ready for review, onto the repository's default branch.
    EXPECT_TRUE(opened[0].contains(u"draft: false"_s));
    EXPECT_TRUE(opened[0].contains(u"baseRefName: \"main\""_s));
    EXPECT_TRUE(AgentHandoff::openingBranches().isEmpty());
    EXPECT_EQ(task->column(), TaskColumn::doing);
}

TEST_F(AgentHandInTest, WhileTheBenchOpensTheBranchsDraftTheHandInWaitsForIt)
{
    publishes = AgentHandoff::Published{.kind = AgentHandoff::Published::Kind::upToDate};
    AgentHandoff::openingBranches().insert(u"feature/1"_s);
    ASSERT_EQ(handIn({{"branch"_L1, u"feature/1"_s}}).status, 202);
    // Once the hand-in waits for the draft, nothing has been asked of the forge.
    ASSERT_TRUE(waitUntil([] {
        return std::ranges::any_of(LogRing::lines(), [](const LogRing::Line& line) {
            return line.message == u"The hand-in of feature/1 waits for its draft to open"_s;
        });
    }));
    EXPECT_TRUE(forges->github.requests().isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    AgentHandoff::openingBranches().remove(u"feature/1"_s);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(notices[0].title, u"Ready for review: Fix the thing"_s);
}

TEST_F(AgentHandInTest, APushThatLeftNothingOnOriginIsAFailureNeverReadyForReview)
{
    using Kind = AgentHandoff::Published::Kind;
    struct Case {
        AgentHandoff::Published published;
        QString body;
    };
    const QList<Case> cases{
        {{.kind = Kind::offBranch, .branch = u"main"_s},
         u"Fix the thing: the checkout is on main, not feature/1, so nothing was pushed."_s},
        {{.kind = Kind::offBranch},
         u"Fix the thing: the checkout is on no branch, not feature/1, so nothing was pushed."_s},
        {{.kind = Kind::nothingYet},
         u"Fix the thing: there are no commits on feature/1 beyond main, so nothing was pushed."_s},
        {{.kind = Kind::failed, .message = u"origin refused the push."_s},
         u"Fix the thing: origin refused the push."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        notices.clear();
        publishes = c.published;
        ASSERT_EQ(handIn({{"branch"_L1, u"feature/1"_s}}, u"codex-cli"_s).status, 202);
        ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
        EXPECT_EQ(notices[0].title, u"Codex's hand-in didn't go through"_s);
        EXPECT_EQ(notices[0].body, c.body);
        EXPECT_EQ(notices[0].destination, NotificationDestination::toCheckout(git.path(u"clone"_s)));
    }
    EXPECT_EQ(task->column(), TaskColumn::doing);
    EXPECT_TRUE(forges->github.documents().isEmpty());
}

TEST(AgentHandInNames, TheAgentIsNamedByItsClient)
{
    EXPECT_EQ(AgentHandIn::agentName(u"OpenAI CODEX"_s), u"Codex"_s);
    EXPECT_EQ(AgentHandIn::agentName(u"claude-code codex"_s), u"Codex"_s);
    EXPECT_EQ(AgentHandIn::agentName(u"Claude"_s), u"Claude Code"_s);
    EXPECT_EQ(AgentHandIn::agentName(u"agent"_s), u"The agent"_s);
}

} // namespace
