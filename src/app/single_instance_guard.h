#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

// Keeps one running app per user. Whoever holds an exclusive lock on a file in
// the user's private runtime folder is the running app: the lock is taken
// before the socket or the store is touched, and the system drops it when the
// holder ends however it ends, so two starts at the same moment never both
// run. The socket beside it only carries a second start's links and files to
// the running app, which announces them with `received`.
class SingleInstanceGuard : public QObject {
    Q_OBJECT

public:
    // A message larger than this, or with more items, is dropped whole.
    static constexpr qint64 maxMessageBytes = 64 * 1024;
    static constexpr qsizetype maxItems = 64;
    // How long a second start keeps trying to reach the running app, which may
    // have taken the lock but not yet opened its socket.
    static constexpr std::chrono::milliseconds defaultForwardLimit{10'000};

    // What a start turned out to be.
    enum class Role {
        // Holds the lock and listens: this process runs the app.
        running,
        // Another process runs the app and took the arguments.
        forwarded,
        // Another process holds the lock but did not answer, or the lock could
        // not be taken at all: this process must not open the store.
        refused,
    };

    // "com.brindlecove.Tavrin/instance" in $XDG_RUNTIME_DIR (a folder only the
    // user can enter); "instance.testhost" under the test host. The lock file
    // is the same name with ".lock".
    static QString defaultSocketPath();

    explicit SingleInstanceGuard(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    // Releases the lock after the socket is gone.
    ~SingleInstanceGuard() override;

    // Takes the lock and listens, or hands the arguments to the app that holds
    // it. Runs before the event loop; may wait up to `forwardLimit` for the
    // running app's socket.
    Role claim(const QStringList& arguments, std::chrono::milliseconds forwardLimit = defaultForwardLimit);

    // Why the last claim was refused, in a sentence for the user.
    const QString& refusal() const { return m_refusal; }

Q_SIGNALS:
    void received(const QStringList& arguments);

private:
    enum class Lock { taken, heldElsewhere, failed };

    Lock takeLock();
    bool listen();
    bool forward(const QStringList& arguments) const;
    void accept();
    void finish(QLocalSocket* socket);

    QString m_socketPath;
    QString m_refusal;
    int m_lockFile = -1;
    QLocalServer m_server;
};
