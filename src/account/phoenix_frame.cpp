#include "account/phoenix_frame.h"

#include "platform/json_reader.h"
#include "platform/json_writer.h"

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
    // A frame holds only texts and the payload the app built, never a number
    // JSON cannot write; "ref" is null on the wire when there is none.
    return JsonWriter::write(object,
                             {.slashes = JsonWriter::Slashes::Plain, .nullMembers = JsonWriter::NullMembers::Keep})
        .value_or(QByteArray());
}

std::optional<PhoenixFrame> PhoenixFrame::decode(QByteArrayView text, const QList<QList<QByteArray>>& unread)
{
    const auto read = JsonReader::read(text, {.unbuilt = unread});
    if (!read)
        return std::nullopt;
    const QJsonObject object = read->toObject();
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
