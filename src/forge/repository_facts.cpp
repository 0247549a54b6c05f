#include "forge/repository_facts.h"

#include "forge/wire_reader.h"

namespace {

RepositoryFacts::Target branchTarget(WireReader& reader, const QJsonObject& target)
{
    RepositoryFacts::Target read;
    if (const auto history = reader.optionalObject(target, QLatin1StringView("history")))
        read.history = reader.objects(reader.array(*history, QLatin1StringView("nodes")), [&](const QJsonObject& node) {
            return RepositoryFacts::Commit{
                .oid = reader.text(node, QLatin1StringView("oid")),
                .messageHeadline = reader.text(node, QLatin1StringView("messageHeadline")),
                .committedDate = reader.date(node, QLatin1StringView("committedDate")),
            };
        });
    read.oid = reader.optionalText(target, QLatin1StringView("oid"));
    if (const auto rollup = reader.optionalObject(target, QLatin1StringView("statusCheckRollup")))
        read.checkRollupState = reader.text(*rollup, QLatin1StringView("state"));
    return read;
}

} // namespace

RepositoryFacts::IssueConnection RepositoryFacts::readIssues(WireReader& reader, const QJsonObject& object)
{
    return IssueConnection{
        .totalCount = reader.integer(object, QLatin1StringView("totalCount")),
        .nodes = reader.objects(reader.array(object, QLatin1StringView("nodes")),
                                [&](const QJsonObject& node) { return Issue::read(reader, node); }),
    };
}

RepositoryFacts RepositoryFacts::read(WireReader& reader, const QJsonObject& object)
{
    RepositoryFacts facts{
        .id = reader.text(object, QLatin1StringView("id")),
        .nameWithOwner = reader.text(object, QLatin1StringView("nameWithOwner")),
        .pushedAt = reader.optionalDate(object, QLatin1StringView("pushedAt")),
        .defaultBranchRef = std::nullopt,
        .issues = std::nullopt,
        .pullRequests = {},
    };
    if (const auto branch = reader.optionalObject(object, QLatin1StringView("defaultBranchRef"))) {
        BranchRef ref{.name = reader.text(*branch, QLatin1StringView("name")), .target = std::nullopt};
        if (const auto target = reader.optionalObject(*branch, QLatin1StringView("target")))
            ref.target = branchTarget(reader, *target);
        facts.defaultBranchRef = ref;
    }
    if (const auto issues = reader.optionalObject(object, QLatin1StringView("issues")))
        facts.issues = readIssues(reader, *issues);
    const QJsonObject pulls = reader.object(object, QLatin1StringView("pullRequests"));
    facts.pullRequests.nodes = reader.objects(reader.array(pulls, QLatin1StringView("nodes")),
                                              [&](const QJsonObject& node) { return PullRequest::read(reader, node); });
    facts.pullRequests.totalCount = reader.optionalInteger(pulls, QLatin1StringView("totalCount"));
    return facts;
}
