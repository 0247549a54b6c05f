#pragma once

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>


struct pg_conn;

// The stand-in backend's rows in the tests' PostgreSQL cluster: the auth
// schema (users, factors, refresh tokens), the account's stack tables and the
// bench's synced tables in the schema "tavrbench", each with row-level security so that a request made for
// one user sees and changes that user's rows only.
class AccountDatabase {
public:
    struct Failure {
        // The SQLSTATE, such as "23505" for a duplicate key.
        QByteArray code;
        QString message;
        QString details;
    };
    using Params = QList<std::optional<QByteArray>>;

    // Connects to the shared cluster, makes the schemas on first use in this
    // process and empties every table, so each stand-in starts from nothing.
    static std::expected<std::unique_ptr<AccountDatabase>, QString> open();
    ~AccountDatabase();

    // Runs one statement and gives the first column of the first row (none
    // when there is no row or it is null).
    std::expected<std::optional<QByteArray>, Failure> value(const QByteArray& sql, const Params& params = {});
    // Runs one statement as the role of signed-in users with `userID` as the
    // user, so the tables' row security applies; with no user, as the
    // anonymous role.
    std::expected<std::optional<QByteArray>, Failure> valueAsUser(const QByteArray& userID, const QByteArray& sql,
                                                                  const Params& params = {});

    // Calls `heard` on this thread with the JSON text of every row change
    // of the account's tables, once its transaction has committed.
    std::expected<void, Failure> listen(std::function<void(const QByteArray&)> heard);

private:
    explicit AccountDatabase(pg_conn* connection) : m_connection(connection) {}
    void passNotices();

    pg_conn* m_connection;
    std::function<void(const QByteArray&)> m_heard;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
