#pragma once

#include "agents/agent_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// A picture ready to send: its media type and the bytes.
struct AgentPicture {
    QString mediaType;
    QByteArray bytes;

    friend bool operator==(const AgentPicture&, const AgentPicture&) = default;
};

// A file the user attached to a turn; `picture` is set when the file was read
// as one (see PictureAttachment), else the agent is given its path.
struct AgentAttachment {
    QString path;
    std::optional<AgentPicture> picture;
};

// The parsing state of a headless Claude Code session and the lines spoken
// with it in stream-json: one JSON object a line each way. `handle` turns a
// line of the agent's output into events; a line it cannot read loses only
// itself and changes nothing. Lives on the interface thread, inside its
// session.
class ClaudeStream {
public:
    // The checkout folder: tool texts naming files below it are shown relative.
    QString root;
    // The agent's conversation id, from its "init" line.
    std::optional<QString> claudeID;
    // Pending permission requests: request id to the tool input, compact JSON.
    QMap<QString, QByteArray> asking;
    // The ids of requests answered so far.
    QSet<QString> answered;
    // Lines the stream answers on its own, to be sent in order.
    QList<QByteArray> replies;
    // The user stopped the turn: the next result says "Stopped.".
    bool isStopping = false;

    // The events of one output line (without its line feed).
    QList<AgentEvent> handle(QByteArrayView line);

    // The answer to a pending request; nothing when it is not pending (any
    // more). Takes the request out of `asking`.
    std::optional<QByteArray> respond(const QString& request, Approval approval,
                                      const std::optional<QMap<QString, QString>>& answers);

    // A request to stop the running turn, under a fresh id.
    static QByteArray interruptRequest();
    // A user turn: the plain text, or picture blocks then one text block with
    // the prompt and the paths of the other files.
    static QByteArray userMessage(const QString& text, const QList<AgentAttachment>& attachments);

    // How a tool's input is shown: its questions, else its main argument,
    // else its JSON.
    static QString describe(const QJsonObject& input, const QString& root);
    // The questions a tool input puts to the user; nothing when it has none.
    static std::optional<QList<AgentQuestion>> questions(const QJsonObject& input);
    // A tool result's text, cut to 8000 characters.
    static QString resultText(const QJsonValue& content);

    friend bool operator==(const ClaudeStream&, const ClaudeStream&) = default;

private:
    std::optional<AgentEvent> assistantEvent(const QJsonObject& block) const;
    QList<AgentEvent> permissionRequest(const QJsonObject& line);
    QList<AgentEvent> result(const QJsonObject& line);
    static QByteArray response(const QString& request, const QJsonObject& decision);
};
