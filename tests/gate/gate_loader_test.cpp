#include "gate/gate_loader.h"

#include "forge/deploy_watch.h"
#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "model/bench_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"
#include "support/git_fixture.h"
#include "support/github_stand_in.h"
#include "support/origin_clone.h"
#include "support/wait_until.h"
#include "open_change_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The two heads differ within their first seven characters, the length to which the loader's
// sentences and the commit trailer shorten them.
const QString headA = u"aaaaaaa1111111111111111111111111111111111"_s.left(40);
const QString headB = u"bbbbbbb2222222222222222222222222222222222"_s.left(40);
// Forty hex digits make these keys count as names of content, which a reading needs to be carried
// over to a new head.
const QString blob1 = QString(40, u'1');
const QString blob2 = QString(40, u'2');
const QString blob3 = QString(40, u'3');

// Builds the body of a file listing in which every file has the same one-line patch. Only key and
// path vary, so a difference in the outcome comes from those two.
QByteArray filesReply(const QList<std::pair<QString, QString>>& shaAndPath)
{
    QJsonArray files;
    for (const auto& [sha, path] : shaAndPath)
        files.append(QJsonObject{{"sha", sha},
                                 {"filename", path},
                                 {"status", "modified"},
                                 {"additions", 1},
                                 {"deletions", 1},
                                 {"changes", 2},
                                 {"patch", "@@ -1 +1 @@\n-a\n+b"}});
    return QJsonDocument(files).toJson(QJsonDocument::Compact);
}

// An open change #12 of acme/shop on the GitHub stand-in, read at head A
// before and now at head B.
class GateLoaderFlow : public testing::Test {
protected:
    // The record is stored at head A while the change fixture was made with head B, so the first
    // load finds a moved head. The file count of 5 is deliberately unlike any listing below, which
    // shows that a load replaces it. Saving here lets later checks of hasChanges see just what the
    // loader left unsaved.
    GateLoaderFlow()
    {
        github.addLogin(u"t"_s, u"mona"_s);
        cache->setBody(u"Keeps the session."_s);
        cache->setChangedFileCount(5);
        record = context->insert(ModelObject::make<ReviewRecord>(u"PR_12"_s, headA));
        record->setProject(project);
        EXPECT_TRUE(context->save());
    }

    // Puts a task on the change's head branch, which makes it a candidate for the moves that
    // follow a merge or a return to code. It is inserted but not saved here.
    ProjectTask* addTask(TaskColumn column)
    {
        ProjectTask* task = context->insert(ModelObject::make<ProjectTask>(
            u"Login"_s, QString(), column, Priority::medium, NextKind::doIt, std::nullopt,
            QDateTime::currentDateTimeUtc(), project->nextSortIndex(column)));
        task->setBranchName(u"fix-login"_s);
        task->setProject(project);
        return task;
    }

    // The localClone and checkoutOnBranch functions are copied into the window, so a test must
    // assign its own before calling this; a later assignment doesn't reach a loader that exists. A
    // null open stands for a change that is no longer open.
    std::unique_ptr<GateLoader> makeLoader(PullRequestCache* open)
    {
        GateLoader::Window window{
            .owner = &windowOwner,
            .showStatus = [this](const QString& text) { statuses.append(text); },
            .localClone = localClone,
            .checkoutOnBranch = checkoutOnBranch,
            .pushTokens = [](const QObject*, const std::function<void(QStringList)>& done) { done({}); },
            .mergedBranch = [this](const GateLoader::MergedBranch& branch) { mergedBranch = branch; },
            .deploys = &deploys,
            .leaveGate = [this] { ++left; },
            .openInCode = [this](const QString& branch,
                                 const std::optional<QString>& draft) { opened = std::pair(branch, draft); },
        };
        return std::make_unique<GateLoader>(*context, *project, GateSubject::fromCache(*cache), open, client,
                                            std::move(window));
    }

