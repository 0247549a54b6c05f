/*
 * Answers HTTP requests as GitLab's REST API would, from JSON records held in memory. A request
 * first meets the scripted answers for its path, then the token check, then the routes; anything
 * below a project goes on to projectAnswer, which matches method and path shape. Writes change the
 * same arrays that the lists are served from, so a branch or merge request opened by POST turns up
 * in the next GET. The static record builders serve the POST routes as well as the tests.
 */
#include "support/gitlab_stand_in.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using Answer = LoopbackHttpServer::Answer;

Answer jsonAnswer(int status, const QJsonValue& value)
{
    // A QJsonDocument has an array or an object at its root, so the two are told apart here; any
    // other kind of value would go out as "{}".
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return Answer::json(status, document.toJson(QJsonDocument::Compact));
}

// The text is a QJsonValue because GitLab words some refusals as a string and others as a list:
// the 409 for a second open merge request passes an array.
Answer message(int status, const QJsonValue& text)
{
    return jsonAnswer(status, QJsonObject{{"message", text}});
}

// One page of a list, with GitLab's paging headers.
Answer paged(const QJsonArray& all, const QHash<QString, QString>& query, const QByteArray& path)
{
    // A missing size counts as 20. Text that is no number reads as 0 and is lifted to 1, and 500
    // is cut to 100.
    const int perPage = std::clamp(query.value(QStringLiteral("per_page"), QStringLiteral("20")).toInt(), 1, 100);
    const int page = std::max(1, query.value(QStringLiteral("page"), QStringLiteral("1")).toInt());
    QJsonArray items;
    // With 5 items and 3 to a page, page 2 starts at index 3 and holds two. A page past the end
    // gives an empty list with status 200. The widening comes before the multiplication, so a
    // large page number does not overflow an int.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < all.size() && items.size() < perPage; ++i)
        items.append(all[i]);
    Answer answer = jsonAnswer(200, items);
    // With 5 items and 2 to a page, page 2 has more to follow (4 < 5) and page 3 has not (6 < 5
    // fails).
    const bool more = qsizetype(page) * perPage < all.size();
    answer.headers.append({"X-Page", QByteArray::number(page)});
    answer.headers.append({"X-Per-Page", QByteArray::number(perPage)});
    answer.headers.append({"X-Total", QByteArray::number(all.size())});
    // The last page still carries this header, with an empty value, whereas "Link" is left out
    // there.
    answer.headers.append({"X-Next-Page", more ? QByteArray::number(page + 1) : QByteArray()});
    if (more)
        answer.headers.append({"Link", "<http://gitlab.test" + path + "?page=" + QByteArray::number(page + 1) +
                                           "&per_page=" + QByteArray::number(perPage) + ">; rel=\"next\""});
    return answer;
}

// Keeps the list's order. The filter serves the "state" query as well as the search for an open
// merge request when another is opened.
QJsonArray withState(const QJsonArray& all, const QString& state)
{
    if (state.isEmpty() || state == QStringLiteral("all"))
        return all;
    QJsonArray kept;
    for (const QJsonValue& item : all)
        if (item[QStringLiteral("state")].toString() == state)
            kept.append(item);
    return kept;
}

qsizetype indexOfIid(const QJsonArray& requests, qint64 iid)
{
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests[i][QStringLiteral("iid")].toInteger() == iid)
            return i;
    return -1;
}

} // namespace

// The handler reads the other members through `this`. m_server is declared last, so it is built
// after them and destroyed before them; keep it last.
GitLabStandIn::GitLabStandIn(QObject* parent)
    : QObject(parent), m_server([this](const LoopbackHttpServer::Request& request) { return answer(request); })
{}

QList<QByteArray> GitLabStandIn::targets() const
{
    QList<QByteArray> targets;
    // sizeof counts the closing NUL, hence the minus one: "/api/v4/projects?page=2" becomes
    // "/projects?page=2", query included.
    for (const LoopbackHttpServer::Request& request : m_server.requests())
        targets.append(request.target.mid(qsizetype(sizeof("/api/v4")) - 1));
    return targets;
}

