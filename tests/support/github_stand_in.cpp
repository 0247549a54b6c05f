/*
 * Plays GitHub's API for tests, replying over a loopback HTTP server from repositories held in
 * memory. A request meets the scripted replies first, then the token check, and then goes to the
 * GraphQL side or the list of pull request files. GraphQL requests are counted against a budget
 * before the operation's name picks the reply. Documents are searched with patterns and fixed
 * text, not parsed, so the client's spelling and spacing matter. A branch made by a mutation goes
 * into the same repositories that later queries read.
 */
#include "support/github_stand_in.h"

#include "support/compact_json.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Both setFileCount and files build their key here, so the two agree: "octo", "app" and 7 give
// "octo/app#7".
QString fileKey(const QString& owner, const QString& name, qint64 number)
{
    return owner + u'/' + name + u'#' + QString::number(number);
}

// The operation a document names: a query's name, or the first field of a
// mutation.
QString operationOf(const QString& document)
{
    // The document must begin with the word query, one space and a name: "query Viewer { ..."
    // gives "Viewer". An anonymous query gives an empty name.
    static const QRegularExpression named(QStringLiteral(R"(^query (\w+))"));
    // Here the brace must follow the word mutation directly, so "mutation { createRef(..." gives
    // "createRef", while a mutation with a name of its own isn't recognized.
    static const QRegularExpression mutation(QStringLiteral(R"(^mutation \{\s*(\w+))"));
    if (const auto match = named.match(document); match.hasMatch())
        return match.captured(1);
    if (const auto match = mutation.match(document); match.hasMatch())
        return match.captured(1);
    return {};
}

// The text of the string literal that follows `key` in a document.
QString literalAfter(const QString& document, const QString& key)
{
    // The first appearance of the key counts. The key must end right before the opening quote, as
    // "oid: " does in oid: "abc", because literalAt skips one character at the position it is
    // given.
    const qsizetype at = document.indexOf(key);
    return at < 0 ? QString() : GitHubStandIn::literalAt(document, at + key.size());
}

// GitHub's reply to a mutation it refused: no payload and the error beside it.
QJsonObject refusedMutation(const QString& field, const QString& type, const QString& message)
{
    return {{"data", QJsonObject{{field, QJsonValue()}}},
            {"errors", QJsonArray{QJsonObject{{"type", type}, {"path", QJsonArray{field}}, {"message", message}}}}};
}

} // namespace

GitHubStandIn::GitHubStandIn(QObject* parent)
    : QObject(parent), m_server([this](const LoopbackHttpServer::Request& request) { return answer(request); })
{}

QList<QString> GitHubStandIn::documents() const
{
    QList<QString> documents;
    // A body that isn't JSON, or has no query, still adds an entry, an empty string.
    for (const LoopbackHttpServer::Request& request : m_server.requests())
        if (request.path() == "/graphql")
            documents.append(QJsonDocument::fromJson(request.body).object().value("query").toString());
    return documents;
}

QList<QString> GitHubStandIn::documentsNaming(const QString& text) const
{
    QList<QString> named;
    for (const QString& document : documents())
        if (document.contains(text))
            named.append(document);
    return named;
}

void GitHubStandIn::setFileCount(const QString& owner, const QString& name, qint64 number, int count)
{
    m_fileCounts.insert(fileKey(owner, name, number), count);
}

QString GitHubStandIn::repositoryID(const QString& owner, const QString& name)
{
    // The id is computed from the names and stored nowhere, so findByID can work it out again for
    // each repository. "octo/app" becomes "R_b2N0by9hcHA=".
    return QStringLiteral("R_") + QString::fromLatin1(QByteArray(owner.toUtf8() + '/' + name.toUtf8()).toBase64());
}