    // Loads with the pipeline read refused and the files given.
    void load(GateLoader& loader, const QByteArray& files)
    {
        // Replies are used up in the order they are queued, and the loader asks for the pipeline
        // before the files. Swapping these two lines would hand the file listing to the pipeline
        // read.
        github.answerNext(LoopbackHttpServer::Answer::json(502, "{}"));
        github.answerNext(LoopbackHttpServer::Answer::json(200, files));
        loader.load();
        ASSERT_TRUE(waitUntil([&] { return !loader.isLoading(); }));
    }

    // Runs an action that reports through a Done callback and waits for it. The outer optional
    // tells whether an answer came, the inner one holds the problem, with std::nullopt for
    // success. A timeout returns "no answer", so it can't pass for success.
    std::optional<QString> run(const std::function<void(GateLoader::Done)>& action)
    {
        std::optional<std::optional<QString>> problem;
        action([&](std::optional<QString> text) { problem = std::move(text); });
        EXPECT_TRUE(waitUntil([&] { return problem.has_value(); }));
        return problem.value_or(u"no answer"_s);
    }

    QList<QString> mergeDocuments() const
    {
        QList<QString> merges;
        for (const QString& document : github.documents())
            if (document.contains(u"mergePullRequest"))
                merges.append(document);
        return merges;
    }

    GitHubStandIn github;
    HTTPTransport transport;
    GitHubClient client{transport, TokenStore::known(u"t"_s), github.baseAddress()};
    OpenChangeFixture change{headB};
    // These three are references into the change fixture, not copies, and must stay below it.
    std::unique_ptr<ModelContext>& context = change.context;
    Project*& project = change.project;
    PullRequestCache*& cache = change.cache;
    ReviewRecord* record = nullptr;
    // The owner handed to the window belongs to the fixture, so it is still there when a test
    // drops its loader while git is working.
    QObject windowOwner;
    // By default no clone exists on this computer, so a merge ends with its first status and
    // starts no git work.
    std::function<std::optional<QString>(const QString&)> localClone = [](const QString&) {
        return std::optional<QString>();
    };
    std::function<std::optional<QString>(const QString&, const QString&)> checkoutOnBranch =
        [](const QString&, const QString&) { return std::optional<QString>(); };
    QStringList statuses;
    std::optional<GateLoader::MergedBranch> mergedBranch;
    QTemporaryDir settings;
    // The settings file lies in the temporary directory declared just above, which has to exist
    // first and be removed last.
    Defaults defaults{settings.filePath(u"settings.ini"_s)};
    // Follows what it is given; its loop never comes round to a read.
    DeployWatch deploys{defaults,
                        [](const RepoSlug&, Provider, const QString&, const QObject*, Forge::Done<CommitPipeline>) {},
                        DeployWatch::Timing{.sleep = [](std::chrono::seconds, QObject*, std::function<void()>) {}}};
    int left = 0;
    std::optional<std::pair<QString, std::optional<QString>>> opened;
};

