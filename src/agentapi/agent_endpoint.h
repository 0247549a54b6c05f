#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <expected>
#include <optional>

// Where the running agent API listens and the bearer token it expects, as kept in
// "agent-endpoint.json" in the data folder while the API listens. The bridge
// processes find the app through this file.
struct AgentEndpoint {
    quint16 port = 0;
    QString token;

    friend bool operator==(const AgentEndpoint&, const AgentEndpoint&) = default;

    // The file's place: "agent-endpoint.json" directly in the data folder.
    static QString filePath();

    // 24 secure random bytes in URL-safe base64 without padding: 32 characters.
    static QString newToken();
    // Whether a token has the form newToken() gives; a file holding anything
    // else (an empty or short token) is not trusted with the API.
    static bool isWellFormedToken(const QString& token);

    // Replaces the file in one step. The file is owner-only (0600) from the moment
    // it exists, so the token is never readable by others. Failures are logged
    // and returned.
    static std::expected<void, FileError> write(quint16 port, const QString& token);
    // Deletes the file when it still holds what this process wrote last; a
    // missing file, or one that another run of the app wrote since, is left.
    static void remove();

    // Reads a file's bytes: an object with a "port" from 0 to 65535 and a string
    // "token"; other members are ignored.
    static std::optional<AgentEndpoint> decode(const QByteArray& bytes);
    // Reads and decodes the file at `path`.
    static std::optional<AgentEndpoint> load(const QString& path = filePath());

    // The short name under which an API client shows to the user.
    static QString agentName(const QString& client);
};
