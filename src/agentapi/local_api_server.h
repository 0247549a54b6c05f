#pragma once

#include "agentapi/agent_endpoint.h"
#include "agentapi/http_request.h"
#include "agentapi/http_response.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class APIConnection;

// The bench's door for coding agents: a listener on 127.0.0.1 at a port the
// system picks, one HTTP request per connection. It decides the bearer token,
// publishes port and token in the endpoint file while it listens, refuses what
// must be refused before a body is read, and hands each accepted request to the
// handler on the interface thread, whose reply it sends before closing.
class LocalAPIServer : public QObject {
    Q_OBJECT

public:
    // Called for every accepted request and only for those (refusals never reach
    // it), synchronously on the interface thread; the app's handler notes the
    // agent's contact and runs the API's router.
    using Handler = std::function<HTTPResponse(const HTTPRequest&)>;

    // How long a connection may take to deliver its request head, and its whole
    // request, before it gets 408 and is closed. Clients send the head at once;
    // only the body of a large request may take a while.
    struct Deadlines {
        std::chrono::milliseconds head{3'000};
        std::chrono::milliseconds request{10'000};
        // How long a new connection is safe from being closed to make room,
        // from when its peer connected (it may have waited in the listener's
        // queue since): a client may pause between connecting and sending.
        std::chrono::milliseconds grace{150};
    };
    // Connections open at once, so that no local user can use up the app's
    // descriptors. When the table is full a new connection takes the place of
    // the one that has waited longest without sending anything and has not yet
    // shown a token; a connection with bytes waiting to be read is never that
    // one. While that one is still in its grace, new ones wait in the
    // listener's queue, in the order they came, until its grace ends: one that
    // has sent since is not closed in its stead. Only when every connection has
    // shown a token, has bytes waiting (or been answered) is the new one closed
    // at once.
    static constexpr int maxConnections = 32;
    // Connections taken from the listener before the loop turns again and
    // reads what those already open have sent, so that a flood of new ones
    // cannot make a client whose request is waiting look idle.
    static constexpr int acceptsPerPass = 8;
    // Connections the system holds for the listener until they are taken.
    static constexpr int listenBacklog = 1024;

    explicit LocalAPIServer(Handler handler, QObject* parent = nullptr);
    LocalAPIServer(Handler handler, QObject* parent, Deadlines deadlines);
    ~LocalAPIServer() override;

    // Chooses the token (the one of a file left by a run that ended without
    // removing it, else a new one) and listens. Does nothing while listening.
    void start();
    // Stops listening and removes the endpoint file.
    void stop();

    const QString& token() const { return m_token; }
    // The port and token while the listener is ready; absent otherwise.
    const std::optional<AgentEndpoint>& endpoint() const { return m_endpoint; }

    // Compares in time that depends only on the lengths.
    static bool tokenMatches(const std::optional<QString>& presented, const QString& expected);

private:
    void accept();
    enum class Room { made, later, none };
    // Closes the idlest connection still waiting for its head with nothing
    // waiting to be read once it is past its grace: made. Later while it is
    // still in its grace, with the next pass set for when that ends; none when
    // there is no such connection at all.
    Room makeRoom();
    void listenerFailed(QAbstractSocket::SocketError error);

    Handler m_handler;
    Deadlines m_deadlines;
    QPointer<QTcpServer> m_listener;
    QString m_token;
    std::optional<AgentEndpoint> m_endpoint;
    QList<APIConnection*> m_connections;
    // The next pass, for when the first grace ends.
    QTimer m_graceEnd;
    bool m_quitHooked = false;
};