// The project must have been added already, as the result of find is dereferenced as it is. The
// reference points into m_projects, so do not keep it across a later addProject, which may move
// the elements.
GitLabStandIn::Project& GitLabStandIn::project(const QString& pathWithNamespace)
{
    return *find(pathWithNamespace);
}

void GitLabStandIn::answerPath(const QByteArray& path, Answer answer)
{
    // Answers for one path queue up and go out oldest first. The key is compared with the path's
    // raw bytes, so a project's slash stays encoded in it, as in "/projects/group%2Fapp".
    m_scripted[path].append(std::move(answer));
}

// "path" and "name" are both the last section of the full path: "group/sub/app" gives "app".
QJsonObject GitLabStandIn::projectRecord(qint64 id, const QString& pathWithNamespace)
{
    return {
        {"id", id},
        {"path", pathWithNamespace.section(u'/', -1)},
        {"path_with_namespace", pathWithNamespace},
        {"name", pathWithNamespace.section(u'/', -1)},
        {"description", QJsonValue::Null},
        {"visibility", "private"},
        {"archived", false},
        {"last_activity_at", "2026-03-10T08:00:00.000Z"},
        {"default_branch", "main"},
        {"web_url", QStringLiteral("https://gitlab.test/") + pathWithNamespace},
    };
}

// The other fields follow from the iid: 7 gives id 1007, "Change 7" and the head "head7", which
// the merge route compares with the client's "sha". "merged_at" and "closed_at" are null unless
// the state calls for them. "updated_at" alone carries a fraction and an offset from UTC, so a
// reader that drops the offset is an hour out.
QJsonObject GitLabStandIn::mergeRequest(qint64 iid, const QString& state, const QString& sourceBranch)
{
    return {
        {"id", 1000 + iid},
        {"iid", iid},
        {"title", QStringLiteral("Change %1").arg(iid)},
        {"draft", false},
        {"merge_status", "can_be_merged"},
        {"created_at", "2026-03-01T10:00:00.000Z"},
        {"updated_at", "2026-03-02T11:30:00.500+01:00"},
        {"sha", QStringLiteral("head%1").arg(iid)},
        {"source_branch", sourceBranch},
        {"target_branch", "main"},
        {"state", state},
        {"merged_at", state == QStringLiteral("merged") ? QJsonValue("2026-03-03T09:00:00.000Z") : QJsonValue()},
        {"closed_at", state == QStringLiteral("closed") ? QJsonValue("2026-03-04T09:00:00.000Z") : QJsonValue()},
        {"web_url", QStringLiteral("https://gitlab.test/-/merge_requests/%1").arg(iid)},
        {"description", QJsonValue::Null},
    };
}

QJsonObject GitLabStandIn::issue(qint64 iid)
{
    return {
        {"id", 9000 + iid},
        {"iid", iid},
        {"title", QStringLiteral("Issue %1").arg(iid)},
        {"state", "opened"},
        {"created_at", "2026-02-01T10:00:00.000Z"},
        {"updated_at", "2026-02-02T10:00:00.000Z"},
    };
}

QJsonObject GitLabStandIn::commit(const QString& id, const QString& title, const QString& committedDate)
{
    QJsonObject commit{{"id", id}, {"short_id", id.left(8)}, {"title", title}};
    // Without a date the field is absent, not null.
    if (!committedDate.isEmpty())
        commit.insert("committed_date", committedDate);
    return commit;
}

QJsonObject GitLabStandIn::branch(const QString& name, bool isDefault, const QJsonObject& commit)
{
    return {
        {"name", name},
        {"merged", false},
        {"protected", isDefault},
        {"default", isDefault},
        {"developers_can_push", false},
        {"developers_can_merge", false},
        {"can_push", true},
        {"web_url", QStringLiteral("https://gitlab.test/-/tree/") + name},
        {"commit", commit},
    };
}

// Takes the decoded full path or the id in decimal, so "group/app" and "7" can name the same
// project. The first match wins, and null means there is none. The pointer goes into m_projects
// and holds until that list changes.
GitLabStandIn::Project* GitLabStandIn::find(const QString& id)
{
    for (Project& project : m_projects)
        if (project.record["path_with_namespace"].toString() == id ||
            QString::number(project.record["id"].toInteger()) == id)
            return &project;
    return nullptr;
}