// At head A the reader read three files. Head B leaves a.c as it was, keeps
// b.c under a key made of its path alone and edits c.c.
TEST_F(GateLoaderFlow, AHeadMoveCarriesOverOnlyReadsWhoseKeysNameUnchangedContent)
{
    const QString pathKey = u"src/b.c"_s;
    // The id of b.c is the same at both heads, yet its reading must go, because a key made of a
    // path says nothing about the content. The reading of c.c goes because its key changed from
    // blob2 to blob3.
    record->setReadFileIDs({blob1 + u"src/a.c"_s, pathKey + u"src/b.c"_s, blob2 + u"src/c.c"_s});
    const auto loader = makeLoader(cache);

    load(*loader, filesReply({{blob1, u"src/a.c"_s}, {pathKey, u"src/b.c"_s}, {blob3, u"src/c.c"_s}}));

    EXPECT_EQ(loader->failure(), std::nullopt);
    ASSERT_EQ(loader->record(), record);
    EXPECT_EQ(loader->files().size(), 3);
    EXPECT_FALSE(loader->files()[1].namesContent);
    EXPECT_EQ(record->headRefOid(), headB);
    EXPECT_EQ(record->carriedFromOid(), headA);
    EXPECT_EQ(record->readFileIDs(), QStringList{blob1 + u"src/a.c"_s});
    EXPECT_EQ(record->completedAt(), std::nullopt);
    EXPECT_EQ(cache->changedFileCount(), 3);
    // The refused pipeline read leaves the pipeline empty without failing the load.
    EXPECT_EQ(loader->pipeline(), std::nullopt);
    EXPECT_FALSE(context->hasChanges());

    // A second load at the same head changes nothing.
    load(*loader, filesReply({{blob1, u"src/a.c"_s}, {pathKey, u"src/b.c"_s}, {blob3, u"src/c.c"_s}}));
    EXPECT_EQ(record->readFileIDs(), QStringList{blob1 + u"src/a.c"_s});
    EXPECT_EQ(record->carriedFromOid(), headA);
}

TEST_F(GateLoaderFlow, LoadFailuresReplaceTheGateWithTheirSentence)
{
    const auto loader = makeLoader(cache);
    // A successful but empty listing counts as a failure too, while the record is still found.
    load(*loader, "[]");
    EXPECT_EQ(loader->failure(), u"GitHub listed no files for #12."_s);
    EXPECT_EQ(loader->record(), record);

    // The replies are queued by hand here because the load helper always answers the file listing
    // with 200.
    github.answerNext(LoopbackHttpServer::Answer::json(502, "{}"));
    github.answerNext(LoopbackHttpServer::Answer::json(404, R"({"message":"Not Found"})"));
    loader->load();
    ASSERT_TRUE(waitUntil([&] { return !loader->isLoading(); }));
    ASSERT_TRUE(loader->failure());
    EXPECT_TRUE(loader->failure()->contains(u"404"_s)) << loader->failure()->toStdString();
    EXPECT_TRUE(loader->files().isEmpty());
}

