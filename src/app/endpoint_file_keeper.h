#pragma once

#include "agentapi/agent_endpoint.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// Keeps the endpoint file in place for a listening agent API. Coding agents
// find the API only through that file, so when it cannot be written (a
// read-only or full data folder) the keeper says why in `problem` and writes
// it again every `retryInterval` until it is there.
class EndpointFileKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultRetryInterval{10'000};

    // Checks the file at once.
    explicit EndpointFileKeeper(AgentEndpoint endpoint, std::chrono::milliseconds retryInterval = defaultRetryInterval,
                                QObject* parent = nullptr);

    // A sentence for the user while the file is missing; absent once it is there.
    const std::optional<QString>& problem() const { return m_problem; }

Q_SIGNALS:
    void problemChanged();

private:
    void publish();
    void setProblem(std::optional<QString> problem);

    AgentEndpoint m_endpoint;
    std::optional<QString> m_problem;
    QTimer m_retry;
};
