#pragma once

#include "support/loopback_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// GitHub's GraphQL endpoint ("/graphql") and its REST files read
// ("/repos/<owner>/<name>/pulls/<n>/files") on loopback. Each token belongs to
// a login; a request with another token, or none, gets 401. The login's
// identity, its repositories and the batch read of repositories' facts are
// answered from the repositories added, as far as that login may see them
// (an alias it may not see comes back null with a NOT_FOUND error beside it,
// as GitHub does). The files of a pull request are served in pages of the
// asked size. Any other document gets the reply set for its operation; a
// scripted answer, when one waits, goes out before all of these. Every GraphQL
// answer carries GitHub's "x-ratelimit-*" headers, counting the documents
// answered against a budget of 5,000; once the budget is spent, documents are
// answered as GitHub answers them then: status 200, no data and an error of
// type "RATE_LIMITED". A repository's branches are listed ("Branches") and
// made ("createRef") as GitHub does, refusing a name already taken and a
// repository the login may not see.
class GitHubStandIn : public QObject {
    Q_OBJECT

public:
    struct Repository {
        QString owner;
        QString name;
        // The logins that may see it.
        QSet<QString> readers;
        bool isArchived = false;
        // ISO text, or empty for never pushed.
        QString pushedAt;
        int openPullRequests = 0;
        struct Branch {
            QString name;
            QString oid;
        };
        // In the order the list gives them, newest first.
        QList<Branch> branches;
        // Empty for a repository without one.
        QString defaultBranch = QStringLiteral("main");
    };

    explicit GitHubStandIn(QObject* parent = nullptr);

    QUrl baseAddress() const { return m_server.baseAddress(); }
    const QList<LoopbackHttpServer::Request>& requests() const { return m_server.requests(); }
    // The GraphQL documents received, in order.
    QList<QString> documents() const;
    // Those of them that name a text, such as an operation's field.
    QList<QString> documentsNaming(const QString& text) const;

    void addLogin(const QString& token, const QString& login) { m_logins.insert(token, login); }
    void addRepository(const Repository& repository) { m_repositories.append(repository); }
    // The branches of a repository as they now stand.
    const QList<Repository::Branch>& branches(const QString& owner, const QString& name) const;
    void setFileCount(const QString& owner, const QString& name, qint64 number, int count);
    // The whole reply body for documents of that operation (the query's name,
    // or a mutation's field).
    void answerOperation(const QString& operation, const QByteArray& body) { m_canned.insert(operation, body); }
    void answerNext(LoopbackHttpServer::Answer answer) { m_scripted.append(std::move(answer)); }
    // Spends what is left of the budget, which comes back at `resetAt`.
    void spendBudget(const QDateTime& resetAt) { m_used = budget, m_resetAt = resetAt; }

    static constexpr int budget = 5000;

    // The node id the stand-in gives a repository.
    static QString repositoryID(const QString& owner, const QString& name);
    // The text of a GraphQL string literal starting at `position` of `text`.
    static QString literalAt(const QString& text, qsizetype position);

private:
    LoopbackHttpServer::Answer answer(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Answer graphQL(const QString& login, const QString& document);
    QJsonObject branchList(const QString& login, const QString& document) const;
    QJsonObject createdRef(const QString& login, const QString& document);
    // A document's answer with the budget's headers, or the refusal once it is spent.
    LoopbackHttpServer::Answer budgeted(const QString& login, const QString& document);
    QJsonObject rateLimitObject() const;
    LoopbackHttpServer::Answer files(const QByteArray& target) const;
    QJsonObject repositoryNode(const Repository& repository) const;
    QJsonObject repositoryFacts(const Repository& repository) const;
    const Repository* find(const QString& login, const QString& owner, const QString& name) const;
    Repository* findByID(const QString& login, const QString& id);

    QHash<QString, QString> m_logins;
    QList<Repository> m_repositories;
    QHash<QString, int> m_fileCounts;
    QHash<QString, QByteArray> m_canned;
    QList<LoopbackHttpServer::Answer> m_scripted;
    int m_used = 0;
    QDateTime m_resetAt = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    LoopbackHttpServer m_server;
};
