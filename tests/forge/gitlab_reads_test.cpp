#include "gitlab_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using GitLabReadAnswer = LoopbackHttpServer::Answer;

class GitLabReads : public GitLabFixture {
protected:
    // Reads all the slugs in one call. There is one result for the whole batch, and inside it the
    // facts are keyed by slug, so a repository that could not be read shows as an absent key.
    Forge::Result<ForgeRead> readAll(const QList<RepoSlug>& slugs)
    {
        return call<ForgeRead>([&](auto c, auto done) { client.read(slugs, c, done); });
    }
    Forge::Result<QList<ChangedFile>> files(qint64 number)
    {
        return call<QList<ChangedFile>>([&](auto c, auto done) { client.changedFiles(slug, number, c, done); });
    }
    // A plain edit: the same path on both sides and all three flags false. Tests overwrite single
    // fields with insert to make an added, removed or renamed file of it.
    static QJsonObject diffOf(const QString& path, const QString& text)
    {
        return {{"old_path", path},      {"new_path", path}, {"new_file", false}, {"renamed_file", false},
                {"deleted_file", false}, {"diff", text},     {"a_mode", "100644"}};
    }
    // Every pipeline gets the id 1, so only its place in the array tells newer from older. Tests
    // must list the newest first.
    static QJsonObject pipeline(const QString& sha, const QString& ref, const QString& status)
    {
        return {{"id", 1}, {"sha", sha}, {"ref", ref}, {"status", status}};
    }
};

TEST_F(GitLabReads, ListsProjectsWithTheirNamespaceAsOwnerUnarchivedFirst)
{
    QJsonObject old = GitLabStandIn::projectRecord(1, QStringLiteral("group/sub/app"));
    old.insert("last_activity_at", "2025-01-01T00:00:00.000Z");
    // An internal project is not public, so it is expected to come out as private.
    old.insert("visibility", "internal");
    QJsonObject recent = GitLabStandIn::projectRecord(2, QStringLiteral("solo/tool"));
    recent.insert("last_activity_at", "2026-03-01T00:00:00.000Z");
    recent.insert("visibility", "public");
    // A null branch name must become an empty optional, not an empty string.
    recent.insert("default_branch", QJsonValue::Null);
    QJsonObject archived = GitLabStandIn::projectRecord(3, QStringLiteral("solo/attic"));
    archived.insert("archived", true);
    // The archived project has the latest activity of the three. Sorting by date alone would put
    // it first, yet it must come last.
    archived.insert("last_activity_at", "2026-03-09T00:00:00.000Z");
    // Added as archived, old, recent, while the expected order is recent, old, archived, so
    // keeping the order of insertion would fail.
    for (const QJsonObject& record : {archived, old, recent})
        gitlab.addProject({.record = record});

    const auto listed = call<QList<RepositorySummary>>([&](auto c, auto done) { client.repositories(c, done); });
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3);
    EXPECT_EQ(gitlab.targets().back(), "/projects?membership=true&per_page=100&order_by=last_activity_at");
    // The numeric id becomes text, and pushedAt is filled from last_activity_at.
    EXPECT_EQ((*listed)[0], (RepositorySummary{.id = QStringLiteral("2"),
                                               .name = QStringLiteral("tool"),
                                               .ownerLogin = QStringLiteral("solo"),
                                               .isPrivate = false,
                                               .isArchived = false,
                                               .pushedAt = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC),
                                               .repositoryDescription = std::nullopt,
                                               .defaultBranchName = std::nullopt,
                                               .packagesOnly = false}));
    // The full path is split at its last slash: group/sub/app gives the owner group/sub and the
    // name app.
    EXPECT_EQ((*listed)[1].ownerLogin, QStringLiteral("group/sub"));
    EXPECT_EQ((*listed)[1].name, QStringLiteral("app"));
    EXPECT_TRUE((*listed)[1].isPrivate);
    EXPECT_EQ((*listed)[1].defaultBranchName, QStringLiteral("main"));
    EXPECT_TRUE((*listed)[2].isArchived);

    const auto reaching = call<std::optional<QString>>([&](auto c, auto done) { client.loginReaching(slug, c, done); });
    EXPECT_EQ(reaching.value_or(std::nullopt), QStringLiteral("octo"));
}

