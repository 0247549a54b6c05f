#include "forge/pull_request.h"

#include "forge/commit_pipeline.h"
#include "forge/wire_reader.h"

std::optional<CIState> PullRequest::checksState() const
{
    if (!latestCommit || latestCommit->rollupStates.isEmpty() || !latestCommit->rollupStates.last())
        return std::nullopt;
    return ciStateOfStatus(latestCommit->rollupStates.last());
}

namespace {

PullRequest::Commit pullRequestCommit(WireReader& reader, const QJsonObject& node)
{
    const QJsonObject commit = reader.object(node, QLatin1StringView("commit"));
    return PullRequest::Commit{
        .oid = reader.text(commit, QLatin1StringView("oid")),
        .messageHeadline = reader.text(commit, QLatin1StringView("messageHeadline")),
        .committedDate = reader.optionalDate(commit, QLatin1StringView("committedDate")),
    };
}

std::optional<QString> latestRollupState(WireReader& reader, const QJsonObject& node)
{
    const QJsonObject commit = reader.object(node, QLatin1StringView("commit"));
    const auto rollup = reader.optionalObject(commit, QLatin1StringView("statusCheckRollup"));
    if (!rollup)
        return std::nullopt;
    return reader.text(*rollup, QLatin1StringView("state"));
}

} // namespace

PullRequest PullRequest::read(WireReader& reader, const QJsonObject& object)
{
    const QJsonObject commits = reader.object(object, QLatin1StringView("commits"));
    PullRequest pull{
        .id = reader.text(object, QLatin1StringView("id")),
        .number = reader.integer(object, QLatin1StringView("number")),
        .title = reader.text(object, QLatin1StringView("title")),
        .isDraft = reader.flag(object, QLatin1StringView("isDraft")),
        .mergeable = reader.rawEnum<MergeableState>(object, QLatin1StringView("mergeable")),
        .createdAt = reader.date(object, QLatin1StringView("createdAt")),
        .updatedAt = reader.date(object, QLatin1StringView("updatedAt")),
        .headRefOid = reader.text(object, QLatin1StringView("headRefOid")),
        .headRefName = reader.text(object, QLatin1StringView("headRefName")),
        .baseRefName = reader.text(object, QLatin1StringView("baseRefName")),
        .commits =
            CommitConnection{
                .totalCount = reader.integer(commits, QLatin1StringView("totalCount")),
                .nodes = reader.objects(reader.array(commits, QLatin1StringView("nodes")),
                                        [&](const QJsonObject& node) { return pullRequestCommit(reader, node); }),
            },
        .fileCount = reader.integer(reader.object(object, QLatin1StringView("files")), QLatin1StringView("totalCount")),
        .latestCommit = std::nullopt,
        .body = reader.optionalText(object, QLatin1StringView("body")),
    };
    if (const auto latest = reader.optionalObject(object, QLatin1StringView("latestCommit")))
        pull.latestCommit =
            LatestCommit{reader.objects(reader.array(*latest, QLatin1StringView("nodes")),
                                        [&](const QJsonObject& node) { return latestRollupState(reader, node); })};
    return pull;
}
