#pragma once

#include "support/account/account_database.h"
#include "support/loopback_http_server.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

// The row-table service of the stand-in backend: "rest/v1/<table>" requests
// turned into SQL over the account's tables, run as the signed-in user so row
// security decides what each user sees; without a user's token, as the
// anonymous role, which row security shows nothing. It speaks the wire shapes
// the official row-table client expects: "select" (aliases and casts; an
// embed is refused, as these tables have no relationships), "order",
// "limit", "offset", "columns", "on_conflict" and the filters of RowFilters
// in the query, the schema named by "Accept-Profile" or "Content-Profile",
// "Prefer" for counts, returned rows (of inserts, updates and deletions) and
// upserts, one object or CSV as "Accept" asks, "Content-Range" on reads (416
// past the end of a counted read), and the database's error code in the JSON
// of a refusal (409 for a duplicate).
class RowTableRoutes {
public:
    using Request = LoopbackHttpServer::Request;
    using Answer = LoopbackHttpServer::Answer;

    // Reads the tables' columns once, to check every name a request uses.
    static std::expected<RowTableRoutes, QString> create(AccountDatabase& database);

    // `table` is the path component after "rest/v1/"; `userID` the verified
    // token's subject.
    Answer answer(const Request& request, const QByteArray& table, const QByteArray& userID);

private:
    struct Query;

    RowTableRoutes(AccountDatabase& database, QHash<QByteArray, QSet<QByteArray>> columns,
                   QHash<QByteArray, QByteArrayList> primaryKeys)
        : m_database(&database), m_columns(std::move(columns)), m_primaryKeys(std::move(primaryKeys))
    {
    }

    // The SQL of a "select" list: columns, aliases, casts; a refusal of an
    // unknown column or of an embed, as these tables have no relationships.
    std::expected<QByteArray, Answer> selectList(const QByteArray& table, const QByteArray& value) const;
    Answer read(const Query& query, const QByteArray& userID);
    Answer insert(const Query& query, const QByteArray& userID);
    Answer update(const Query& query, const QByteArray& userID);
    Answer remove(const Query& query, const QByteArray& userID);
    // The quoted columns a written row names, or the refusal of an unknown one.
    std::expected<QByteArrayList, Answer> bodyColumns(const Query& query, const QJsonObject& row) const;
    // Runs an insert or update; the written rows when the request asked for them.
    std::expected<std::optional<QByteArray>, Answer> write(const Query& query, const QByteArray& sql,
                                                          const AccountDatabase::Params& params,
                                                          const QByteArray& userID);

    AccountDatabase* m_database;
    QHash<QByteArray, QSet<QByteArray>> m_columns;
    // Each table's primary key, quoted: the conflict target of an upsert
    // that names none.
    QHash<QByteArray, QByteArrayList> m_primaryKeys;
};
