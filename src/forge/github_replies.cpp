/*
 * Turns the "data" object of GitHub's GraphQL replies into the forge's own records, with one
 * function per kind of reply. Problems do not come back through the return values: they gather in
 * the WireReader that the caller passes in, and a function goes on and returns a record even after
 * a bad field. The caller therefore has to ask the reader whether all went well before it uses the
 * result. Things that may be null are read as optional and end up as an empty list, an empty text
 * or none.
 */
#include "forge/github_replies.h"

#include "forge/graphql_envelope.h"
#include "forge/wire_reader.h"

namespace GitHubReplies {

QString viewerLogin(WireReader& reader, const QJsonObject& data)
{
    return reader.text(reader.object(data, QLatin1StringView("viewer")), QLatin1StringView("login"));
}

QList<RepositorySummary> viewerRepositories(WireReader& reader, const QJsonObject& data)
{
    // Here the rate limit is read for its checks alone and then dropped; portfolioFacts is the
    // reader that hands it on.
    if (const auto limit = reader.optionalObject(data, QLatin1StringView("rateLimit")))
        GraphQLEnvelope::readRateLimit(reader, *limit);
    const QJsonObject viewer = reader.object(data, QLatin1StringView("viewer"));
    // The text is thrown away: the read is here so that a viewer without a login counts as a
    // failure.
    reader.text(viewer, QLatin1StringView("login"));
    const QJsonObject repositories = reader.object(viewer, QLatin1StringView("repositories"));
    return reader.objects(reader.array(repositories, QLatin1StringView("nodes")),
                          [&](const QJsonObject& node) { return RepositorySummary::read(reader, node); });
}

PortfolioFacts portfolioFacts(WireReader& reader, const QJsonObject& data)
{
    PortfolioFacts facts;
    // QJsonObject walks its keys in sorted order, so "issues0" comes before "repo0" and the
    // repository is not there yet when its issues are read. They wait here until the loop is done.
    QHash<QString, RepositoryFacts::IssueConnection> pendingIssues;
    for (auto entry = data.begin(); entry != data.end(); ++entry) {
        const QString key = entry.key();
        const QJsonValue value = entry.value();
        // A null alias is no failure: that repository is just absent from the result.
        if (value.isNull())
            continue;
        if (!value.isObject()) {
            // The reader keeps the failure and the loop goes on, so the remaining aliases are
            // still checked.
            reader.fail(QStringLiteral("\"%1\" is not an object").arg(key));
            continue;
        }
        // The order of the tests matters: the last branch takes every key that is neither the rate
        // limit nor an "issues" alias as a repository. "issues3" loses its first 6 characters, and
        // its issues are filed under "repo3".
        if (key == u"rateLimit")
            facts.rateLimit = GraphQLEnvelope::readRateLimit(reader, value.toObject());
        else if (key.startsWith(u"issues"))
            pendingIssues.insert(
                QStringLiteral("repo") + key.sliced(6),
                RepositoryFacts::readIssues(reader, reader.object(value.toObject(), QLatin1StringView("issues"))));
        else
            facts.repositories.insert(key, RepositoryFacts::read(reader, value.toObject()));
    }
    // Issues replace what the repository's own read left in that field. Issues whose repository
    // was null have nowhere to go and are dropped.
    for (auto issues = pendingIssues.cbegin(); issues != pendingIssues.cend(); ++issues) {
        const auto repository = facts.repositories.find(issues.key());
        if (repository != facts.repositories.end())
            repository->issues = issues.value();
    }
    return facts;
}

QList<BranchSummary> branchList(WireReader& reader, const QJsonObject& data)
{
    const auto repository = reader.optionalObject(data, QLatin1StringView("repository"));
    if (!repository)
        return {};
    // Stays none when there is no default branch. None equals no name, so then no branch is marked
    // as default.
    std::optional<QString> defaultName;
    if (const auto branch = reader.optionalObject(*repository, QLatin1StringView("defaultBranchRef")))
        defaultName = reader.text(*branch, QLatin1StringView("name"));
    const QJsonObject refs = reader.object(*repository, QLatin1StringView("refs"));
    return reader.objects(reader.array(refs, QLatin1StringView("nodes")), [&](const QJsonObject& ref) {
        const QString name = reader.text(ref, QLatin1StringView("name"));
        // A null target becomes an empty object, so the optional reads below give empty texts and
        // no date, and the branch is still listed.
        const QJsonObject target = reader.optionalObject(ref, QLatin1StringView("target")).value_or(QJsonObject());
        return BranchSummary{
            .name = name,
            .isDefault = defaultName == name,
            .headOid = reader.optionalText(target, QLatin1StringView("oid")).value_or(QString()),
            .subject = reader.optionalText(target, QLatin1StringView("messageHeadline")).value_or(QString()),
            .committedAt = reader.optionalDate(target, QLatin1StringView("committedDate")),
        };
    });
}

QList<ClosedChange> closedPullRequests(WireReader& reader, const QJsonObject& data)
{
    const auto repository = reader.optionalObject(data, QLatin1StringView("repository"));
    if (!repository)
        return {};
    const QJsonObject connection = reader.object(*repository, QLatin1StringView("pullRequests"));
    return reader.objects(reader.array(connection, QLatin1StringView("nodes")), [&](const QJsonObject& node) {
        // A merged pull request counts as finished when it was merged; the closing date is used
        // when there is no merge date.
        const std::optional<QDateTime> mergedAt = reader.optionalDate(node, QLatin1StringView("mergedAt"));
        const std::optional<QDateTime> closedAt = reader.optionalDate(node, QLatin1StringView("closedAt"));
        return ClosedChange{
            .number = reader.integer(node, QLatin1StringView("number")),
            .nodeID = reader.text(node, QLatin1StringView("id")),
            .title = reader.text(node, QLatin1StringView("title")),
            .headRefOid = reader.text(node, QLatin1StringView("headRefOid")),
            .headRefName = reader.text(node, QLatin1StringView("headRefName")),
            .baseRefName = reader.text(node, QLatin1StringView("baseRefName")),
            .wasMerged = reader.flag(node, QLatin1StringView("merged")),
            .finishedAt = mergedAt ? mergedAt : closedAt,
            .url = reader.optionalURL(node, QLatin1StringView("url")),
        };
    });
}

bool createdRef(WireReader& reader, const QJsonObject& data)
{
    const QJsonObject payload = reader.object(data, QLatin1StringView("createRef"));
    // A null ref is accepted, but a ref that is there must have a name.
    if (const auto ref = reader.optionalObject(payload, QLatin1StringView("ref")))
        reader.text(*ref, QLatin1StringView("name"));
    // The result is the reader's verdict on all it has read so far, not on this function's reads
    // alone.
    return reader.ok();
}

OpenedChange createdPullRequest(WireReader& reader, const QJsonObject& data)
{
    const QJsonObject pull =
        reader.object(reader.object(data, QLatin1StringView("createPullRequest")), QLatin1StringView("pullRequest"));
    return OpenedChange{
        .number = reader.integer(pull, QLatin1StringView("number")),
        .nodeID = reader.text(pull, QLatin1StringView("id")),
        .headRefOid = reader.text(pull, QLatin1StringView("headRefOid")),
        .url = reader.optionalURL(pull, QLatin1StringView("url")),
    };
}

QString mergeCommit(WireReader& reader, const QJsonObject& data)
{
    const QJsonObject pull =
        reader.object(reader.object(data, QLatin1StringView("mergePullRequest")), QLatin1StringView("pullRequest"));
    // Read for its check; the value does not steer the result.
    reader.flag(pull, QLatin1StringView("merged"));
    const auto commit = reader.optionalObject(pull, QLatin1StringView("mergeCommit"));
    return commit ? reader.text(*commit, QLatin1StringView("oid")) : QString();
}

bool anything(WireReader&, const QJsonObject&)
{
    // Fits calls whose success is settled before the data is looked at; neither argument is
    // touched.
    return true;
}

} // namespace GitHubReplies
