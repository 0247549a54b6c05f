#pragma once

#include "agentapi/http_request.h"
#include "agentapi/local_api_server.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// One connection of the local API server: the bytes received so far, the
// watchdog that answers 408 to a connection too slow to deliver its request,
// and the one reply. It deletes itself once the socket has closed.
class APIConnection : public QObject {
    Q_OBJECT

public:
    APIConnection(QTcpSocket* socket, HTTPRequest::Authorize authorize, LocalAPIServer::Handler handler,
                  std::chrono::milliseconds watchdog, QObject* parent);

private:
    void receive();
    void watchdogFired();
    void answer(const HTTPResponse& response);

    QTcpSocket* m_socket;
    HTTPRequest::Authorize m_authorize;
    LocalAPIServer::Handler m_handler;
    QByteArray m_buffer;
    QTimer m_watchdog;
    bool m_answered = false;
};
