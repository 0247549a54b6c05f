#include "relay/envelope.h"

#include "relay/record_fields.h"

#include <algorithm>

namespace MacLink {

QJsonObject Envelope::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},       {QStringLiteral("to"), to},       {QStringLiteral("from"), from},
        {QStringLiteral("op"), rawValue(op)}, {QStringLiteral("part"), part}, {QStringLiteral("parts"), parts},
        {QStringLiteral("data"), data},
    };
    putOptional(object, QStringLiteral("error"), error);
    putOptional(object, QStringLiteral("ts"), ts);
    putOptional(object, QStringLiteral("sig"), sig);
    putOptional(object, QStringLiteral("unpaired"), unpaired);
    putOptional(object, QStringLiteral("sealed"), sealed);
    return object;
}

std::expected<Envelope, LinkError> Envelope::fromJson(const QJsonValue& value)
{
    RecordFields fields(value);
    Envelope envelope;
    envelope.id = fields.text(QStringLiteral("id"));
    envelope.to = fields.text(QStringLiteral("to"));
    envelope.from = fields.text(QStringLiteral("from"));
    const QString op = fields.text(QStringLiteral("op"));
    envelope.part = fields.integer(QStringLiteral("part"));
    envelope.parts = fields.integer(QStringLiteral("parts"));
    envelope.data = fields.text(QStringLiteral("data"));
    envelope.error = fields.optionalText(QStringLiteral("error"));
    envelope.ts = fields.optionalInteger(QStringLiteral("ts"));
    envelope.sig = fields.optionalText(QStringLiteral("sig"));
    envelope.unpaired = fields.optionalBool(QStringLiteral("unpaired"));
    envelope.sealed = fields.optionalBool(QStringLiteral("sealed"));
    auto read = fields.result(std::move(envelope));
    if (!read)
        return read;
    const auto known = opFromRawValue(op);
    if (!known)
        return std::unexpected(LinkError(LinkError::Kind::undecodable, QStringLiteral("“op” names no operation")));
    read->op = *known;
    return read;
}

void sortParts(Message& parts)
{
    std::ranges::stable_sort(parts, {}, &Envelope::part);
}

QString joinedData(Message parts)
{
    sortParts(parts);
    QString text;
    for (const Envelope& part : parts)
        text += part.data;
    return text;
}

} // namespace MacLink
