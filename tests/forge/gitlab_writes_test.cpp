#include "gitlab_fixture.h"

#include <gtest/gtest.h>

namespace {

using GitLabWriteAnswer = LoopbackHttpServer::Answer;

class GitLabWrites : public GitLabFixture {
protected:
    GitLabWrites() { addProject(42, slug); }

    // Both client methods take the same arguments, so a draft differs from a normal open only in
    // which one is called. The empty description is still sent, as an empty form field.
    Forge::Result<OpenedChange> open(const QString& head, const QString& title, bool draft = false)
    {
        return call<OpenedChange>([&](auto c, auto done) {
            if (draft)
                client.openDraftChange(slug, QStringLiteral("R_1"), head, QStringLiteral("main"), title, {}, c, done);
            else
                client.openChange(slug, QStringLiteral("R_1"), head, QStringLiteral("main"), title, {}, c, done);
        });
    }
    Forge::Result<QString> merge(MergeMethod method, const std::optional<MergeMessage>& message,
                                 const QString& head = QStringLiteral("head1"))
    {
        return call<QString>(
            [&](auto c, auto done) { client.merge(slug, 1, QStringLiteral("1001"), head, method, message, c, done); });
    }
    // Needs at least one logged request, since back() on an empty list is undefined.
    QHash<QString, QString> lastForm() const { return gitlab.requests().back().form(); }
    void openOne()
    {
        gitlab.project(slug.text()).mergeRequests.append(GitLabStandIn::mergeRequest(1, "opened", "fix"));
    }
};

TEST_F(GitLabWrites, OpensAChangeWithEveryFieldAndReadsItsNumber)
{
    const auto opened = open(QStringLiteral("fix/login"), QStringLiteral("Fix login"));
    ASSERT_TRUE(opened);
    const LoopbackHttpServer::Request& sent = gitlab.requests().back();
    EXPECT_EQ(sent.method, "POST");
    // The slash in the project path is sent as %2F, so that the whole path stays one segment of
    // the URL.
    EXPECT_EQ(sent.target, "/api/v4/projects/acme%2Fweb-app/merge_requests");
    // The whole form is compared, so an extra field fails the test as much as a missing one.
    EXPECT_EQ(
        sent.form(),
        (QHash<QString, QString>{
            {"source_branch", "fix/login"}, {"target_branch", "main"}, {"title", "Fix login"}, {"description", ""}}));
    EXPECT_EQ(*opened, (OpenedChange{.number = 1,
                                     .nodeID = QStringLiteral("5001"),
                                     .headRefOid = QStringLiteral("head1"),
                                     .url = QUrl(QStringLiteral("https://gitlab.test/-/merge_requests/1"))}));

    // An open request for the branch: GitLab's own sentence, not a moved branch.
    const auto twice = open(QStringLiteral("fix/login"), QStringLiteral("Again"));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message(), QStringLiteral("GitLab replied 409. Another open merge request already exists "
                                                      "for this source branch: !1"));

