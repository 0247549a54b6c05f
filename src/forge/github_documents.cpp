/*
 * Builds GraphQL documents as plain text, joining fixed pieces with the caller's values. Text
 * values go through `literal`, which quotes and escapes them, while counts, booleans and enum
 * words go in bare, as GraphQL's grammar wants them. Queries about a named repository share
 * `repositoryField` and add their own alias and selection around it. The functions keep no state
 * and send nothing, so they can be called in any order. `everyKind` runs the builders over awkward
 * values to give samples for a schema check.
 */
#include "forge/github_documents.h"

namespace {

// Gives the field and its arguments without alias or braces, so a caller can put `checks: ` before
// it and a selection after it. The slug acme/site gives `repository(owner: "acme", name: "site")`.
QString repositoryField(const RepoSlug& slug)
{
    return QStringLiteral("repository(owner: ") + GitHubDocuments::literal(slug.owner) + QStringLiteral(", name: ") +
           GitHubDocuments::literal(slug.name) + u')';
}

} // namespace

namespace GitHubDocuments {

// Escapes in one pass over the input, so a backslash added for one character is never escaped
// again. It works on UTF-16 units: both halves of a surrogate pair lie far above 0x20 and pass
// through unchanged. An empty text gives two quotes.
QString literal(const QString& text)
{
    QString out;
    // Room for the text and its two quotes; each escape makes the result longer than this, and the
    // string then grows by itself.
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            // GraphQL admits no other control character in a string.
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u00") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString viewer()
{
    return QStringLiteral("query Viewer {\n  viewer { login }\n}");
}

// Asks for one page without a cursor, so a login with more than 100 repositories gets the 100
// pushed to most recently. `ownerAffiliations` is spelled out beside `affiliations` because
// GitHub's default for it leaves out repositories reached through an organization.
QString viewerRepositories()
{
    return QStringLiteral(
        "query ViewerRepositories {\n  rateLimit { cost remaining resetAt }\n  viewer {\n    login\n    repositories(\n"
        "      first: 100\n      orderBy: { field: PUSHED_AT, direction: DESC }\n"
        "      affiliations: [OWNER, COLLABORATOR, ORGANIZATION_MEMBER]\n"
        "      ownerAffiliations: [OWNER, COLLABORATOR, ORGANIZATION_MEMBER]\n    ) {\n      nodes {\n        id\n"
        "        name\n        owner { login }\n        isPrivate\n        isArchived\n        pushedAt\n"
        "        description\n        defaultBranchRef { name }\n      }\n    }\n  }\n}");
}

// The position makes each alias unique, since GraphQL refuses the same response name with
// different arguments. Position 3 gives `repo3` and `issues3`. The text only spreads `RepoFacts`
// and `RepoIssues`, so it is valid only inside a document that defines them, as `portfolio` does.
QString portfolioAliases(int position, const RepoSlug& slug)
{
    const QString index = QString::number(position);
    const QString repository = repositoryField(slug);
    return QStringLiteral("  repo") + index + QStringLiteral(": ") + repository +
           QStringLiteral(" {\n    ...RepoFacts\n  }\n  issues") + index + QStringLiteral(": ") + repository +
           QStringLiteral(" {\n    ...RepoIssues\n  }");
}

QString portfolio(const QList<RepoSlug>& slugs)
{
    // The alias number is the index in `slugs`, so a reply is matched to its repository by the
    // order of the list, and a slug listed twice still gets aliases of its own.
    QStringList blocks;
    for (int i = 0; i < slugs.size(); ++i)
        blocks.append(portfolioAliases(i, slugs[i]));
    // Closes the query's brace here, so this is already a whole document when no fragments follow.
    const QString head = QStringLiteral("query Portfolio {\n  rateLimit { cost remaining resetAt }\n") +
                         blocks.join(u'\n') + QStringLiteral("\n}");
    // GraphQL refuses a document with a fragment nothing spreads.
    if (slugs.isEmpty())
        return head;
    // The fragments are added once, however many repositories spread them. `totalCount` beside a
    // capped page shows when items were left out. `commits(first: 30)` starts at the oldest
    // commit, so the newest one's check state is asked separately with `last: 1`, under the alias
    // `latestCommit` because the arguments differ.
    return head +
           QStringLiteral(
               "\n\nfragment RepoFacts on Repository {\n  id\n  nameWithOwner\n  pushedAt\n  defaultBranchRef {\n"
               "    name\n    target {\n      ... on Commit {\n        oid\n        statusCheckRollup { state }\n"
               "        history(first: 10) {\n          nodes { oid messageHeadline committedDate }\n        }\n"
               "      }\n    }\n  }\n  pullRequests(states: OPEN, first: ") +
           QString::number(50) +
           QStringLiteral(
               ", orderBy: { field: UPDATED_AT, direction: DESC }) {\n    totalCount\n    nodes {\n      id\n"
               "      number\n      title\n      isDraft\n      mergeable\n      createdAt\n      updatedAt\n"
               "      headRefOid\n      headRefName\n      baseRefName\n      body\n      commits(first: 30) {\n"
               "        totalCount\n        nodes { commit { oid messageHeadline committedDate } }\n      }\n"
               "      files(first: 1) { totalCount }\n      latestCommit: commits(last: 1) {\n"
               "        nodes { commit { statusCheckRollup { state } } }\n      }\n    }\n  }\n}\n\n"
               "fragment RepoIssues on Repository {\n"
               "  issues(states: OPEN, first: 50, orderBy: { field: UPDATED_AT, direction: DESC }) {\n"
               "    totalCount\n    nodes { id number title state createdAt updatedAt }\n  }\n}");
}

// `count` goes in as a bare number and must lie in GitHub's page range of 1 to 100. The order is
// by last update, not by closing time, so an old pull request with a fresh comment comes before
// one closed since.
QString closedPullRequests(const RepoSlug& slug, int count)
{
    return QStringLiteral("query ClosedPullRequests {\n  ") + repositoryField(slug) +
           QStringLiteral(" {\n    pullRequests(states: [MERGED, CLOSED], first: ") + QString::number(count) +
           QStringLiteral(",\n                 orderBy: {field: UPDATED_AT, direction: DESC}) {\n      nodes {\n"
                          "        number\n        id\n        title\n        merged\n        mergedAt\n"
                          "        closedAt\n        url\n        headRefOid\n        headRefName\n"
                          "        baseRefName\n      }\n    }\n  }\n}");
}

// The prefix limits the refs to branches, leaving out tags, and the names come back without it.
// Only the 100 with the newest commits are read; the default branch is asked on its own, so it is
// known even when it falls outside that page.
QString branches(const RepoSlug& slug)
{
    return QStringLiteral("query Branches {\n  ") + repositoryField(slug) +
           QStringLiteral(
               " {\n    defaultBranchRef { name }\n    refs(refPrefix: \"refs/heads/\", first: 100,\n"
               "         orderBy: {field: TAG_COMMIT_DATE, direction: DESC}) {\n      nodes {\n"
               "        name\n        target {\n          ... on Commit { oid messageHeadline committedDate }\n"
               "        }\n      }\n    }\n  }\n}");
}

// `branch` is the short name: the prefix is joined before quoting, so `feature/x` becomes
// `"refs/heads/feature/x"`. A name that already carried the prefix would get it twice.
QString createRef(const QString& repositoryID, const QString& branch, const QString& oid)
{
    return QStringLiteral("mutation {\n  createRef(input: {\n    repositoryId: ") + literal(repositoryID) +
           QStringLiteral(",\n    name: ") + literal(QStringLiteral("refs/heads/") + branch) +
           QStringLiteral(",\n    oid: ") + literal(oid) + QStringLiteral("\n  }) {\n    ref { name }\n  }\n}");
}

QString createPullRequest(const QString& repositoryID, const QString& head, const QString& base, const QString& title,
                          const QString& body, Draft draft)
{
    // `draft` is a GraphQL Boolean, so it is written without quotes; a quoted "true" would be
    // refused.
    return QStringLiteral("mutation {\n  createPullRequest(input: {\n    repositoryId: ") + literal(repositoryID) +
           QStringLiteral(",\n    headRefName: ") + literal(head) + QStringLiteral(",\n    baseRefName: ") +
           literal(base) + QStringLiteral(",\n    title: ") + literal(title) + QStringLiteral(",\n    body: ") +
           literal(body) + QStringLiteral(",\n    draft: ") +
           (draft == Draft::yes ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral("\n  }) {\n    pullRequest {\n      number\n      id\n      url\n      headRefOid\n    }\n"
                          "  }\n}");
}

QString markReadyForReview(const QString& pullRequestID)
{
    return QStringLiteral("mutation {\n  markPullRequestReadyForReview(input: { pullRequestId: ") +
           literal(pullRequestID) + QStringLiteral(" }) {\n    pullRequest { id isDraft }\n  }\n}");
}

QString updatePullRequest(const QString& pullRequestID, PullRequestField field, const QString& value)
{
    // Begins with its own comma because it follows the id inside the input object. Fields not
    // named in the input keep their value on GitHub.
    QString piece;
    // A new enumerator needs a case here: without one `piece` stays empty and the value would
    // follow the id with no field name.
    switch (field) {
    case PullRequestField::body:
        piece = QStringLiteral(", body: ");
        break;
    case PullRequestField::baseRefName:
        piece = QStringLiteral(", baseRefName: ");
        break;
    }
    return QStringLiteral("mutation {\n  updatePullRequest(input: { pullRequestId: ") + literal(pullRequestID) + piece +
           literal(value) + QStringLiteral(" }) {\n    pullRequest { id }\n  }\n}");
}

QString mergePullRequest(const QString& pullRequestID, const QString& expectedHeadOid, MergeMethod method,
                         const std::optional<QString>& commitBody)
{
    // No body leaves the argument out, and GitHub then writes its default message. An empty text
    // is different: it is sent as `""`.
    const QString bodyLine = commitBody ? QStringLiteral(",\n    commitBody: ") + literal(*commitBody) : QString();
    // `expectedHeadOid` makes GitHub refuse the merge if the branch has moved since that commit.
    // The method is an enum value, hence upper case and unquoted.
    return QStringLiteral("mutation {\n  mergePullRequest(input: {\n    pullRequestId: ") + literal(pullRequestID) +
           QStringLiteral(",\n    expectedHeadOid: ") + literal(expectedHeadOid) +
           QStringLiteral(",\n    mergeMethod: ") + rawText(method).toUpper() + bodyLine +
           QStringLiteral("\n  }) {\n    pullRequest {\n      merged\n      mergeCommit { oid }\n    }\n  }\n}");
}

QString pipeline(const RepoSlug& slug, const QString& oid)
{
    const QString repository = repositoryField(slug);
    // Opens the repository's selection and leaves it open; the pieces after each use close it, so
    // the braces must be changed together.
    const QString object = QStringLiteral(" {\n    object(oid: ") + literal(oid) + u')';
    // `object` can be any Git object, so the fields sit under `... on Commit`. `__typename` tells
    // check runs from status contexts, whose fields differ.
    return QStringLiteral("query Pipeline {\n  rateLimit { cost remaining resetAt }\n  checks: ") + repository +
           object +
           QStringLiteral(
               " {\n      ... on Commit {\n        statusCheckRollup {\n          contexts(first: 50) {\n"
               "            nodes {\n              __typename\n              ... on CheckRun {\n"
               "                name\n                status\n                conclusion\n"
               "                detailsUrl\n                checkSuite { workflowRun { workflow { name } } }\n"
               "              }\n              ... on StatusContext { context state targetUrl }\n"
               "            }\n          }\n        }\n      }\n    }\n  }\n  deploys: ") +
           repository + object +
           QStringLiteral(" {\n      ... on Commit {\n"
                          "        deployments(first: 10, orderBy: { field: CREATED_AT, direction: DESC }) {\n"
                          "          nodes {\n            environment\n            state\n            createdAt\n"
                          "            latestStatus { state environmentUrl logUrl }\n          }\n        }\n      }\n"
                          "    }\n  }\n}");
}

QList<QString> everyKind()
{
    // Reaches each branch of `literal`: quote, backslash, carriage return, line feed, tab, another
    // control character, and plain text with a letter beyond ASCII.
    const QString awkward = QStringLiteral("a\"b\\c\r\nd\te\x01 é");
    const RepoSlug slug{QStringLiteral("acme"), awkward};
    const QString id = QStringLiteral("R_kgDO");
    // `portfolio` appears twice because an empty list takes the path without fragments, while two
    // slugs show that the numbered aliases can stand together.
    QList<QString> documents{
        viewer(),
        viewerRepositories(),
        portfolio({}),
        portfolio({slug, RepoSlug{QStringLiteral("o"), QStringLiteral("r")}}),
        closedPullRequests(slug, 30),
        branches(slug),
        createRef(id, awkward, QStringLiteral("3f2c1e0")),
        markReadyForReview(id),
        pipeline(slug, QStringLiteral("3f2c1e0")),
    };
    for (const Draft draft : {Draft::no, Draft::yes})
        documents.append(
            createPullRequest(id, QStringLiteral("feature/x"), QStringLiteral("main"), awkward, awkward, draft));
    for (const PullRequestField field : {PullRequestField::body, PullRequestField::baseRefName})
        documents.append(updatePullRequest(id, field, awkward));
    // Goes through the enum's own list of cases, giving each method one document without a commit
    // body and one with it.
    for (const MergeMethod method : allCases<MergeMethod>()) {
        documents.append(mergePullRequest(id, QStringLiteral("3f2c1e0"), method, std::nullopt));
        documents.append(mergePullRequest(id, QStringLiteral("3f2c1e0"), method, awkward));
    }
    return documents;
}

} // namespace GitHubDocuments
