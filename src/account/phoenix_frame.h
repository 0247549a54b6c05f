#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One message of the realtime service's channel protocol in its JSON form
// "1.0.0": a JSON object with a topic, an event, a payload object and a
// reference. The change feed, the relay socket and the tests' stand-in of the
// service all read and write messages through this one type.
struct PhoenixFrame {
    // The topic of the heartbeat and its replies.
    static constexpr QStringView heartbeatTopic = u"phoenix";

    // None when an incoming message has no text "topic".
    std::optional<QString> topic;
    QString event;
    QJsonObject payload;
    // Outgoing: the sender's counter as decimal text. Incoming: a text
    // reference, none when it is missing or not text.
    std::optional<QString> ref;
    // The reference of the join a server's message belongs to; written only
    // when set, so the clients' own messages keep their four members.
    std::optional<QString> joinRef;

    // The compact JSON text of the message.
    QByteArray encode() const;
    // The message a text frame holds; none for text that is not a JSON
    // object with a text "event". A payload that is missing or not an object
    // reads as an empty object. The members at `unread`, paths from the
    // message's top, are checked but not built and read as null.
    static std::optional<PhoenixFrame> decode(QByteArrayView text, const QList<QList<QByteArray>>& unread = {});

    bool operator==(const PhoenixFrame&) const = default;
};
