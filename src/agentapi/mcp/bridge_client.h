#pragma once

#include "agentapi/agent_endpoint.h"
#include "agentapi/mcp/bridge_error.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

// The bridge's side of the local agent API: finds the running app through the
// endpoint file (read afresh for every call, so the bridge outlives restarts of
// the app), sends one request per tool call with the bearer token, starts the
// app detached when nothing answers, resolves project names to ids, and turns
// reply texts into MCP content items. Everything blocks the bridge's one thread.
class BridgeClient {
public:
    struct Settings {
        QString endpointFile;
        // What starts the app in the background; empty when it cannot be started.
        QString launchProgram;
        QStringList launchArguments;
        std::chrono::milliseconds replyWait{10'000};
        std::chrono::milliseconds launchSpacing{5'000};
        std::chrono::milliseconds startupWait{15'000};
        std::chrono::milliseconds pollPause{250};

        // The data folder's endpoint file and this very executable.
        static Settings standard();
    };

    struct Reply {
        int status = 0;  // 0 when the answer was not HTTP
        QByteArray body; // UTF-8; empty when absent or not UTF-8
    };

    explicit BridgeClient(Settings settings);

    // The name the MCP client gave in "initialize", sent with every request.
    void setClientName(const QString& name) { m_clientName = name; }
    const std::optional<QString>& clientName() const { return m_clientName; }

    // Sends to the app, starting it first when nothing is there. A request that
    // reached the app is never sent twice: only a request that could not be
    // delivered at all (no endpoint file, connection refused) leads to a start
    // and a second attempt.
    std::expected<Reply, BridgeError> call(const QString& method, const QString& path,
                                           const std::optional<QJsonObject>& body = std::nullopt);

    // Turns a project reference (an id or an exact name, letter case aside) into
    // a project id, asking the app for its projects when given a name.
    std::expected<QString, BridgeError> projectID(const QJsonValue& reference);

    // The reply text as MCP content: one text item, or, when the reply carries
    // pictures under "images", the rest of it as text followed by one image item
    // per picture.
    static QJsonArray content(const QString& body);
    // The same items written as JSON. A body without pictures, nearly every
    // one, is escaped straight from its bytes: building the items first would
    // copy a large reply through several encodings.
    static QByteArray writtenContent(const QByteArray& body);

    // Whether the app was started or a start is under way.
    bool launchApp();

private:
    struct SendFailure {
        BridgeError error;
        bool reachedApp = false; // the request may have been delivered
    };

    QByteArray requestBytes(const QString& method, const QString& path, const std::optional<QByteArray>& body,
                            const AgentEndpoint& endpoint) const;
    std::expected<Reply, SendFailure> send(const QString& method, const QString& path,
                                           const std::optional<QByteArray>& body, const AgentEndpoint& endpoint);

    Settings m_settings;
    std::optional<QString> m_clientName;
    std::optional<std::chrono::steady_clock::time_point> m_lastLaunch;
};
