#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <expected>
#include <memory>

// A PostgreSQL 15 cluster of the tests' own: made with initdb in a private
// temporary folder, listening only on a Unix socket there, removed when the
// object goes. PostgreSQL refuses to run as root and CI runs the tests as
// root, so under root both programs run as "nobody". The server is told to die
// with the test process, so a crashed test leaves no server behind.
class PostgresCluster {
public:
    static std::expected<std::unique_ptr<PostgresCluster>, QString> start();
    // One cluster for the whole test executable, started on first use and
    // stopped at exit: initdb costs a second, too much for every test.
    static std::expected<PostgresCluster*, QString> shared();

    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // libpq connection parameters of one of its databases, as `role`: the
    // superuser is "supabase_admin", as the hosted platform's own is, so that
    // "postgres" can be the owner's role of a project there, which is none.
    QByteArray connectionString(const QByteArray& database = "postgres",
                                const QByteArray& role = "supabase_admin") const;

private:
    explicit PostgresCluster(QString folder) : m_folder(std::move(folder)) {}

    QString m_folder;
    pid_t m_server = -1;
};
