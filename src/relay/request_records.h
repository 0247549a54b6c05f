#pragma once

#include "relay/link_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

// The records a phone's requests carry, as this computer reads them. Each
// reads from a JSON object by the link's rules (record_fields.h) and fails
// whole when any field does not read.
namespace MacLink {

// A request that names only a checkout: a tree, previews, servers, history
// and a pull request.
struct CheckoutRequest {
    QString checkout;

    static std::expected<CheckoutRequest, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const CheckoutRequest&) const = default;
};
using TreeRequest = CheckoutRequest;
using PreviewRequest = CheckoutRequest;
using HistoryRequest = CheckoutRequest;
using PullRequestRequest = CheckoutRequest;

// Names an agent session: the request to interrupt or end one, and the reply
// that starts or opens one.
struct SessionRef {
    QString session;

    QJsonObject toJson() const;
    static std::expected<SessionRef, LinkError> fromJson(const QJsonValue& value);
    bool operator==(const SessionRef&) const = default;
};

struct ReadRequest {
    QString checkout;
    QString path;

    static std::expected<ReadRequest, LinkError> fromJson(const QJsonValue& value);
};

// `expected` is the hash of the text the phone read, which guards the save.
struct SaveRequest {
    QString checkout;
    QString path;
    QString text;
    QString expected;

    static std::expected<SaveRequest, LinkError> fromJson(const QJsonValue& value);
};

struct FileActionRequest {
    enum class Action { newFile, newFolder, duplicate, rename, trash };

    QString checkout;
    Action action = Action::newFile;
    QString path;
    std::optional<QString> name;

    static std::optional<Action> actionFromText(const QString& text);
    static std::expected<FileActionRequest, LinkError> fromJson(const QJsonValue& value);
};

struct StartSession {
    QString checkout;
    QString prompt;
    std::optional<QString> resume;

    static std::expected<StartSession, LinkError> fromJson(const QJsonValue& value);
};

struct EventsRequest {
    QString session;
    qint64 after = 0;

    static std::expected<EventsRequest, LinkError> fromJson(const QJsonValue& value);
};

struct Attachment {
    QString name;
    QByteArray data;

    static std::expected<Attachment, LinkError> fromJson(const QJsonValue& value);
};

// An empty list of attachments is kept apart from none at all.
struct MessageRequest {
    QString session;
    QString text;
    std::optional<QList<Attachment>> attachments;

    static std::expected<MessageRequest, LinkError> fromJson(const QJsonValue& value);
};

struct AnswerRequest {
    QString session;
    QString request;
    bool allow = false;
    std::optional<QMap<QString, QString>> answers;

    static std::expected<AnswerRequest, LinkError> fromJson(const QJsonValue& value);
};

struct OpenConversation {
    QString checkout;
    QString conversation;
    std::optional<QString> title;

    static std::expected<OpenConversation, LinkError> fromJson(const QJsonValue& value);
};

// None of the three switches has a default: each must be sent.
struct SearchRequest {
    QString checkout;
    QString query;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;

    static std::expected<SearchRequest, LinkError> fromJson(const QJsonValue& value);
};

struct HandToAgent {
    QString task;
    std::optional<QString> title;

    static std::expected<HandToAgent, LinkError> fromJson(const QJsonValue& value);
};

} // namespace MacLink