TEST_F(GitLabReads, ReadsARepositorysFactsWithOneCommitsReadPerMergeRequest)
{
    GitLabStandIn::Project& project = addProject(42, slug);
    // More than the 51 that the client asks for, so the true number cannot be known from the
    // answer.
    for (int i = 1; i <= 53; ++i)
        project.openIssues.append(GitLabStandIn::issue(i));
    for (int iid = 1; iid <= 3; ++iid) {
        project.mergeRequests.append(
            GitLabStandIn::mergeRequest(iid, QStringLiteral("opened"), QStringLiteral("topic-%1").arg(iid)));
        project.commits.insert(
            iid, QJsonArray{GitLabStandIn::commit(QStringLiteral("c%1").arg(iid), "Work", "2026-03-01T12:00:00.000Z")});
    }
    // Index 1 is merge request 2. toObject gives a copy, so the changed record has to be written
    // back into the array afterwards.
    QJsonObject draft = project.mergeRequests[1].toObject();
    draft.remove("draft");
    draft.remove("sha");
    project.mergeRequests[1] = draft;
    // Newest first: head1's newest pipeline failed after an older success.
    project.pipelines = {pipeline("head1", "topic-1", "failed"), pipeline("tip", "feature", "success"),
                         pipeline("head1", "topic-1", "success"), pipeline("main-tip", "main", "running"),
                         pipeline("old-tip", "main", "success")};
    // Only the commits of merge request 2 fail. That must leave a gap in this one entry and not
    // fail the read.
    gitlab.answerPath("/projects/acme%2Fweb-app/merge_requests/2/commits", {500, {}, "oops"});

    const auto read = readAll({slug});
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->rateLimit);
    // Four requests for the repository, then one for each of the three merge requests. The list is
    // compared in order, so a changed sequence or an extra request fails here.
    EXPECT_EQ(gitlab.targets(), (QList<QByteArray>{
                                    "/projects/acme%2Fweb-app",
                                    "/projects/acme%2Fweb-app/issues?state=opened&per_page=51",
                                    "/projects/acme%2Fweb-app/merge_requests?state=opened&per_page=51",
                                    "/projects/acme%2Fweb-app/pipelines?per_page=100&order_by=id&sort=desc",
                                    "/projects/acme%2Fweb-app/merge_requests/1/commits?per_page=50",
                                    "/projects/acme%2Fweb-app/merge_requests/2/commits?per_page=50",
                                    "/projects/acme%2Fweb-app/merge_requests/3/commits?per_page=50",
                                }));
    const RepositoryFacts& facts = read->facts.value(slug);
    EXPECT_EQ(facts.id, QStringLiteral("42"));
    EXPECT_EQ(facts.nameWithOwner, QStringLiteral("acme/web-app"));
    ASSERT_TRUE(facts.defaultBranchRef && facts.defaultBranchRef->target);
    // No branch is requested above, so the tip comes from a pipeline: the first one listed for
    // main, which is main-tip and not old-tip.
    EXPECT_EQ(facts.defaultBranchRef->target->oid, QStringLiteral("main-tip"));
    // That pipeline is still running, which reads as PENDING.
    EXPECT_EQ(facts.defaultBranchRef->target->checkRollupState, QStringLiteral("PENDING"));
    // A total of 51 stands for more than fifty: 53 are open, 51 were asked for and 50 are kept.
    EXPECT_EQ(facts.issues->totalCount, 51);
    EXPECT_EQ(facts.issues->nodes.size(), 50);
    EXPECT_EQ(facts.issues->nodes[0].id, QStringLiteral("9001"));
    ASSERT_EQ(facts.pullRequests.nodes.size(), 3);
    EXPECT_EQ(facts.pullRequests.totalCount, 3);
    const PullRequest& first = facts.pullRequests.nodes[0];
    EXPECT_EQ(first.id, QStringLiteral("1001"));
    EXPECT_EQ(first.mergeable, MergeableState::mergeable);
    EXPECT_EQ(first.commits.totalCount, 1);
    EXPECT_EQ(first.commits.nodes[0].oid, QStringLiteral("c1"));
    // Checks are matched by the head commit. Two pipelines ran for head1, and the first listed,
    // the failed one, decides.
    EXPECT_EQ(first.latestCommit, PullRequest::LatestCommit{{QStringLiteral("FAILURE")}});
    const PullRequest& second = facts.pullRequests.nodes[1];
    // Without a draft field the change counts as ready.
    EXPECT_FALSE(second.isDraft);
    EXPECT_EQ(second.headRefOid, QString());
    // The record has no head commit, so no pipeline can be matched to it.
    EXPECT_FALSE(second.latestCommit);
    // The failed commits request leaves an empty connection behind.
    EXPECT_EQ(second.commits, PullRequest::CommitConnection{});
    // The failure for merge request 2 did not keep the next one from being read.
    EXPECT_EQ(facts.pullRequests.nodes[2].commits.totalCount, 1);
}

