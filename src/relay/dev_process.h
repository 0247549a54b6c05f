#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <expected>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace MacLink {

// One development server's process, started in a session and process group
// of its own so that stopping it reaches everything it started: the package
// manager, the shell it runs the script in, the server and its watchers.
// Stopping sends the group SIGTERM, and SIGKILL to whatever is left once the
// grace has passed; until then the leader stays unreaped, so the group's id
// cannot pass to an unrelated process. Lives on the interface thread.
class DevProcess : public QObject {
    Q_OBJECT

public:
    struct Launch {
        QString program;
        QStringList arguments;
        QString folder;
        // "NAME=value" texts: the whole environment the program gets.
        QStringList environment;
        std::chrono::milliseconds grace = std::chrono::seconds(3);
    };

    // The started process; the error's text when it cannot start.
    static std::expected<std::unique_ptr<DevProcess>, QString> start(const Launch& launch);
    // A process still running is stopped before this returns.
    ~DevProcess() override;

    qint32 pid() const { return m_pid; }
    bool isStopping() const { return m_stopping; }

    // Begins stopping the group and returns; `gone` follows.
    void stop();
    // Stops the group and returns only once the leader is reaped and no
    // process of the group is left.
    void stopNow();

Q_SIGNALS:
    void output(const QByteArray& chunk);
    // The leader ended by itself, its group is stopped and the leader
    // reaped: its exit code, or the signal that ended it.
    void ended(int status);
    // The group is stopped as asked and its leader reaped.
    void gone();

private:
    DevProcess(qint32 pid, int output, int exitFd, std::chrono::milliseconds grace);
    void readOutput();
    void leaderExited();
    // Ends an asked stop: the group killed, then `gone`.
    void finish();
    // SIGKILL to what is left of the group, the leader reaped, and back once
    // no member lives.
    void killGroup();
    void signalGroup(int signal) const;

    qint32 m_pid = 0;
    int m_output = -1;
    int m_exitFd = -1;
    std::chrono::milliseconds m_grace;
    bool m_stopping = false;
    bool m_reaped = false;
    QSocketNotifier* m_outputNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer* m_killTimer = nullptr;
};

} // namespace MacLink