    // A 201 means the merge request exists, so none of these replies may become an error. A
    // missing web_url leaves only the address empty and number 7 is still read, but a malformed
    // one gives up the whole body, number included, as does a body that is not JSON.
    const struct {
        GitLabWriteAnswer answer;
        OpenedChange opened;
    } replies[] = {
        {GitLabWriteAnswer::json(201, R"({"id": 1234, "iid": 7})"), {.number = 7, .nodeID = "1234"}},
        // Open all the same: the caller reads the change in instead of sending again.
        {GitLabWriteAnswer::json(201, R"({"id": 1234, "iid": 7, "web_url": "http://a b/%zz"})"), {}},
        {{201, {}, "<html>Created</html>"}, {}},
    };
    for (const auto& [answer, expected] : replies) {
        gitlab.answerPath("/projects/acme%2Fweb-app/merge_requests", answer);
        // The log already holds the earlier requests, so the difference is checked: exactly one
        // POST, with no repeat after a reply that could not be read.
        const qsizetype before = gitlab.requests().size();
        EXPECT_EQ(open(QStringLiteral("other"), QStringLiteral("t")), expected);
        EXPECT_EQ(gitlab.requests().size(), before + 1);
    }
}

TEST_F(GitLabWrites, MarksDraftsInTheTitleAlone)
{
    // Only the exact prefix "Draft: " counts as already marked. "draft: fix" gets a second marker,
    // and readyTitle takes off just that one, which gives the user's own title back.
    const std::pair<const char*, const char*> drafts[] = {
        {"Draft: Fix login", "Draft: Fix login"},
        {"Fix login", "Draft: Fix login"},
        {"draft: fix", "Draft: draft: fix"},
        {"[Draft] Fix", "Draft: [Draft] Fix"},
    };
    for (const auto& [title, sent] : drafts)
        EXPECT_EQ(GitLabClient::draftTitle(QString::fromUtf8(title)), QString::fromUtf8(sent)) << title;
    // One marker is removed, at the start only, whatever its case and with the spaces around it.
    // "Draft: Draft: Fix" keeps its second marker, and "(draft)" in the middle of a title is plain
    // text.
    const std::pair<const char*, const char*> readies[] = {
        {"Draft: Fix login", "Fix login"},
        {"  [DRAFT]   Fix login", "Fix login"},
        {"(draft) Fix login", "Fix login"},
        {"WIP:Fix login", "Fix login"},
        {"Fix login", "Fix login"},
        {"Draft: Draft: Fix", "Draft: Fix"},
        {"Fix (draft) later", "Fix (draft) later"},
    };
    for (const auto& [title, sent] : readies)
        EXPECT_EQ(GitLabClient::readyTitle(QString::fromUtf8(title)), QString::fromUtf8(sent)) << title;

    ASSERT_TRUE(open(QStringLiteral("wip"), QStringLiteral("Fix login"), true));
    EXPECT_EQ(lastForm().value("title"), QStringLiteral("Draft: Fix login"));
    // The same four fields as for a normal open: no separate draft flag is sent.
    EXPECT_EQ(lastForm().size(), 4);
    // Works on merge request 1, which the open above created. The new title is made from the one
    // passed in, and it is the only field sent, so the other fields are not written over.
    const auto ready = call<void>([&](auto c, auto done) {
        client.markReady(slug, 1, QStringLiteral("5001"), QStringLiteral("Draft: Fix login"), c, done);
    });
    ASSERT_TRUE(ready);
    EXPECT_EQ(gitlab.requests().back().method, "PUT");
    EXPECT_EQ(gitlab.requests().back().target, "/api/v4/projects/acme%2Fweb-app/merge_requests/1");
    EXPECT_EQ(lastForm(), (QHash<QString, QString>{{"title", "Fix login"}}));
}

TEST_F(GitLabWrites, EditsBranchesAndChangesByTheirFieldsAlone)
{
    openOne();
    gitlab.project(slug.text()).branches.append(
        GitLabStandIn::branch("main", true, GitLabStandIn::commit("tip-main", "Subject", "")));
    // The commit id abc123 does not appear in the form: ref carries the branch name, so GitLab
    // starts the new branch at the tip that main has when the request arrives.
    ASSERT_TRUE(call<void>([&](auto c, auto done) {
        client.createBranch(slug, QStringLiteral("R_1"), QStringLiteral("feature/x"), QStringLiteral("abc123"),
                            QStringLiteral("main"), c, done);
    }));
    EXPECT_EQ(gitlab.requests().back().target, "/api/v4/projects/acme%2Fweb-app/repository/branches");
    EXPECT_EQ(lastForm(), (QHash<QString, QString>{{"branch", "feature/x"}, {"ref", "main"}}));
    // The newline and the ampersand show that the value is form-encoded: a bare ampersand would
    // end the description and begin another field.
    ASSERT_TRUE(call<void>([&](auto c, auto done) {
        client.updateDescription(slug, 1, {}, QStringLiteral("Line one\nLine & two"), c, done);
    }));
    EXPECT_EQ(lastForm(), (QHash<QString, QString>{{"description", "Line one\nLine & two"}}));
    ASSERT_TRUE(
        call<void>([&](auto c, auto done) { client.retarget(slug, 1, {}, QStringLiteral("release"), c, done); }));
    EXPECT_EQ(lastForm(), (QHash<QString, QString>{{"target_branch", "release"}}));
    EXPECT_EQ(gitlab.project(slug.text()).mergeRequests[0][QStringLiteral("target_branch")], QStringLiteral("release"));

    // A change that is not there is GitLab's 404.
    const auto missing =
        call<void>([&](auto c, auto done) { client.retarget(slug, 99, {}, QStringLiteral("x"), c, done); });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().status, 404);
}

TEST_F(GitLabWrites, MergesAtTheReadHeadWithTheMessagesOfItsMethod)
{
    openOne();
    // Refused before anything is sent, hence status 0 and the empty request log checked next.
    EXPECT_EQ(merge(MergeMethod::rebase, std::nullopt).error(),
              ClientError::http(0, QStringLiteral("GitLab decides rebase-vs-merge on the project, not per merge. Pick "
                                                  "squash or merge in Settings, or set the project's merge method to "
                                                  "fast-forward."))
                  .from(Provider::gitlab));
    EXPECT_TRUE(gitlab.requests().isEmpty());

    // The head moved since it was read.
    const auto moved = merge(MergeMethod::merge, std::nullopt, QStringLiteral("stale"));
    // The same status as for a second open request, but another text: there GitLab's own sentence
    // is passed on, here the message says that the branch moved.
    EXPECT_EQ(moved.error().message(),
              QStringLiteral("GitLab replied 409. The branch moved since you read it. Read the new commits and try "
                             "again."));

    EXPECT_EQ(merge(MergeMethod::merge, std::nullopt), QStringLiteral("merge-of-1"));
    EXPECT_EQ(gitlab.requests().back().target, "/api/v4/projects/acme%2Fweb-app/merge_requests/1/merge");
    // The sha lets GitLab refuse the merge if the head has changed. Without a message no commit
    // text is sent, and GitLab uses its own.
    EXPECT_EQ(lastForm(), (QHash<QString, QString>{{"sha", "head1"}, {"squash", "false"}}));

    // The spaces and the newline around the description are there to be trimmed: the squash
    // message below holds the bare sentence.
    const MergeMessage message{
        .title = QStringLiteral("Fix login"),
        .description = QStringLiteral("  Keeps the session.\n"),
        .number = 1,
        .head = QStringLiteral("fix"),
        .base = QStringLiteral("main"),
        .read = {.reader = QStringLiteral("ada"), .oid = QStringLiteral("head1"), .read = 3, .total = 3},
    };
    const QString trailer = QStringLiteral("Read-By: ada via Tavrin\nRead-At: head1\nRead-Files: 3/3");
    ASSERT_TRUE(merge(MergeMethod::squash, message));
    // A squash sends two messages. The one for the merge commit names the branches, the title and
    // the merge request but leaves out the description; the one for the squashed commit has title
    // and description. Both end with the trailer.
    EXPECT_EQ(lastForm(),
              (QHash<QString, QString>{
                  {"sha", "head1"},
                  {"squash", "true"},
                  {"merge_commit_message", "Merge branch 'fix' into 'main'\n\nFix login\n\nSee merge request "
                                           "acme/web-app!1\n\n" +
                                               trailer},
                  {"squash_commit_message", "Fix login\n\nKeeps the session.\n\n" + trailer},
              }));
    // One field fewer than for the squash: sha, squash and a single commit message.
    ASSERT_TRUE(merge(MergeMethod::merge, message));
    EXPECT_EQ(lastForm().keys().size(), 3);

    // Merged all the same when the answer names no commit or cannot be read.
    for (const QByteArray& body : {QByteArray(R"({"merge_commit_sha": null})"), QByteArray("merged")}) {
        gitlab.answerPath("/projects/acme%2Fweb-app/merge_requests/1/merge", GitLabWriteAnswer::json(200, body));
        // The result is a success holding an empty commit id. An error here would tell the caller
        // that a finished merge had failed.
        EXPECT_EQ(merge(MergeMethod::merge, std::nullopt), QString()) << body.constData();
    }
}

} // namespace
