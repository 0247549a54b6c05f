/*
 * Checks how GitLab's JSON replies become typed values: which fields may be absent, what makes a
 * reply undecodable, and how GitLab's status words map to the program's own. A builder makes the
 * bytes of a valid merge request, the tests alter it and hand it to GitLabClient::decoded, and the
 * mapping functions are called directly. Nothing is sent, so no server or fixture takes part.
 */
#include "forge/gitlab_client.h"
#include "forge/gitlab_wire.h"

#include "forge_printers.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Changes are applied before removals, so a key named in both ends up absent. The base object
// holds none of the optional fields that the first test looks for.
QByteArray gitLabMergeRequestWith(const QJsonObject& changes, const QStringList& removed = {})
{
    QJsonObject object{
        {"id", 1007},
        {"iid", 7},
        {"title", "Fix"},
        {"created_at", "2026-03-01T10:00:00.000Z"},
        {"updated_at", "2026-03-02T11:30:00.5+01:00"},
        {"source_branch", "fix"},
        {"target_branch", "main"},
    };
    // Inserting under an existing key replaces its value, so a change can override a base field as
    // well as add a new one.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    for (const QString& key : removed)
        object.remove(key);
    return QJsonDocument(object).toJson();
}

TEST(GitLabWire, LeavesOptionalFieldsAbsentWhenMissingOrNull)
{
    const auto bare = GitLabClient::decoded<GitLabWire::MergeRequest>(gitLabMergeRequestWith({}));
    ASSERT_TRUE(bare) << bare.error().message().toStdString();
    // 11:30:00.5 at +01:00 is 10:30:00.500 UTC: the offset is taken off, and the single fraction
    // digit means 500 ms, not 5.
    EXPECT_EQ(bare->updatedAt, QDateTime(QDate(2026, 3, 2), QTime(10, 30, 0, 500), Qt::UTC));
    // A JSON null is a different input from a missing key, and both must read as absent.
    QJsonObject nulls;
    for (const char* key :
         {"draft", "merge_status", "sha", "state", "merged_at", "closed_at", "web_url", "description"})
        nulls.insert(QLatin1String(key), QJsonValue::Null);
    for (const auto& request :
         {*bare, *GitLabClient::decoded<GitLabWire::MergeRequest>(gitLabMergeRequestWith(nulls))}) {
        EXPECT_FALSE(request.draft || request.mergeStatus || request.sha || request.state || request.mergedAt ||
                     request.closedAt || request.webUrl || request.description);
    }
}

TEST(GitLabWire, FailsTheWholeReplyOnAMissingOrMistypedRequiredField)
{
    // Each case departs from the valid reply in one way. An optional field may be missing or null,
    // but a wrong type still fails the reply: "yes" for draft is not read as absent. A date
    // without an offset names no single instant, and chopping five bytes takes off the closing
    // brace.
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"no created_at", gitLabMergeRequestWith({}, {"created_at"})},
        {"no source_branch", gitLabMergeRequestWith({}, {"source_branch"})},
        {"null title", gitLabMergeRequestWith({{"title", QJsonValue::Null}})},
        {"iid as text", gitLabMergeRequestWith({{"iid", "7"}})},
        {"draft as text", gitLabMergeRequestWith({{"draft", "yes"}})},
        {"web_url no address", gitLabMergeRequestWith({{"web_url", "http://exa mple.com/%zz"}})},
        {"date without zone", gitLabMergeRequestWith({{"merged_at", "2026-03-03T09:00:00"}})},
        {"truncated", gitLabMergeRequestWith({}).chopped(5)},
    };
    for (const auto& [name, json] : cases)
        EXPECT_EQ(GitLabClient::decoded<GitLabWire::MergeRequest>(json).error().kind, ClientError::Kind::undecodable)
            << name;
    // One bad element fails the list.
    EXPECT_FALSE(GitLabClient::decoded<QList<GitLabWire::MergeRequest>>("[" + gitLabMergeRequestWith({}) + "," +
                                                                        gitLabMergeRequestWith({}, {"iid"}) + "]"));
}

TEST(GitLabWire, ReadsABranchTipWithOrWithoutItsDate)
{
    const auto branches = GitLabClient::decoded<QList<GitLabWire::Branch>>(R"([
        {"name": "main", "default": true, "commit": {"id": "a1", "title": "Ship", "committed_date": "2026-03-01T10:00:00.000+02:00"}},
        {"name": "old", "default": false, "commit": {"id": "b2", "title": "Old"}}])");
    ASSERT_TRUE(branches);
    // 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ((*branches)[0].commit.committedDate, QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE((*branches)[1].commit.committedDate);
    // Unlike the date, the default flag is required: the commit here has the same fields as that
    // of "old" above, which was accepted.
    EXPECT_FALSE(GitLabClient::decoded<GitLabWire::Branch>(R"({"name": "x", "commit": {"id": "a", "title": "t"}})"));
}

TEST(GitLabWire, MapsMergeStatusesAndPipelineStatusesExactly)
{
    // Matching is case-sensitive, and a status that is not recognised counts as unknown, just as
    // no status does.
    const std::pair<std::optional<QString>, MergeableState> merges[] = {
        {QStringLiteral("can_be_merged"), MergeableState::mergeable},
        {QStringLiteral("cannot_be_merged"), MergeableState::conflicting},
        {QStringLiteral("cannot_be_merged_recheck"), MergeableState::conflicting},
        {QStringLiteral("checking"), MergeableState::unknown},
        {QStringLiteral("CAN_BE_MERGED"), MergeableState::unknown},
        {std::nullopt, MergeableState::unknown},
    };
    for (const auto& [status, state] : merges)
        EXPECT_EQ(GitLabWire::mergeableState(status), state) << status.value_or(QStringLiteral("none")).toStdString();

    // Unfinished pipelines share PENDING, while "skipped" gives no word at all. The results are
    // not valid inputs: "success" gives SUCCESS, but SUCCESS gives nothing, so the mapping must be
    // applied only once.
    const std::pair<const char*, std::optional<QString>> pipelines[] = {
        {"success", QStringLiteral("SUCCESS")},
        {"failed", QStringLiteral("FAILURE")},
        {"canceled", QStringLiteral("ERROR")},
        {"running", QStringLiteral("PENDING")},
        {"manual", QStringLiteral("PENDING")},
        {"scheduled", QStringLiteral("PENDING")},
        {"waiting_for_resource", QStringLiteral("PENDING")},
        {"skipped", std::nullopt},
        {"SUCCESS", std::nullopt},
    };
    for (const auto& [status, word] : pipelines)
        EXPECT_EQ(GitLabWire::rollupState(QString::fromLatin1(status)), word) << status;
}

} // namespace
