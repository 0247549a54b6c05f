#pragma once

#include "support/loopback_http_server.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A GitLab service's REST API, version 4, under "/api/v4" on loopback. Each
// token belongs to a user; a request with another token, or none, gets 401 as
// GitLab words it. Projects are found by their URL-encoded
// "namespace/path" or by id, and answer their open issues, merge requests,
// pipelines, branches and each merge request's commits and diffs from what a
// test put there. Lists honour "per_page" and "page" and carry GitLab's paging
// headers ("X-Page", "X-Next-Page", "X-Total", "Link"). Writes read their
// form-encoded fields: opening a merge request, a branch, editing and merging
// one, with GitLab's refusals (409 for a second open merge request of a
// branch and for a merge at a moved head, 400 for a branch whose name is
// taken or whose ref is no branch). A scripted answer, when one waits
// for a path, goes out before all of these.
class GitLabStandIn : public QObject {
    Q_OBJECT

public:
    struct Project {
        QJsonObject record;
        QJsonArray openIssues;
        // Every merge request, whatever its state, in GitLab's order.
        QJsonArray mergeRequests;
        // Newest first.
        QJsonArray pipelines;
        QJsonArray branches;
        QHash<qint64, QJsonArray> commits;
        QHash<qint64, QJsonArray> diffs;
    };

    explicit GitLabStandIn(QObject* parent = nullptr);

    // The host address the client is given (no "/api/v4").
    QUrl baseAddress() const { return m_server.baseAddress(); }
    // Stops listening, so the next request finds nothing at the address.
    void close() { m_server.close(); }
    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }
    // The request targets below "/api/v4", in order.
    QList<QByteArray> targets() const;

    void addToken(const QString& token, const QString& username) { m_users.insert(token, username); }
    void removeToken(const QString& token) { m_users.remove(token); }
    void addProject(const Project& project) { m_projects.append(project); }
    Project& project(const QString& pathWithNamespace);
    // Every request whose path below "/api/v4" equals `path` gets this answer,
    // once per answer queued.
    void answerPath(const QByteArray& path, LoopbackHttpServer::Answer answer);

    // Records in GitLab's shapes, with the fields a test does not care about
    // filled in.
    static QJsonObject projectRecord(qint64 id, const QString& pathWithNamespace);
    static QJsonObject mergeRequest(qint64 iid, const QString& state, const QString& sourceBranch);
    static QJsonObject issue(qint64 iid);
    static QJsonObject commit(const QString& id, const QString& title, const QString& committedDate);
    static QJsonObject branch(const QString& name, bool isDefault, const QJsonObject& commit);

private:
    LoopbackHttpServer::Answer answer(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer projectAnswer(Project& project, const QString& method, const QStringList& rest,
                                             const QHash<QString, QString>& query,
                                             const LoopbackHttpServer::Request& request);
    Project* find(const QString& id);

    QHash<QString, QString> m_users;
    QList<Project> m_projects;
    QHash<QByteArray, QList<LoopbackHttpServer::Answer>> m_scripted;
    qint64 m_nextID = 5000;
    LoopbackHttpServer m_server;
};
