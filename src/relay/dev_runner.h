#pragma once

#include "relay/dev_plan.h"
#include "relay/link_error.h"
#include "relay/reply_records.h"

#include "text/repository_trust.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>

class ChildProcess;
class QTimer;

namespace MacLink {

// The development servers the phone starts, one per checkout: each runs its
// package manager through the user's login shell, keeps its last lines of
// output, remembers how a server that stopped by itself ended, and is stopped
// after two hours, on request, and before the application quits. A
// repository's script runs only when the user trusts the repository, and
// listens on the local network only when the user lets it. Lives on the
// interface thread.
class DevRunner : public QObject {
    Q_OBJECT

public:
    struct Setup {
        // Whether the user trusts the repository that the folder belongs to.
        std::function<RepositoryTrust(const QString& folder)> trust;
        // The address the servers listen on: a local network address when the
        // user lets them be reached from there, otherwise the loopback.
        std::function<QString()> host;
        // "NAME=value" texts the servers start with, before the changes
        // that keep their output plain.
        std::function<QStringList()> environment;
        // The shell that runs the command, as a login shell.
        QString shell;
        std::chrono::milliseconds lifetime = std::chrono::hours(2);
        std::chrono::milliseconds grace = std::chrono::seconds(3);
    };

    explicit DevRunner(Setup setup, QObject* parent = nullptr);
    // Every server still running is stopped before this returns.
    ~DevRunner() override;

    // Starts the checkout's server unless one runs.
    std::expected<void, LinkError> start(const QString& checkout);
    // Stops the checkout's server when one runs.
    void stop(const QString& checkout);
    // Stops every server and returns once they are gone.
    void stopAll();
    // What the phone is told of the checkout's script; none without one.
    std::optional<DevScript> devScript(const QString& checkout) const;
    // The process of the checkout's running server, for the folder's key.
    const ChildProcess* process(const QString& checkout) const;

    // One chunk of output as lines: terminal control sequences removed,
    // each line trimmed, blank ones dropped.
    static QStringList outputLines(const QString& chunk);

    static QString noDevScript();
    static QString notTrusted();

private:
    struct Run {
        std::unique_ptr<ChildProcess> process;
        DevPlan plan;
        QStringList tail;
        QTimer* expiry = nullptr;
    };

    static QString key(const QString& checkout);
    void take(const QString& key, const QByteArray& chunk, const ChildProcess* process);
    void ended(const QString& key, int status, const ChildProcess* process);

    Setup m_setup;
    std::map<QString, Run> m_runs;
    QHash<QString, QStringList> m_failures;
    // Processes stopping: kept until their group is gone.
    std::vector<std::unique_ptr<ChildProcess>> m_stopping;
};

} // namespace MacLink