Answer GitLabStandIn::answer(const LoopbackHttpServer::Request& request)
{
    const QByteArray path = request.path().mid(qsizetype(sizeof("/api/v4")) - 1);
    // This comes before the token check, so a scripted answer also reaches a request without a
    // valid token. A used-up queue stays in the hash, hence the test for emptiness; after that the
    // path is answered from the records again.
    if (auto scripted = m_scripted.find(path); scripted != m_scripted.end() && !scripted->isEmpty())
        return scripted->takeFirst();
    // The server stores header names in lower case, so the lookup must use lower case too. The 7
    // below is the length of "Bearer ".
    const QByteArray authorization = request.headers.value("authorization");
    if (!authorization.startsWith("Bearer ") || !m_users.contains(QString::fromUtf8(authorization.mid(7))))
        return message(401, QStringLiteral("401 Unauthorized"));
    const QString method = QString::fromLatin1(request.method);
    QHash<QString, QString> query;
    const qsizetype mark = request.target.indexOf('?');
    if (mark >= 0)
        for (const auto& [key, value] : QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))).queryItems())
            query.insert(key, value);
    // Raw segments: the project id is one segment with its slash encoded.
    const QList<QByteArray> segments = path.split('/').mid(1);
    if (segments == QList<QByteArray>{"user"} && method == u"GET")
        return jsonAnswer(200,
                          QJsonObject{{"id", 1}, {"username", m_users.value(QString::fromUtf8(authorization.mid(7)))}});
    if (segments == QList<QByteArray>{"projects"} && method == u"GET") {
        QJsonArray records;
        for (const Project& project : m_projects)
            records.append(project.record);
        return paged(records, query, path);
    }
    if (segments.size() >= 2 && segments[0] == "projects") {
        // Decoding waits until the path has been split. Done earlier, "group%2Fapp" would fall
        // into two segments and the project would not be found.
        Project* project = find(QString::fromUtf8(QByteArray::fromPercentEncoding(segments[1])));
        if (!project)
            return message(404, QStringLiteral("404 Project Not Found"));
        // What follows the project id: "/projects/7/merge_requests/3/merge" leaves
        // "merge_requests", "3", "merge".
        QStringList rest;
        for (const QByteArray& segment : segments.mid(2))
            rest.append(QString::fromUtf8(segment));
        return projectAnswer(*project, method, rest, query, request);
    }
    return message(404, QStringLiteral("404 Not Found"));
}