// The merge sends the head that was read and the reading, one file of it
// carried over from head A, as the squash commit's trailer; then the change
// leaves the bench: its cached row, the task in review, the gate itself.
TEST_F(GateLoaderFlow, MergesAtTheReviewedHeadWithTheExactTrailer)
{
    // One file was read at head A and keeps its key at head B; the other is read after the load.
    // Together they give the 2/2 and the one carried file in the trailer.
    record->setReadFileIDs({blob1 + u"src/a.c"_s});
    // Both tasks are on the merged branch, one already done and one in review, to show that the
    // merge moves the second and leaves the first where it is.
    ProjectTask* done = addTask(TaskColumn::done);
    ProjectTask* inReview = addTask(TaskColumn::review);
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,)"
                           R"("mergeCommit":{"oid":"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"}}}}})");
    const auto loader = makeLoader(cache);
    load(*loader, filesReply({{blob1, u"src/a.c"_s}, {blob3, u"src/c.c"_s}}));
    loader->record()->markRead(blob3 + u"src/c.c"_s, {blob1 + u"src/a.c"_s, blob3 + u"src/c.c"_s},
                               QDateTime::currentDateTimeUtc());

    EXPECT_EQ(run([&](auto done) { loader->merge(MergeMethod::squash, done); }), std::nullopt);

    const QList<QString> merges = mergeDocuments();
    ASSERT_EQ(merges.size(), 1);
    EXPECT_TRUE(merges[0].contains(u"expectedHeadOid: \""_s + headB + u'"')) << merges[0].toStdString();
    const qsizetype body = merges[0].indexOf(u"commitBody: "_s);
    ASSERT_GE(body, 0);
    // The offset 12 is the length of "commitBody: ", so reading starts at the opening quote of the
    // literal. The change's own body comes first, then a blank line and the trailer.
    EXPECT_EQ(GitHubStandIn::literalAt(merges[0], body + 12),
              u"Keeps the session.\n\nRead-By: mona via Tavrin\nRead-At: "_s + headB +
                  u"\nRead-Files: 2/2\nRead-Carried: 1, unchanged since aaaaaaa"_s);
    EXPECT_TRUE(context->fetch<PullRequestCache>().value().isEmpty());
    EXPECT_EQ(inReview->column(), TaskColumn::done);
    EXPECT_EQ(done->column(), TaskColumn::done);
    EXPECT_EQ(statuses, QStringList{u"Merged as 9f8e7d6."_s});
    EXPECT_EQ(mergedBranch, (GateLoader::MergedBranch{u"acme/shop"_s, u"fix-login"_s, headB, u"#12"_s}));
    // The size is asserted before front() is called, which has no defined result on an empty
    // container.
    ASSERT_EQ(deploys.watches().size(), 1);
    const DeployWatch::Watch& watch = deploys.watches().front();
    EXPECT_EQ(watch.oid, u"9f8e7d6c5b4a39281706f5e4d3c2b1a098765432"_s);
    EXPECT_EQ(watch.slug, (RepoSlug{u"acme"_s, u"shop"_s}));
    EXPECT_EQ(watch.provider, Provider::github);
    EXPECT_EQ(watch.ref, u"#12"_s);
    // The title is the change's; the tasks on the branch are called "Login".
    EXPECT_EQ(watch.title, u"Fix the login"_s);
    EXPECT_EQ(watch.base, u"main"_s);
    EXPECT_EQ(watch.projectID, project->id());
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(GateLoaderFlow, RefusesToMergeWhenTheHeadMovedSinceItWasRead)
{
    const auto loader = makeLoader(cache);
    load(*loader, filesReply({{blob1, u"src/a.c"_s}}));
    loader->record()->markRead(blob1 + u"src/a.c"_s, {blob1 + u"src/a.c"_s}, QDateTime::currentDateTimeUtc());

    // A sync saw a push after the reading.
    cache->setHeadRefOid(QString(40, u'c'));
    EXPECT_EQ(run([&](auto done) { loader->merge(MergeMethod::merge, done); }),
              u"The branch moved to ccccccc since you read it at bbbbbbb. Read what changed before merging."_s);
    EXPECT_TRUE(mergeDocuments().isEmpty());

    // The forge saw the push first and refuses the merge at the read head.
    cache->setHeadRefOid(headB);
    // With the cached head put back, the loader's own check passes and the request goes out. The
    // forge's message comes back word for word.
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"errors":[{"message":"Head branch was modified. Review and try the merge again."}]})");
    EXPECT_EQ(run([&](auto done) { loader->merge(MergeMethod::merge, done); }),
              u"Head branch was modified. Review and try the merge again."_s);
    ASSERT_EQ(mergeDocuments().size(), 1);
    EXPECT_TRUE(mergeDocuments()[0].contains(u"expectedHeadOid: \""_s + headB + u'"'));
    // A refused merge must leave everything in place: the cached row stays, no status is shown and
    // the gate stays open.
    EXPECT_EQ(context->fetch<PullRequestCache>().value(), QList<PullRequestCache*>{cache});
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(left, 0);
}

TEST_F(GateLoaderFlow, AFinishedChangeIsNotMergedAgain)
{
    for (const auto& [provider, sentence] : {std::pair(u"github"_s, u"This pull request is already finished."_s),
                                             std::pair(u"gitlab"_s, u"This merge request is already finished."_s)}) {
        // The provider is set before the loader is made, and it decides whether the sentence says
        // pull request or merge request.
        project->remote()->setProviderRaw(provider);
        const auto loader = makeLoader(nullptr);
        EXPECT_EQ(run([&](auto done) { loader->merge(MergeMethod::squash, done); }), sentence);
    }
    // Without an open row the loader answers by itself, so neither provider causes a request.
    EXPECT_TRUE(github.requests().isEmpty());
}

