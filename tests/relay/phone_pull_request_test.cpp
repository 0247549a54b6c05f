// The pull request of a checkout's branch, asked for from the phone: the
// branch is pushed to a real origin, then the bench project's request for it
// is named or a new one opened on the GitHub stand-in, ready for review; a
// checkout that cannot have one is refused before anything is pushed.

#include "relay/phone_pull_request.h"
#include "relay/record_coding.h"
#include "relay/reply_records.h"

#include "forge/forge_services.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "platform/store/model_context.h"
#include "support/git_fixture.h"
#include "support/stand_in_forges.h"
#include "support/wait_until.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Answer = std::expected<QJsonValue, MacLink::LinkError>;

class PhonePullRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside a helper only returns from that helper, so SetUp has to
        // look for it and stop by itself.
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        git.init(u"origin.git"_s);
        // Git by default refuses a push to the branch that a non-bare repository has checked out.
        // This setting lets the push of main below through.
        git.git(u"origin.git"_s, {u"config"_s, u"receive.denyCurrentBranch"_s, u"ignore"_s});
        git.init(u"app"_s);
        git.write(u"app/readme.md"_s, "hello\n");
        // The new-request test puts a file under build/ to show that ignored files stay out of the
        // uncommitted count.
        git.write(u"app/.gitignore"_s, "build/\n");
        git.commit(u"app"_s, u"First"_s);
        git.git(u"app"_s, {u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/Ann/App.git"_s});
        // The push reaches a folder here in place of GitHub.
        git.git(u"app"_s, {u"config"_s, u"url."_s + git.path(u"origin.git"_s) + u".insteadOf"_s,
                           u"https://github.com/Ann/App.git"_s});
        // The push also creates origin/main in the checkout, which set-head needs: it fails for a
        // branch that has no remote-tracking ref.
        git.git(u"app"_s, {u"push"_s, u"--quiet"_s, u"origin"_s, u"main"_s});
        // Records main as origin's default branch, which the refusal on main and the baseRefName
        // of a new request both expect.
        git.git(u"app"_s, {u"remote"_s, u"set-head"_s, u"origin"_s, u"main"_s});

        auto opened = ModelContext::open({StoreConfiguration{u"bench"_s, QString(), benchSchema()}});
        ASSERT_TRUE(opened);
        context = std::move(*opened);
        project = context->insert(ModelObject::make<Project>(u"App"_s, nullptr, Stage::idea, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        // R_app is the repository id that a createPullRequest document has to carry.
        auto remote = ModelObject::make<RemoteSource>(u"Ann"_s, u"App"_s, u"R_app"_s, Provider::github);
        remote->setProviderRaw(u"github"_s);
        remote->setProject(project);

        forges.signIn(u"token-ann"_s, u"ann"_s);
        forges.github.addRepository({.owner = u"Ann"_s, .name = u"App"_s, .readers = {u"ann"_s}});
        // The push ends in a local folder and needs no credentials, so pushTokens answers at once
        // with an empty list.
        pull = std::make_unique<MacLink::PhonePullRequest>(MacLink::PhonePullRequest::Setup{
            .context = context.get(),
            .forge = forges.services->forgeFactory(),
            .pushTokens = [](const RemoteSource*, const QObject*, const std::function<void(QStringList)>& done) { done({}); }});
    }

    // Turns the callback of open() into a return value by waiting up to 60 seconds for it.
    Answer ask()
    {
        std::optional<Answer> answer;
        pull->open(git.path(u"app"_s), [&](Answer given) { answer = std::move(given); });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(60)));
        // A timeout has already failed the test by now. The made-up refusal gives the caller an
        // error to read in place of an empty optional.
        return answer.value_or(std::unexpected(MacLink::LinkError(MacLink::LinkError::Kind::refused, u"none"_s)));
    }

    // A refusal fails the test, yet a default PullRequest still comes back, so the caller's
    // comparison runs without reading a missing value.
    MacLink::PullRequest answered()
    {
        const Answer answer = ask();
        EXPECT_TRUE(answer) << (answer ? "" : answer.error().message().toStdString());
        return MacLink::decodeRecord<MacLink::PullRequest>(answer.value_or(QJsonValue())).value_or(MacLink::PullRequest{});
    }

    // The branch's head on origin; empty when origin does not have it.
    QString onOrigin(const QString& branch)
    {
        // The full refs/heads/ name keeps a tag of the same name from matching, and --quiet with
        // --verify prints nothing for a missing ref.
        return git.run(u"origin.git"_s, {u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + branch})
            .stdout.trimmed();
    }

    // Adds a request to the project as if it had been fetched earlier: number 3 gets the id PR_3,
    // and the one date fills both time fields.
    void cache(int number, const QString& branch, const QDateTime& created)
    {
        context->insert(ModelObject::make<PullRequestCache>(
            u"PR_%1"_s.arg(number), number, u"Change"_s, QString(), u"main"_s, branch, false, MergeableState{}, created,
            created, 1, QList<CachedCommit>{}, std::nullopt, std::nullopt, project));
    }

    GitFixture git;
    // Order matters from here: defaults keeps its file in folder, and forges is built on defaults.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    StandInForges forges{defaults};
    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    // Declared last so that it is destroyed first, before the context and the forges it was set up
    // with.
    std::unique_ptr<MacLink::PhonePullRequest> pull;
};

} // namespace

