#pragma once

#include "agentapi/http_request.h"
#include "agentapi/http_response.h"
#include "agentapi/local_api_server.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

// One connection of the local API server: the bytes received so far, the
// watchdog that answers 408 to a connection too slow to deliver its request
// head or its whole request, and the one reply. It deletes itself once the
// socket has closed.
class APIConnection : public QObject {
    Q_OBJECT

public:
    APIConnection(QTcpSocket* socket, HTTPRequest::Authorize authorize, LocalAPIServer::Handler handler,
                  LocalAPIServer::Deadlines deadlines, QObject* parent);

    // Not answered, and the head (and so the token) not in yet.
    bool awaitsHead() const
    {
        return !m_answered && !m_waitingForWork && m_awaiting == HTTPRequest::Incomplete::Awaiting::head;
    }
    // Bytes have arrived that are not read yet: the loop has not come round
    // to them, or the connection waits for the pool.
    bool hasBytesWaiting() const;
    // When bytes last arrived, or the connection was accepted: the order the
    // listener's queue gave them, which the system's coarser clock for when
    // they connected could mix up.
    std::chrono::steady_clock::time_point lastHeard() const { return m_lastHeard; }
    // When the peer connected, as the system saw it: a connection may wait in
    // the listener's queue for long, and could have sent there as well as
    // once it is taken, so its grace counts from then.
    std::chrono::steady_clock::time_point connected() const { return m_connected; }
    // The socket is closed, not only closing: the peer hung up, perhaps
    // before the connection was even taken from the listener's queue, or it
    // was closed here. Such a connection holds no place; it is deleted soon.
    bool isGone() const;
    // Closes the connection without a reply, to make room for another.
    void drop();

private:
    void receive();
    void watchdogFired();
    void watchUntilRequestDeadline();
    void answer(const HTTPResponse& response);
    // Deletes the connection once its socket is no longer connected: a
    // socket that closed before it was heard emits nothing more.
    void endIfGone();
    // Sends what the work gives once it has run on the pool.
    void answerLater(std::function<HTTPResponse()> work);
    // Sends what the interface thread hands over once it has made the reply.
    void await(const std::function<void(QObject*, HTTPResponse::Deliver)>& awaited);

    QTcpSocket* m_socket;
    HTTPRequest::Authorize m_authorize;
    LocalAPIServer::Handler m_handler;
    QByteArray m_buffer;
    QDeadlineTimer m_requestDeadline;
    QTimer m_watchdog;
    HTTPRequest::Incomplete::Awaiting m_awaiting = HTTPRequest::Incomplete::Awaiting::head;
    std::chrono::steady_clock::time_point m_lastHeard = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_connected;
    bool m_answered = false;
    bool m_waitingForWork = false;
};