TEST_F(GateLoaderFlow, OpensCodeWithTheNotesAndPutsTheTaskInReviewBackToWork)
{
    ProjectTask* todo = addTask(TaskColumn::todo);
    ProjectTask* inReview = addTask(TaskColumn::review);
    const auto loader = makeLoader(cache);
    load(*loader, filesReply({{blob1, u"src/a.c"_s}}));

    loader->openInCode();
    // With no notes there is no draft to pass on, and opening the code alone doesn't count as
    // sending the change back, so the task stays in review.
    EXPECT_EQ(opened, std::pair(u"fix-login"_s, std::optional<QString>()));
    EXPECT_EQ(inReview->column(), TaskColumn::review);

    // The first note covers a line number and a line feed, the second has neither. In the draft
    // the line follows the path after a colon, the line feed becomes a space, and a semicolon
    // separates the notes.
    ASSERT_TRUE(record->setNotes({GateNote{.path = u"src/app.ts"_s, .line = 42, .text = u"Check\nthe bounds"_s},
                                  GateNote{.path = u"README.md"_s, .text = u"Typo"_s}},
                                 QDateTime::currentDateTimeUtc()));
    loader->openInCode();
    EXPECT_EQ(opened, std::pair(u"fix-login"_s, std::optional(u"From my read of #12 in Tavrin: src/app.ts:42 \u2014 "
                                                              "Check the bounds; README.md \u2014 Typo."_s)));
    EXPECT_EQ(inReview->column(), TaskColumn::doing);
    EXPECT_EQ(todo->column(), TaskColumn::todo);
}

TEST_F(GateLoaderFlow, ListsOtherBasesAndRetargetingRestartsTheReading)
{
    github.answerOperation(u"Branches"_s, R"({"data":{"repository":{"defaultBranchRef":{"name":"main"},"refs":{"nodes":[
        {"name":"fix-login","target":{"oid":"h"}},{"name":"release","target":{"oid":"r"}},
        {"name":"main","target":{"oid":"m"}}]}}}})");
    const auto loader = makeLoader(cache);
    load(*loader, filesReply({{blob1, u"src/a.c"_s}}));
    std::optional<std::expected<QStringList, ClientError>> bases;
    loader->loadBases([&](std::expected<QStringList, ClientError> names) { bases = std::move(names); });
    ASSERT_TRUE(waitUntil([&] { return bases.has_value(); }));
    // Of the three branches the forge lists, fix-login is the head itself and main is the base
    // already, which leaves release as the one useful target.
    EXPECT_EQ(*bases, QStringList{u"release"_s});

    // A read file and a ticked item are put in place first, because the two fare differently when
    // the base changes.
    record->markRead(blob1 + u"src/a.c"_s, {blob1 + u"src/a.c"_s}, QDateTime::currentDateTimeUtc());
    record->toggleItem(u"Tests pass"_s, QDateTime::currentDateTimeUtc());
    github.answerOperation(u"updatePullRequest"_s, R"({"errors":[{"message":"Not allowed"}]})");
    // When the forge refuses, the stored base and the reading must both stay as they were; they
    // may change only after its consent.
    EXPECT_EQ(run([&](auto done) { loader->retarget(u"release"_s, done); }), u"Not allowed"_s);
    EXPECT_EQ(cache->baseRefName(), u"main"_s);
    EXPECT_EQ(record->readFileIDs().size(), 1);

    github.answerOperation(u"updatePullRequest"_s, R"({"data":{"updatePullRequest":{"pullRequest":{"id":"PR_12"}}}})");
    EXPECT_EQ(run([&](auto done) { loader->retarget(u"release"_s, done); }), std::nullopt);
    EXPECT_EQ(cache->baseRefName(), u"release"_s);
    // Another base gives another diff, so the files have to be read again. The ticked item doesn't
    // depend on the diff and is kept.
    EXPECT_TRUE(record->readFileIDs().isEmpty());
    EXPECT_EQ(record->tickedItems(), QStringList{u"Tests pass"_s});
    EXPECT_FALSE(context->hasChanges());
}