TEST_F(GitLabReads, CountsFiftyAsFiftyAndMoreAsFiftyOne)
{
    GitLabStandIn::Project& project = addProject(42, slug);
    // Exactly fifty, the largest number that is still reported as it is.
    for (int i = 1; i <= 50; ++i)
        project.openIssues.append(GitLabStandIn::issue(i));
    // With 52 open the request for 51 comes back full, so the total reads 51 and the last one is
    // dropped from the nodes.
    for (int iid = 1; iid <= 52; ++iid)
        project.mergeRequests.append(GitLabStandIn::mergeRequest(iid, QStringLiteral("opened"), "b"));
    project.pipelines = {pipeline("x", "feature", "success")};
    const auto read = readAll({slug});
    ASSERT_TRUE(read);
    const RepositoryFacts& facts = read->facts.value(slug);
    EXPECT_EQ(facts.issues->totalCount, 50);
    EXPECT_EQ(facts.pullRequests.totalCount, 51);
    EXPECT_EQ(facts.pullRequests.nodes.size(), 50);
    // No pipeline ran on main.
    ASSERT_TRUE(facts.defaultBranchRef);
    // The branch name is known from the project record, but its tip is known only through a
    // pipeline that ran on it.
    EXPECT_FALSE(facts.defaultBranchRef->target);
}

TEST_F(GitLabReads, LeavesOutRepositoriesItCannotReadUnlessAllFailAlike)
{
    const RepoSlug missing{QStringLiteral("acme"), QStringLiteral("gone")};
    const RepoSlug other{QStringLiteral("acme"), QStringLiteral("api")};
    addProject(1, slug).mergeRequests.append(GitLabStandIn::mergeRequest(1, QStringLiteral("opened"), "b"));
    addProject(2, other);
    // Here one part of a repository fails, not the repository itself, which therefore stays in the
    // answer.
    gitlab.answerPath("/projects/acme%2Fweb-app/pipelines", {503, {}, "down"});

    auto read = readAll({slug, missing, other});
    ASSERT_TRUE(read);
    // Two of the three remain: the one without pipelines and the complete one.
    EXPECT_EQ(read->facts.keys().size(), 2);
    EXPECT_FALSE(read->facts.contains(missing));
    // Without pipelines, no target and no checks on the pull requests.
    EXPECT_FALSE(read->facts.value(slug).defaultBranchRef->target);
    EXPECT_FALSE(read->facts.value(slug).pullRequests.nodes[0].latestCommit);

    // Every repository missing is an answer; every one refused alike is not.
    read = readAll({missing});
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->facts.isEmpty());
    // Reads two repositories that do exist and tells whether the whole call failed with the given
    // kind. It reads anew each time, so the changes to the token below take effect.
    const auto failure = [&](ClientError::Kind kind) {
        const auto outcome = readAll({slug, other});
        return !outcome && outcome.error().kind == kind;
    };
    token = QStringLiteral("t-revoked");
    EXPECT_TRUE(failure(ClientError::Kind::unauthorized));
    token.reset();
    EXPECT_TRUE(failure(ClientError::Kind::notAuthenticated));
    // The token has to be back before the server closes, or the call would end as not
    // authenticated and never try to connect.
    token = QStringLiteral("t-gl");
    gitlab.close();
    EXPECT_TRUE(failure(ClientError::Kind::offline));
}