QString GitHubStandIn::literalAt(const QString& text, qsizetype position)
{
    QString value;
    // The position is that of the opening quote, so reading starts one past it. It stops at the
    // next unescaped quote, or at the end of the text when there is none.
    for (qsizetype i = position + 1; i < text.size() && text[i] != u'"'; ++i) {
        if (text[i] != u'\\') {
            value += text[i];
            continue;
        }
        // Stepping onto the escaped character here keeps the loop condition from seeing it, so a
        // quote after a backslash doesn't end the literal.
        ++i;
        const QChar escaped = i < text.size() ? text[i] : QChar();
        if (escaped == u'n')
            value += u'\n';
        else if (escaped == u'r')
            value += u'\r';
        else if (escaped == u't')
            value += u'\t';
        else if (escaped == u'u') {
            value += QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            value += escaped;
    }
    return value;
}

const GitHubStandIn::Repository* GitHubStandIn::find(const QString& login, const QString& owner,
                                                     const QString& name) const
{
    // A repository this login can't read looks the same as one that doesn't exist. The result
    // points into m_repositories, so it must not be kept across a change to that list.
    for (const Repository& repository : m_repositories)
        if (repository.owner == owner && repository.name == name && repository.readers.contains(login))
            return &repository;
    return nullptr;
}

GitHubStandIn::Repository* GitHubStandIn::findByID(const QString& login, const QString& id)
{
    // Same rule for readers as in find, but the result can be modified, which createdRef needs to
    // add a branch.
    for (Repository& repository : m_repositories)
        if (repositoryID(repository.owner, repository.name) == id && repository.readers.contains(login))
            return &repository;
    return nullptr;
}

const QList<GitHubStandIn::Repository::Branch>& GitHubStandIn::branches(const QString& owner, const QString& name) const
{
    // The function returns a reference, so the empty list for an unknown repository has to outlive
    // the call. No login is asked for, so readers play no part here.
    static const QList<Repository::Branch> none;
    for (const Repository& repository : m_repositories)
        if (repository.owner == owner && repository.name == name)
            return repository.branches;
    return none;
}

LoopbackHttpServer::Answer GitHubStandIn::answer(const LoopbackHttpServer::Request& request)
{
    // A scripted reply is used once, in the order of the list, whatever the request. It comes
    // before the token check and takes nothing from the budget.
    if (!m_scripted.isEmpty())
        return m_scripted.takeFirst();
    const QByteArray authorization = request.headers.value("authorization");
    // The prefix "Bearer " is seven characters long. Without it the token is empty and is looked
    // up like any other, so it gets 401 unless a login has that token.
    const QString token = QString::fromUtf8(authorization.startsWith("Bearer ") ? authorization.sliced(7) : "");
    if (!m_logins.contains(token))
        return LoopbackHttpServer::Answer::json(401, R"({"message":"Bad credentials"})");
    if (request.method == "POST" && request.path() == "/graphql")
        return budgeted(m_logins.value(token),
                        QJsonDocument::fromJson(request.body).object().value("query").toString());
    // The whole target is handed on because the page numbers are in its query string. These
    // requests don't pass through the GraphQL budget.
    if (request.method == "GET" && request.path().startsWith("/repos/"))
        return files(request.target);
    return LoopbackHttpServer::Answer::json(404, R"({"message":"Not Found"})");
}

LoopbackHttpServer::Answer GitHubStandIn::budgeted(const QString& login, const QString& document)
{
    // Decided before counting: with a budget of 2, the first two requests are answered and the
    // third is refused, and m_used stays at 2.
    const bool spent = m_used >= budget;
    // The count goes up before graphQL builds its reply, so the remaining number in the body
    // matches the one in the headers.
    if (!spent)
        ++m_used;
    // A spent budget is reported with status 200 and an error in the body, so a client can't tell
    // it from the status alone.
    LoopbackHttpServer::Answer answer =
        spent
            ? LoopbackHttpServer::Answer::json(
                  200, compactJson({{"errors", QJsonArray{QJsonObject{
                                               {"type", "RATE_LIMITED"},
                                               {"message", "API rate limit already exceeded for user ID 583231."}}}}}))
            : graphQL(login, document);
    // Refused and answered requests both carry these headers, canned replies included.
    answer.headers.append({{"x-ratelimit-limit", QByteArray::number(budget)},
                           {"x-ratelimit-remaining", QByteArray::number(budget - m_used)},
                           {"x-ratelimit-reset", QByteArray::number(m_resetAt.toSecsSinceEpoch())},
                           {"x-ratelimit-used", QByteArray::number(m_used)},
                           {"x-ratelimit-resource", "graphql"}});
    return answer;
}

QJsonObject GitHubStandIn::rateLimitObject() const
{
    // The cost of 1 matches the single step budgeted adds for each request it answers.
    return {{"cost", 1}, {"remaining", budget - m_used}, {"resetAt", m_resetAt.toString(Qt::ISODate)}};
}

QJsonObject GitHubStandIn::repositoryNode(const Repository& repository) const
{
    // An empty pushedAt is sent as null and not as an empty string, which would not be a date.
    return {
        {"id", repositoryID(repository.owner, repository.name)},
        {"name", repository.name},
        {"owner", QJsonObject{{"login", repository.owner}}},
        {"isPrivate", false},
        {"isArchived", repository.isArchived},
        {"pushedAt", repository.pushedAt.isEmpty() ? QJsonValue() : QJsonValue(repository.pushedAt)},
        {"description", QJsonValue()},
        {"defaultBranchRef", QJsonObject{{"name", "main"}}},
    };
}

QJsonObject GitHubStandIn::repositoryFacts(const Repository& repository) const
{
    QJsonArray pulls;
    // Pull requests are numbered from 1 up to openPullRequests, so the nodes match the totalCount
    // sent below. Zero gives an empty list.
    for (int number = 1; number <= repository.openPullRequests; ++number) {
        // The number is padded on the left to the 40 digits of a commit id, and the padding is
        // itself a hex digit: 12 gives 38 times "a" and then "12". The pull request and its one
        // commit share this id.
        const QString head = QStringLiteral("%1").arg(number, 40, 10, QLatin1Char('a'));
        pulls.append(QJsonObject{
            {"id", QStringLiteral("PR_%1").arg(number)},
            {"number", number},
            {"title", QStringLiteral("Change %1").arg(number)},
            {"isDraft", false},
            {"mergeable", "MERGEABLE"},
            {"createdAt", "2026-01-01T10:00:00Z"},
            {"updatedAt", "2026-01-02T10:00:00Z"},
            {"headRefOid", head},
            {"headRefName", QStringLiteral("feature/%1").arg(number)},
            {"baseRefName", "main"},
            {"body", QJsonValue()},
            {"commits",
             QJsonObject{{"totalCount", 1},
                         {"nodes", QJsonArray{QJsonObject{
                                       {"commit", QJsonObject{{"oid", head},
                                                              {"messageHeadline", "Work"},
                                                              {"committedDate", "2026-01-02T09:00:00Z"}}}}}}}},
            {"files", QJsonObject{{"totalCount", 3}}},
            {"latestCommit",
             QJsonObject{
                 {"nodes", QJsonArray{QJsonObject{
                               {"commit", QJsonObject{{"statusCheckRollup", QJsonObject{{"state", "SUCCESS"}}}}}}}}}},
        });
    }
    return {
        {"id", repositoryID(repository.owner, repository.name)},
        {"nameWithOwner", repository.owner + u'/' + repository.name},
        {"pushedAt", repository.pushedAt.isEmpty() ? QJsonValue() : QJsonValue(repository.pushedAt)},
        {"defaultBranchRef",
         QJsonObject{{"name", "main"},
                     {"target", QJsonObject{{"oid", QString(40, u'1')},
                                            {"statusCheckRollup", QJsonObject{{"state", "SUCCESS"}}},
                                            {"history", QJsonObject{{"nodes", QJsonArray{}}}}}}}},
        {"pullRequests", QJsonObject{{"totalCount", repository.openPullRequests}, {"nodes", pulls}}},
    };
}

QJsonObject GitHubStandIn::branchList(const QString& login, const QString& document) const
{
    // Each value is taken from the first place its key appears, so the owner and name must be
    // written as string literals in the document, not passed as variables.
    const QString owner = literalAfter(document, QStringLiteral("repository(owner: "));
    const QString name = literalAfter(document, QStringLiteral(", name: "));
    const Repository* repository = find(login, owner, name);
    if (!repository)
        return {{"data", QJsonObject{{"repository", QJsonValue()}}},
                {"errors",
                 QJsonArray{QJsonObject{
                     {"type", "NOT_FOUND"},
                     {"path", QJsonArray{"repository"}},
                     {"message",
                      QStringLiteral("Could not resolve to a Repository with the name '%1/%2'.").arg(owner, name)}}}}};
    QJsonArray nodes;
    // The order is that of the stored list, in which createdRef puts a new branch first.
    for (const Repository::Branch& branch : repository->branches)
        nodes.append(QJsonObject{{"name", branch.name},
                                 {"target", QJsonObject{{"oid", branch.oid},
                                                        {"messageHeadline", QStringLiteral("Work on ") + branch.name},
                                                        {"committedDate", "2026-03-01T10:00:00Z"}}}});
    // A repository with no default branch gets null here, while its refs are still listed.
    const QJsonValue defaultRef = repository->defaultBranch.isEmpty()
                                      ? QJsonValue()
                                      : QJsonValue(QJsonObject{{"name", repository->defaultBranch}});
    return {{"data", QJsonObject{{"repository", QJsonObject{{"defaultBranchRef", defaultRef},
                                                            {"refs", QJsonObject{{"nodes", nodes}}}}}}}};
}

QJsonObject GitHubStandIn::createdRef(const QString& login, const QString& document)
{
    // These keys too are found at their first appearance, so no earlier argument in the mutation
    // may end in the same text.
    const QString id = literalAfter(document, QStringLiteral("repositoryId: "));
    const QString ref = literalAfter(document, QStringLiteral("name: "));
    const QString oid = literalAfter(document, QStringLiteral("oid: "));
    const QString field = QStringLiteral("createRef");
    Repository* repository = findByID(login, id);
    // An id the login can't read is refused just like an unknown one, before anything is changed.
    if (!repository)
        return refusedMutation(field, QStringLiteral("NOT_FOUND"),
                               QStringLiteral("Could not resolve to a node with the global id of '%1'.").arg(id));
    // Branches are stored under their short names: "refs/heads/topic" is cut after 11 characters
    // to "topic". The comparison below and the reply both use that form.
    const QString name = ref.mid(QStringLiteral("refs/heads/").size());
    if (std::ranges::find(repository->branches, name, &Repository::Branch::name) != repository->branches.end())
        return refusedMutation(field, QStringLiteral("UNPROCESSABLE"),
                               QStringLiteral("A ref named \"%1\" already exists in the repository.").arg(ref));
    // Stored only after both refusals are ruled out, so a refused mutation leaves the branches as
    // they were. From here on branchList and branches include it.
    repository->branches.prepend({name, oid});
    return {{"data", QJsonObject{{field, QJsonObject{{"ref", QJsonObject{{"name", name}}}}}}}};
}

LoopbackHttpServer::Answer GitHubStandIn::graphQL(const QString& login, const QString& document)
{
    const QString operation = operationOf(document);
    // A canned reply replaces the built-in one for its operation on every request, and not just
    // once as a scripted reply does. The token check and the budget still come first.
    if (m_canned.contains(operation))
        return LoopbackHttpServer::Answer::json(200, m_canned.value(operation));
    if (operation == u"Viewer")
        return LoopbackHttpServer::Answer::json(
            200, compactJson({{"data", QJsonObject{{"viewer", QJsonObject{{"login", login}}}}}}));
    if (operation == u"ViewerRepositories") {
        QJsonArray nodes;
        // Repositories the login can't read are left out without an error, since the query names
        // none of them.
        for (const Repository& repository : m_repositories)
            if (repository.readers.contains(login))
                nodes.append(repositoryNode(repository));
        const QJsonObject viewer{{"login", login}, {"repositories", QJsonObject{{"nodes", nodes}}}};
        return LoopbackHttpServer::Answer::json(
            200, compactJson({{"data", QJsonObject{{"rateLimit", rateLimitObject()}, {"viewer", viewer}}}}));
    }
    if (operation == u"Branches")
        return LoopbackHttpServer::Answer::json(200, compactJson(branchList(login, document)));
    if (operation == u"createRef")
        return LoopbackHttpServer::Answer::json(200, compactJson(createdRef(login, document)));
    if (operation == u"Portfolio") {
        QJsonObject data{{"rateLimit", rateLimitObject()}};
        QJsonArray errors;
        // One document asks for many repositories, each under an alias such as repo12 or issues12.
        // The line break and exactly two spaces tie the match to the outer level of the query. A
        // match ends right before the owner's opening quote, where literalAt has to start.
        static const QRegularExpression alias(QStringLiteral(R"(\n  (repo|issues)(\d+): repository\(owner: )"));
        for (auto match = alias.globalMatch(document); match.hasNext();) {
            const auto found = match.next();
            const QString owner = literalAt(document, found.capturedEnd());
            // The search starts beyond most of the owner's literal. The text looked for is nine
            // characters long and ends in the quote, so adding 8 lands on the opening quote of the
            // name.
            const qsizetype nameStart =
                document.indexOf(QStringLiteral(", name: \""), found.capturedEnd() + owner.size()) + 8;
            const QString name = literalAt(document, nameStart);
            const QString key = found.captured(1) + found.captured(2);
            const Repository* repository = find(login, owner, name);
            if (!repository) {
                // One missing repository doesn't spoil the reply: its alias becomes null, an error
                // names that alias in its path, and the others are still answered.
                data.insert(key, QJsonValue());
                errors.append(QJsonObject{
                    {"type", "NOT_FOUND"},
                    {"path", QJsonArray{key}},
                    {"message",
                     QStringLiteral("Could not resolve to a Repository with the name '%1/%2'.").arg(owner, name)}});
                continue;
            }
            data.insert(key, found.captured(1) == u"repo"
                                 ? repositoryFacts(*repository)
                                 : QJsonObject{{"issues", QJsonObject{{"totalCount", 0}, {"nodes", QJsonArray{}}}}});
        }
        QJsonObject reply{{"data", data}};
        // The errors key is added only when there is something in it, so a full success carries
        // data alone.
        if (!errors.isEmpty())
            reply.insert("errors", errors);
        return LoopbackHttpServer::Answer::json(200, compactJson(reply));
    }
    // An operation with neither a canned nor a built-in reply is named in the error, which shows a
    // test what it still has to set.
    return LoopbackHttpServer::Answer::json(
        200, compactJson({{"errors", QJsonArray{QJsonObject{{"message", "No answer set for " + operation}}}}}));
}

LoopbackHttpServer::Answer GitHubStandIn::files(const QByteArray& target) const
{
    static const QRegularExpression path(QStringLiteral(R"(^/repos/([^/]+)/([^/]+)/pulls/(\d+)/files$)"));
    const QUrl url(QString::fromUtf8(target));
    // The path is matched while still percent-encoded, so an encoded slash inside a name doesn't
    // split it. The parts are decoded afterwards, to give the same key as setFileCount.
    const auto match = path.match(url.path(QUrl::FullyEncoded));
    if (!match.hasMatch())
        return LoopbackHttpServer::Answer::json(404, R"({"message":"Not Found"})");
    const QString owner = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    const QString name = QUrl::fromPercentEncoding(match.captured(2).toUtf8());
    const QUrlQuery query(url);
    const int perPage = query.queryItemValue("per_page").toInt();
    const int page = query.queryItemValue("page").toInt();
    // A pull request with no count set has 0 files and gets an empty array, not a 404.
    const int count = m_fileCounts.value(fileKey(owner, name, match.captured(3).toLongLong()));
    QJsonArray files;
    // Pages count from 1. With 250 files and 100 per page, page 3 runs from 200 to 249, and page 4
    // would start at 300 and is empty. The index runs on across pages, so no two files share a
    // name or sha.
    for (int i = (page - 1) * perPage; i < std::min(count, page * perPage); ++i)
        files.append(QJsonObject{
            {"sha", QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'))},
            {"filename", QStringLiteral("src/file%1.c").arg(i)},
            {"status", "modified"},
            {"additions", 1},
            {"deletions", 1},
            {"changes", 2},
            {"patch", "@@ -1 +1 @@\n-a\n+b"},
            {"blob_url", QStringLiteral("https://github.com/%1/%2/blob/x/src/file%3.c").arg(owner, name).arg(i)}});
    return LoopbackHttpServer::Answer::json(200, QJsonDocument(files).toJson(QJsonDocument::Compact));
}

#include "moc_github_stand_in.cpp"
