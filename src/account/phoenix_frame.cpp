#include "account/phoenix_frame.h"

#include "platform/json_reader.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

QByteArray PhoenixFrame::encode() const
{
    QJsonObject object{
        {u"topic"_s, topic.value_or(QString())},
        {u"event"_s, event},
        {u"payload"_s, payload},
        {u"ref"_s, ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null)},
    };
    if (joinRef)
        object.insert(u"join_ref"_s, *joinRef);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PhoenixFrame> PhoenixFrame::decode(QByteArrayView text)
{
    const auto read = JsonReader::object(text);
    if (!read)
        return std::nullopt;
    const QJsonObject& object = *read;
    const QJsonValue event = object.value(u"event"_s);
    if (!event.isString())
        return std::nullopt;
    const auto textOf = [&](QStringView key) -> std::optional<QString> {
        const QJsonValue value = object.value(key);
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    return PhoenixFrame{
        .topic = textOf(u"topic"),
        .event = event.toString(),
        .payload = object.value(u"payload"_s).toObject(),
        .ref = textOf(u"ref"),
        .joinRef = textOf(u"join_ref"),
    };
}
