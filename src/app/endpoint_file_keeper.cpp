/*
 * Publishes the agent endpoint file, retrying on a repeating timer until it is in place. publish
 * runs from the constructor and the timer; once it succeeds the timer stops, and nothing here
 * checks the file again.
 */
#include "app/endpoint_file_keeper.h"

EndpointFileKeeper::EndpointFileKeeper(AgentEndpoint endpoint, std::chrono::milliseconds retryInterval, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, &EndpointFileKeeper::publish);
    // A problem found here is signalled before anyone can connect, so the creator has to read
    // problem() as well.
    publish();
}

void EndpointFileKeeper::publish()
{
    const auto written = AgentEndpoint::load() == m_endpoint ? std::expected<void, FileError>()
                                                             : AgentEndpoint::write(m_endpoint.port, m_endpoint.token);
    if (written) {
        m_retry.stop();
        setProblem(std::nullopt);
        return;
    }
    setProblem(QStringLiteral("Coding agents cannot reach Tavrin. %1 Tavrin tries again every few seconds.")
                   .arg(written.error().message()));
    m_retry.start();
}

void EndpointFileKeeper::setProblem(std::optional<QString> problem)
{
    // Retries that fail with the same message do not signal again.
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT problemChanged();
}

#include "moc_endpoint_file_keeper.cpp"
