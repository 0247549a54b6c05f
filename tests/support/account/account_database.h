#pragma once

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct pg_conn;

// The stand-in backend's rows in the tests' PostgreSQL cluster: what the
// hosted platform provides (the auth schema with users, factors and refresh
// tokens, the storage schema, the realtime publication), and the account's
// schema "tavrbench" exactly as the files in Supabase/ lay it down, with
// row-level security so that a request made for one user sees and changes
// that user's rows only.
class AccountDatabase {
public:
    struct Failure {
        // The SQLSTATE, such as "23505" for a duplicate key.
        QByteArray code;
        QString message;
        QString details;
    };
    using Params = QList<std::optional<QByteArray>>;

    // Connects to the database the stand-ins share in this process, which
    // on first use gets what the hosted platform gives a new project and
    // then every file in Supabase/, in order; empties the users (and with
    // them every row) and the stored objects, so each stand-in starts from
    // nothing.
    static std::expected<std::unique_ptr<AccountDatabase>, QString> open();
    // Whether the platform lets the owner's role make policies on its
    // services' tables (the storage objects, the realtime messages), as its
    // SQL editor may, or refuses them, as on projects where "postgres" does
    // not own those tables and nothing stands in for that.
    enum class PlatformPolicies { allowed, refused };
    // A new database of its own, as a new project on the hosted platform
    // is: nothing of the account's schema until files are run in it.
    static std::expected<std::unique_ptr<AccountDatabase>, QString>
    openNew(PlatformPolicies policies = PlatformPolicies::allowed);
    // The files of Supabase/ in the order a user runs them.
    static QStringList migrationFiles();
    ~AccountDatabase();

    // Runs one statement and gives the first column of the first row (none
    // when there is no row or it is null).
    std::expected<std::optional<QByteArray>, Failure> value(const QByteArray& sql, const Params& params = {});
    // Runs one statement as the role of signed-in users with `userID` as the
    // user, so the tables' row security applies; with no user, as the
    // anonymous role.
    std::expected<std::optional<QByteArray>, Failure> valueAsUser(const QByteArray& userID, const QByteArray& sql,
                                                                  const Params& params = {});

    // Whether the policies on the realtime messages let `userID` hear the
    // private channel `topic` (as "relay:<id>").
    bool mayReadChannel(const QByteArray& userID, const QByteArray& topic);
    // Runs a file as the backend's SQL editor does: as the role "postgres",
    // which is no superuser and owns none of the platform's tables, all its
    // statements in one go, stopping at the first that fails.
    std::expected<void, Failure> runFile(const QString& path);
    // Runs statements as the platform's own superuser.
    std::expected<void, Failure> run(const QByteArray& script);

    // Calls `heard` on this thread with the JSON text of every row change
    // of the account's tables, once its transaction has committed.
    std::expected<void, Failure> listen(std::function<void(const QByteArray&)> heard);

private:
    AccountDatabase(pg_conn* connection, QByteArray name) : m_connection(connection), m_name(std::move(name)) {}
    static std::expected<std::unique_ptr<AccountDatabase>, QString> connect(const QByteArray& name);
    static std::expected<void, Failure> runScript(pg_conn* connection, const QByteArray& script);
    std::expected<void, QString> givePlatform(PlatformPolicies policies);
    void passNotices();

    pg_conn* m_connection;
    QByteArray m_name;
    std::function<void(const QByteArray&)> m_heard;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
