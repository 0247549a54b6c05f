#pragma once

#include "agentapi/local_api_server.h"

#include <QMutex>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

// The running app as the MCP bridge sees it: our own local API server on a
// thread of its own (the bridge blocks the test's thread), publishing the real
// endpoint file, with a stand-in for the API's router that records every
// request it is handed.
class StandInApp {
public:
    using Router = std::function<HTTPResponse(const HTTPRequest&)>;

    explicit StandInApp(Router router);
    ~StandInApp();

    AgentEndpoint endpoint() const { return m_endpoint; }
    std::vector<HTTPRequest> requests() const;
    // "METHOD path" of every request, in order.
    QStringList calls() const;

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_home; // lives on m_thread, where the server is made and ended
    LocalAPIServer* m_server = nullptr;
    AgentEndpoint m_endpoint;
    mutable QMutex m_mutex;
    std::vector<HTTPRequest> m_requests;
};
