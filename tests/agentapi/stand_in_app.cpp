/*
 * Runs a LocalAPIServer on a thread of its own and keeps a copy of each request it handles. The
 * constructor returns only once the server has been started and its endpoint stored, so the
 * endpoint is read without a lock. The request list is shared by both threads and stays behind the
 * mutex.
 */
#include "stand_in_app.h"

#include <QMetaObject>

StandInApp::StandInApp(Router router)
{
    m_thread.start();
    m_home = std::make_unique<QObject>();
    m_home->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_home.get(),
        [this, router = std::move(router)] {
            m_server = new LocalAPIServer(
                [this, router](const HTTPRequest& request) {
                    {
                        // The lock ends before the router runs, so a router may call requests()
                        // without locking the mutex twice.
                        QMutexLocker lock(&m_mutex);
                        m_requests.push_back(request);
                    }
                    return router(request);
                },
                m_home.get());
            m_server->start();
            m_endpoint = m_server->endpoint().value_or(AgentEndpoint{});
        },
        Qt::BlockingQueuedConnection);
}

StandInApp::~StandInApp()
{
    // The server is deleted on the thread it lives on, and before quit(), because a blocking call
    // needs that thread's event loop still running.
    QMetaObject::invokeMethod(m_home.get(), [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

std::vector<HTTPRequest> StandInApp::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QStringList StandInApp::calls() const
{
    QStringList calls;
    for (const HTTPRequest& request : requests())
        calls += request.method + u' ' + request.path;
    return calls;
}