Answer GitLabStandIn::projectAnswer(Project& project, const QString& method, const QStringList& rest,
                                    const QHash<QString, QString>& query, const LoopbackHttpServer::Request& request)
{
    const QByteArray path = request.path();
    const QHash<QString, QString> form = request.form();
    // The lengths must agree and "*" stands for exactly one segment, so {"merge_requests", "*"}
    // does not match "merge_requests/3/merge". The order of the routes therefore does not decide
    // between those two.
    const auto is = [&](const char* verb, QStringList shape) {
        if (method != QLatin1String(verb) || shape.size() != rest.size())
            return false;
        for (qsizetype i = 0; i < shape.size(); ++i)
            if (shape[i] != u"*" && shape[i] != rest[i])
                return false;
        return true;
    };
    // A second segment that is no number, as in "repository/branches", reads as 0; the routes that
    // use the iid have "*" in that place.
    const qint64 iid = rest.size() >= 2 ? rest[1].toLongLong() : 0;
    if (is("GET", {}))
        return jsonAnswer(200, project.record);
    if (is("GET", {"issues"}))
        return paged(project.openIssues, query, path);
    // Filtering comes before paging, so "X-Total" counts only the merge requests of the asked
    // state.
    if (is("GET", {"merge_requests"}))
        return paged(withState(project.mergeRequests, query.value(QStringLiteral("state"))), query, path);
    if (is("GET", {"pipelines"}))
        return paged(project.pipelines, query, path);
    if (is("GET", {"repository", "branches"}))
        return paged(project.branches, query, path);
    // An iid with nothing stored gives an empty list and status 200, here and for the diffs.
    if (is("GET", {"merge_requests", "*", "commits"}))
        return paged(project.commits.value(iid), query, path);
    if (is("GET", {"merge_requests", "*", "diffs"}))
        return paged(project.diffs.value(iid), query, path);
    if (is("POST", {"repository", "branches"})) {
        const QString name = form.value(QStringLiteral("branch"));
        const QString ref = form.value(QStringLiteral("ref"));
        const auto named = [&project](const QString& wanted) {
            return std::ranges::find_if(project.branches,
                                        [&](const QJsonValue& b) { return b[QStringLiteral("name")] == wanted; });
        };
        // A taken name is refused before the ref is looked at, so a request wrong on both counts
        // hears about the name.
        if (named(name) != project.branches.end())
            return message(400, QStringLiteral("Branch already exists"));
        const auto base = named(ref);
        if (base == project.branches.end())
            return message(400, QStringLiteral("Invalid reference name: ") + ref);
        // The new branch starts at the base's commit. It is built before the append, because
        // `base` points into the array that the append changes.
        const QJsonObject created = branch(name, false, (*base)[QStringLiteral("commit")].toObject());
        project.branches.append(created);
        return jsonAnswer(201, created);
    }
    if (is("POST", {"merge_requests"})) {
        const QString source = form.value(QStringLiteral("source_branch"));
        // Only open merge requests stand in the way; a merged or closed one leaves its source
        // branch free for another.
        for (const QJsonValue& open : withState(project.mergeRequests, QStringLiteral("opened")))
            if (open[QStringLiteral("source_branch")].toString() == source)
                return message(409, QJsonArray{QStringLiteral("Another open merge request already exists for "
                                                              "this source branch: !%1")
                                                   .arg(open[QStringLiteral("iid")].toInteger())});
        // Three merge requests in the list give the new one iid 4. This relies on the list's iids
        // running from 1 without gaps.
        const qint64 next = project.mergeRequests.size() + 1;
        QJsonObject created = mergeRequest(next, QStringLiteral("opened"), source);
        // Replaces the id the builder derived from the iid; the first one made here gets 5001. The
        // "sha" stays as built, so iid 4 has the head "head4".
        created.insert("id", ++m_nextID);
        created.insert("title", form.value(QStringLiteral("title")));
        created.insert("target_branch", form.value(QStringLiteral("target_branch")));
        created.insert("description", form.value(QStringLiteral("description")));
        project.mergeRequests.append(created);
        return jsonAnswer(201, created);
    }
    const qsizetype index = indexOfIid(project.mergeRequests, iid);
    // Both PUT routes below index the array with this value, so a missing merge request has to be
    // turned away first.
    if ((is("PUT", {"merge_requests", "*"}) || is("PUT", {"merge_requests", "*", "merge"})) && index < 0)
        return message(404, QStringLiteral("404 Not found"));
    if (is("PUT", {"merge_requests", "*"})) {
        QJsonObject changed = project.mergeRequests[index].toObject();
        for (const auto& [from, to] :
             {std::pair{"title", "title"}, {"description", "description"}, {"target_branch", "target_branch"}})
            if (form.contains(QLatin1String(from)))
                changed.insert(QLatin1String(to), form.value(QLatin1String(from)));
        project.mergeRequests[index] = changed;
        return jsonAnswer(200, changed);
    }
    if (is("PUT", {"merge_requests", "*", "merge"})) {
        QJsonObject merging = project.mergeRequests[index].toObject();
        // The "sha" is optional, and a merge without it goes ahead. A mismatch returns before the
        // record is touched.
        if (form.contains(QStringLiteral("sha")) && form.value(QStringLiteral("sha")) != merging["sha"].toString())
            return message(409,
                           QStringLiteral("SHA does not match HEAD of source branch: ") + merging["sha"].toString());
        merging.insert("state", "merged");
        merging.insert("merge_commit_sha", QStringLiteral("merge-of-%1").arg(iid));
        project.mergeRequests[index] = merging;
        return jsonAnswer(200, merging);
    }
    // A known path with a method not handled above ends here too, with 404.
    return message(404, QStringLiteral("404 Not Found"));
}

#include "moc_gitlab_stand_in.cpp"