TEST_F(GitLabReads, CountsDiffLinesAndKeysEachFileByItsChange)
{
    // One line is removed and one is added. The @@ line, the unchanged line and the one that
    // begins with +++ are not counted, which gives 1, 1 and 2 for the sum.
    const QString hunk = QStringLiteral("@@ -1,3 +1,3 @@\n-a\n+b\n c\n+++x\n");
    QJsonObject added = diffOf(QStringLiteral("new.c"), QStringLiteral("@@ -0,0 +1 @@\n+x\n"));
    added.insert("new_file", true);
    QJsonObject removed = diffOf(QStringLiteral("gone.c"), QStringLiteral("@@ -1 +0,0 @@\n-x\n"));
    // The two paths differ on purpose: a removed file must be listed under its old path, gone.c.
    removed.insert("new_path", "gone-too.c");
    removed.insert("deleted_file", true);
    // A pure rename has no diff text, so there is nothing to count or to show.
    QJsonObject renamed = diffOf(QStringLiteral("old.c"), QString());
    renamed.insert("new_path", "moved.c");
    renamed.insert("renamed_file", true);
    // The same lines with Windows endings. The counts must not change, and the patch must keep its
    // carriage returns.
    QString crlf = hunk;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    addProject(42, slug).diffs.insert(
        7, {diffOf(QStringLiteral("a.c"), hunk), diffOf(QStringLiteral("b.c"), crlf), added, removed, renamed});

    const auto listed = files(7);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 5);
    EXPECT_EQ(gitlab.targets().back(), "/projects/acme%2Fweb-app/merge_requests/7/diffs?per_page=100&page=1");
    const ChangedFile& changed = (*listed)[0];
    // The hash covers the old path, the new path and the diff text with a zero byte between them.
    // Without the separators, a and bc would run together into the same bytes as ab and c.
    const QByteArray keyed = QByteArray("a.c") + '\0' + "a.c" + '\0' + hunk.toUtf8();
    EXPECT_EQ(changed.sha,
              QStringLiteral("diff-sha256:") +
                  QString::fromLatin1(QCryptographicHash::hash(keyed, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(changed.status, QStringLiteral("modified"));
    EXPECT_EQ(std::tuple(changed.additions, changed.deletions, changed.changes), std::tuple(1, 1, 2));
    EXPECT_EQ(changed.patch, hunk);
    EXPECT_FALSE(changed.blobURL);
    const ChangedFile& windows = (*listed)[1];
    EXPECT_EQ(std::tuple(windows.additions, windows.deletions), std::tuple(1, 1));
    EXPECT_EQ(windows.patch, crlf);
    EXPECT_NE(windows.sha, changed.sha);
    EXPECT_EQ(std::tuple((*listed)[2].filename, (*listed)[2].status),
              std::tuple(QStringLiteral("new.c"), QStringLiteral("added")));
    EXPECT_EQ(std::tuple((*listed)[3].filename, (*listed)[3].status),
              std::tuple(QStringLiteral("gone.c"), QStringLiteral("removed")));
    const ChangedFile& moved = (*listed)[4];
    // With an empty diff the key falls back to the path itself, and the patch is absent rather
    // than an empty string.
    EXPECT_EQ(moved, (ChangedFile{.sha = QStringLiteral("moved.c"),
                                  .filename = QStringLiteral("moved.c"),
                                  .status = QStringLiteral("renamed"),
                                  .additions = 0,
                                  .deletions = 0,
                                  .changes = 0,
                                  .patch = std::nullopt,
                                  .blobURL = std::nullopt}));
}

TEST_F(GitLabReads, PagesDiffsByTheCountOfEachPageAndStopsAtThirty)
{
    GitLabStandIn::Project& project = addProject(42, slug);
    QJsonArray hundred;
    // Exactly one full page, the case in which the client cannot tell that the list has ended.
    for (int i = 0; i < 100; ++i)
        hundred.append(diffOf(QStringLiteral("f%1").arg(i), QStringLiteral("+x")));
    project.diffs.insert(1, hundred);
    QJsonArray many;
    // More than thirty pages of 100 can hold, so the limit is what ends the read.
    for (int i = 0; i < 5000; ++i)
        many.append(diffOf(QStringLiteral("f%1").arg(i), QString()));
    project.diffs.insert(2, many);

    // A full last page costs one more, empty, request, whatever the paging
    // headers say.
    ASSERT_EQ(files(1).value_or(QList<ChangedFile>{}).size(), 100);
    // Page 1 brings 100 files and page 2 none. A page with fewer than 100 is what marks the end.
    EXPECT_EQ(gitlab.requests().size(), 2);
    EXPECT_EQ(gitlab.targets().back(), "/projects/acme%2Fweb-app/merge_requests/1/diffs?per_page=100&page=2");
    const qsizetype before = gitlab.requests().size();
    ASSERT_EQ(files(2).value_or(QList<ChangedFile>{}).size(), 3000);
    // Thirty pages of 100 give the 3000 files, and the other 2000 are left unread without an
    // error.
    EXPECT_EQ(gitlab.requests().size() - before, 30);

    // A truncated page fails the read.
    gitlab.answerPath("/projects/acme%2Fweb-app/merge_requests/2/diffs", GitLabReadAnswer::json(200, "[{"));
    EXPECT_EQ(files(2).error().kind, ClientError::Kind::undecodable);
}

TEST_F(GitLabReads, SortsBranchesNewestFirstAndKeepsOnlyFinishedChanges)
{
    GitLabStandIn::Project& project = addProject(42, slug);
    // Names the tip commit after the branch, so main has the commit tip-main.
    const auto branch = [](const char* name, bool isDefault, const QString& date) {
        return GitLabStandIn::branch(name, isDefault,
                                     GitLabStandIn::commit(QStringLiteral("tip-") + name, "Subject", date));
    };
    // The undated branch goes in first and must come out last, since a missing date sorts behind
    // the dated ones. The fresh one is written with an offset: 09:00 at +01:00 is 08:00 UTC.
    project.branches = {branch("undated", false, QString()), branch("main", true, "2025-03-01T00:00:00.000Z"),
                        branch("fresh", false, "2026-03-13T09:00:00.000+01:00")};
    const auto branches = call<QList<BranchSummary>>([&](auto c, auto done) { client.branches(slug, c, done); });
    ASSERT_TRUE(branches);
    EXPECT_EQ(gitlab.targets().back(), "/projects/acme%2Fweb-app/repository/branches?per_page=100");
    QStringList names;
    for (const BranchSummary& summary : *branches)
        names.append(summary.name);
    EXPECT_EQ(names, (QStringList{"fresh", "main", "undated"}));
    EXPECT_EQ((*branches)[1], (BranchSummary{.name = QStringLiteral("main"),
                                             .isDefault = true,
                                             .headOid = QStringLiteral("tip-main"),
                                             .subject = QStringLiteral("Subject"),
                                             .committedAt = QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC)}));

    for (int iid = 1; iid <= 10; ++iid) {
        // Numbers 1 to 4 are open, 5, 7 and 9 are merged, and 6, 8 and 10 are closed.
        const char* state = iid <= 4 ? "opened" : (iid % 2 ? "merged" : "closed");
        project.mergeRequests.append(GitLabStandIn::mergeRequest(iid, QString::fromLatin1(state), "b"));
    }
    // A copy of merge request 5 without its state, put in front of the others. The array then has
    // eleven entries, and number 10 falls outside the ten that are requested.
    QJsonObject stateless = project.mergeRequests[4].toObject();
    stateless.remove("state");
    project.mergeRequests.insert(0, stateless);
    const auto closed = call<QList<ClosedChange>>([&](auto c, auto done) { client.closedChanges(slug, 5, c, done); });
    ASSERT_TRUE(closed);
    // The limit of 5 becomes a page of 10. Open changes come back as well and are dropped
    // afterwards, so asking for just five could leave too few.
    EXPECT_EQ(gitlab.targets().back(),
              "/projects/acme%2Fweb-app/merge_requests?state=all&per_page=10&order_by=updated_at");
    // The stand-in's first ten hold one without a state, four open and five finished.
    ASSERT_EQ(closed->size(), 5);
    // This is merge request 5 as it stands in the list, not its copy without a state, which is
    // dropped.
    const ClosedChange& merged = (*closed)[0];
    EXPECT_EQ(merged, (ClosedChange{.number = 5,
                                    .nodeID = QStringLiteral("1005"),
                                    .title = QStringLiteral("Change 5"),
                                    .headRefOid = QStringLiteral("head5"),
                                    .headRefName = QStringLiteral("b"),
                                    .baseRefName = QStringLiteral("main"),
                                    .wasMerged = true,
                                    .finishedAt = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC),
                                    .url = QUrl(QStringLiteral("https://gitlab.test/-/merge_requests/5"))}));
    // Merge request 6 was closed without a merge, and it still counts as finished.
    EXPECT_FALSE((*closed)[1].wasMerged);
    EXPECT_EQ((*closed)[1].finishedAt, QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC));
}

} // namespace
