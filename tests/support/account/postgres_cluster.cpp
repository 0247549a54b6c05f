#include "support/account/postgres_cluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Who the server runs as: ourselves, or "nobody" when we are root.
std::expected<Identity, QString> serverIdentity()
{
    if (geteuid() != 0)
        return Identity{geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return std::unexpected(QStringLiteral("there is no user \"nobody\" to run PostgreSQL as"));
    return Identity{nobody->pw_uid, nobody->pw_gid};
}

QString serverProgram(const QString& name)
{
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin/") + name;
    return QFile::exists(debian) ? debian : QStandardPaths::findExecutable(name);
}

// Starts `arguments` as `identity`, its output appended to `log`. Everything
// the child needs is prepared before fork, since only system calls are safe
// between fork and exec in a threaded process.
pid_t spawn(const QStringList& arguments, const Identity& identity, const QString& log)
{
    std::vector<QByteArray> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int output = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    const bool changeUser = geteuid() != identity.uid;
    const pid_t child = fork();
    if (child != 0) {
        if (output >= 0)
            ::close(output);
        return child;
    }
    if (output >= 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
    }
    if (changeUser && (setgroups(0, nullptr) != 0 || setgid(identity.gid) != 0 || setuid(identity.uid) != 0))
        _exit(126);
    // Set after the change of user, which would clear it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(125);
    execv(argv[0], argv.data());
    _exit(127);
}

QString tail(const QString& log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000)) : QString();
}

} // namespace

std::expected<std::unique_ptr<PostgresCluster>, QString> PostgresCluster::start()
{
    const auto identity = serverIdentity();
    if (!identity)
        return std::unexpected(identity.error());
    const QString initdb = serverProgram(QStringLiteral("initdb"));
    const QString postgres = serverProgram(QStringLiteral("postgres"));
    if (initdb.isEmpty() || postgres.isEmpty())
        return std::unexpected(QStringLiteral("PostgreSQL 15 is not installed (Debian's postgresql-15)"));

    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavrin-postgres-XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return std::unexpected(QStringLiteral("could not make a folder for PostgreSQL"));
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster(QFile::decodeName(pattern)));
    if (chown(pattern.constData(), identity->uid, identity->gid) != 0)
        return std::unexpected(QStringLiteral("could not hand the folder to the server's user"));
    const QString log = cluster->m_folder + QStringLiteral("/server.log");

    const pid_t made = spawn({initdb, QStringLiteral("-D"), cluster->m_folder + QStringLiteral("/data"),
                              QStringLiteral("-U"), QStringLiteral("supabase_admin"), QStringLiteral("-A"),
                              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                              QStringLiteral("--locale=C"), QStringLiteral("--no-sync"),
                              QStringLiteral("--no-instructions")},
                             *identity, log);
    int status = 0;
    if (made < 0 || waitpid(made, &status, 0) != made || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(QStringLiteral("initdb failed: ") + tail(log));

    // Durability is worth nothing in a cluster that lives for one test run.
    cluster->m_server = spawn({postgres, QStringLiteral("-D"), cluster->m_folder + QStringLiteral("/data"),
                               QStringLiteral("-k"), cluster->m_folder, QStringLiteral("-c"),
                               QStringLiteral("listen_addresses="), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                               QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                               QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                               QStringLiteral("max_connections=20"), QStringLiteral("-c"),
                               // The realtime publication wants changes logged in full.
                               QStringLiteral("wal_level=logical")},
                              *identity, log);
    if (cluster->m_server < 0)
        return std::unexpected(QStringLiteral("could not start postgres"));

    // The server makes its socket within a second or two; nothing tells us
    // when, so ask until it answers, it dies, or a generous limit passes.
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (PQping(cluster->connectionString().constData()) != PQPING_OK) {
        if (waitpid(cluster->m_server, &status, WNOHANG) == cluster->m_server) {
            cluster->m_server = -1;
            return std::unexpected(QStringLiteral("postgres stopped: ") + tail(log));
        }
        if (deadline.hasExpired())
            return std::unexpected(QStringLiteral("postgres did not answer: ") + tail(log));
        QThread::msleep(20);
    }
    return cluster;
}

std::expected<PostgresCluster*, QString> PostgresCluster::shared()
{
    static const auto cluster = start();
    if (!cluster)
        return std::unexpected(cluster.error());
    return cluster->get();
}

PostgresCluster::~PostgresCluster()
{
    if (m_server > 0) {
        // SIGQUIT is PostgreSQL's immediate shutdown: nothing here needs keeping.
        kill(m_server, SIGQUIT);
        waitpid(m_server, nullptr, 0);
    }
    QDir(m_folder).removeRecursively();
}

QByteArray PostgresCluster::connectionString(const QByteArray& database, const QByteArray& role) const
{
    return "host=" + QFile::encodeName(m_folder) + " user=" + role + " dbname=" + database + " connect_timeout=10"
           " options='-c client_min_messages=warning'";
}
