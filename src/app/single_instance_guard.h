#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>

// Keeps one running app per user. A second start hands its links and files to
// the running one over a local socket in the user's private runtime folder and
// exits; the running one announces them with `received`.
class SingleInstanceGuard : public QObject {
    Q_OBJECT

public:
    // A message larger than this, or with more items, is dropped whole.
    static constexpr qint64 maxMessageBytes = 64 * 1024;
    static constexpr qsizetype maxItems = 64;

    // "com.brindlecove.Tavrin/instance" in $XDG_RUNTIME_DIR (a folder only the
    // user can enter); "instance.testhost" under the test host.
    static QString defaultSocketPath();

    explicit SingleInstanceGuard(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);

    // Hands the arguments to a running instance; true when one took them. May
    // wait up to a second for it, before the event loop runs.
    bool forwardToRunning(const QStringList& arguments) const;

    // Becomes the running instance. False, with the reason logged, when another
    // started at the same moment or the socket cannot be made.
    bool listen();

Q_SIGNALS:
    void received(const QStringList& arguments);

private:
    void accept();
    void finish(QLocalSocket* socket);

    QString socketPath_;
    QLocalServer server_;
};