// The base branch of a clone on this computer is brought up to origin's after
// the merge, also when the gate is gone by the time git is done.
TEST_F(GateLoaderFlow, AfterTheMergeTheBaseBranchOnThisComputerCatchesUp)
{
    GitFixture git;
    OriginClone::make(git);
    // This is the commit that main in the clone has to reach, compared with rev-parse at the end.
    const QString merged = OriginClone::advanceMain(git);

    // A merge may succeed without naming its commit. The status then reads "Merged." with no short
    // id.
    github.answerOperation(u"mergePullRequest"_s,
                           R"({"data":{"mergePullRequest":{"pullRequest":{"merged":true,"mergeCommit":null}}}})");
    QStringList askedFor;
    localClone = [&](const QString& remotePath) {
        askedFor.append(remotePath);
        return std::optional(git.path(u"clone"_s));
    };
    auto loader = makeLoader(cache);
    load(*loader, filesReply({{blob1, u"src/a.c"_s}}));

    EXPECT_EQ(run([&](auto done) { loader->merge(MergeMethod::merge, done); }), std::nullopt);
    // The loader goes as soon as the merge has answered. The second status must still arrive, so
    // the git work can't depend on the loader being alive.
    loader.reset();
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(askedFor, QStringList{u"acme/shop"_s});
    // Without a merge commit there is nothing to watch.
    EXPECT_TRUE(deploys.watches().isEmpty());
    EXPECT_EQ(statuses, QStringList({u"Merged."_s, u"Merged. main on this computer is up to date."_s}));
    EXPECT_EQ(git.git(u"clone"_s, {u"rev-parse"_s, u"main"_s}), merged);
}

// The head branch is checked out in a clone on this computer with two commits
// beyond the head the forge reported; a push sends them to origin.
TEST_F(GateLoaderFlow, CountsAndPushesTheCommitsOfTheCheckedOutHeadBranch)
{
    GitFixture git;
    OriginClone::make(git);
    const auto [pushed, tip] = OriginClone::pushBranch(git, u"fix-login"_s, 2);
    // The forge's head is set to the pushed commit, two behind the local tip; this is where the
    // count of unpushed commits starts.
    cache->setHeadRefOid(pushed);

    // Made while checkoutOnBranch still finds nothing, so this loader has no checkout to push from
    // and must say so.
    const auto elsewhere = makeLoader(cache);
    EXPECT_EQ(run([&](auto done) { elsewhere->push(done); }), u"fix-login isn't checked out on this computer."_s);

    checkoutOnBranch = [&](const QString& remotePath, const QString& branch) {
        return remotePath == u"acme/shop"_s && branch == u"fix-login"_s ? std::optional(git.path(u"clone"_s))
                                                                        : std::nullopt;
    };
    const auto loader = makeLoader(cache);
    bool refreshed = false;
    // The checkout and the count come from an asynchronous read, so they are checked only after
    // the callback has run.
    loader->refreshLocalBranch([&] { refreshed = true; });
    ASSERT_TRUE(waitUntil([&] { return refreshed; }));
    EXPECT_EQ(loader->checkout(), git.path(u"clone"_s));
    EXPECT_EQ(loader->unpushed(), 2);

    EXPECT_EQ(run([&](auto done) { loader->push(done); }), std::nullopt);
    // Origin is asked directly, since a success answer alone wouldn't show that both commits
    // arrived.
    EXPECT_EQ(git.git(u"origin.git"_s, {u"rev-parse"_s, u"fix-login"_s}), tip);
    EXPECT_EQ(statuses, QStringList{u"Pushed fix-login. Asking GitHub whether it merges now\u2026"_s});
}

} // namespace