TEST_F(PhonePullRequestTest, RefusesACheckoutThatCannotHaveOneBeforePushing)
{
    // The cases share one checkout and run in order, each starting from the state the one before
    // it left.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString refusal;
    } cases[] = {
        {"on the default branch", [] {},
         u"This checkout is on main, the default branch. A pull request comes from a branch of its own."_s},
        {"on a detached head",
         [&] { git.git(u"app"_s, {u"checkout"_s, u"--quiet"_s, u"--detach"_s, u"HEAD"_s}); },
         u"This checkout isn't on a branch, so there's nothing to open a pull request from."_s},
        {"origin not a project's", [&] {
             // A branch of its own gets past the two refusals above, so this case and the next
             // one, which stays on it, are decided by origin alone.
             git.git(u"app"_s, {u"checkout"_s, u"--quiet"_s, u"-b"_s, u"feature/elsewhere"_s});
             // The refusal names the repository in lower case, so Ann/Other reads as ann/other.
             git.git(u"app"_s, {u"remote"_s, u"set-url"_s, u"origin"_s, u"https://github.com/Ann/Other.git"_s});
         },
         u"No Tavrin project is connected to ann/other, so Tavrin can't open its pull request."_s},
        {"no origin", [&] { git.git(u"app"_s, {u"remote"_s, u"remove"_s, u"origin"_s}); },
         u"No Tavrin project is connected to this repository, so Tavrin can't open its pull request."_s},
    };
    for (const auto& [name, arrange, refusal] : cases) {
        arrange();
        const Answer answer = ask();
        // Stops here on an unexpected success, because error() must not be read from an answer
        // that holds a value.
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error().message(), refusal) << name;
    }
    EXPECT_TRUE(onOrigin(u"feature/elsewhere"_s).isEmpty());
    EXPECT_TRUE(forges.github.documentsNaming(u"createPullRequest"_s).isEmpty());
}

TEST_F(PhonePullRequestTest, PushesTheBranchAndOpensANewRequestReadyForReview)
{
    git.git(u"app"_s, {u"checkout"_s, u"--quiet"_s, u"-b"_s, u"feature/login-page"_s});
    git.write(u"app/login.md"_s, "log in\n");
    // The commit's message is expected back as the title of the new request, and its hash as the
    // branch's head on origin.
    const QString head = git.commit(u"app"_s, u"Add the login page"_s);
    // Two changed files; the ignored one does not count.
    git.write(u"app/readme.md"_s, "hello again\n");
    // A file git does not track yet counts as well: with the changed readme.md that makes 2.
    git.write(u"app/notes.md"_s, "new\n");
    git.write(u"app/build/out.o"_s, "ignored\n");
    // The answer has to be in place before the request is made. Its number and url are the ones
    // expected in the reply.
    forges.github.answerOperation(
        u"createPullRequest"_s,
        R"({"data":{"createPullRequest":{"pullRequest":{"number":7,"id":"PR_7","url":"https://github.com/Ann/App/pull/7","headRefOid":"abc"}}}})");

    const MacLink::PullRequest reply = answered();
    EXPECT_EQ(reply, (MacLink::PullRequest{.number = 7, .url = u"https://github.com/Ann/App/pull/7"_s,
                                           .branch = u"feature/login-page"_s, .opened = true, .uncommitted = 2}));
    EXPECT_EQ(onOrigin(u"feature/login-page"_s), head);
    const QStringList documents = forges.github.documentsNaming(u"createPullRequest"_s);
    ASSERT_EQ(documents.size(), 1);
    // The values come from different places: the id from the RemoteSource, the base from origin's
    // default branch, the title from the commit.
    for (const QString& part : {u"repositoryId: \"R_app\""_s, u"headRefName: \"feature/login-page\""_s,
                                u"baseRefName: \"main\""_s, u"title: \"Add the login page\""_s,
                                u"body: \"Opened from Tavrin on the phone.\""_s, u"draft: false"_s})
        EXPECT_TRUE(documents.front().contains(part)) << part.toStdString();
}

TEST_F(PhonePullRequestTest, NamesTheOldestCachedRequestOfTheBranchAfterPushing)
{
    git.git(u"app"_s, {u"checkout"_s, u"--quiet"_s, u"-b"_s, u"fix/typo"_s});
    const QString head = git.commit(u"app"_s, u"Fix a typo"_s);
    const QDateTime then = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // Request 5 is added first but is a day younger than 3, so insertion order cannot give the
    // right answer. Request 4 is the oldest of all but belongs to another branch, which leaves 3.
    cache(5, u"fix/typo"_s, then.addDays(1));
    cache(3, u"fix/typo"_s, then);
    cache(4, u"other"_s, then.addDays(-1));

    // cache() is given no address, so the expected url follows from the repository and the number.
    // Nothing was written after the commit, hence 0 uncommitted.
    EXPECT_EQ(answered(), (MacLink::PullRequest{.number = 3, .url = u"https://github.com/Ann/App/pull/3"_s,
                                                .branch = u"fix/typo"_s, .opened = false, .uncommitted = 0}));
    EXPECT_EQ(onOrigin(u"fix/typo"_s), head);
    EXPECT_TRUE(forges.github.documentsNaming(u"createPullRequest"_s).isEmpty());
}
