/*
 * Turns the sync's marks into JSON and back. Both directions spell the same keys and carry dates
 * as reference-date seconds, so a change to one needs the same change in the other. Decoding is
 * all or nothing: a single unreadable date or id gives no marks at all, never marks with a gap in
 * them.
 */
#include "cloud/marks.h"

#include "platform/json_writer.h"
#include "platform/reference_date.h"
#include "platform/uuid_text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace CloudStore {
namespace {

std::optional<QDateTime> dateFrom(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QDateTime date = ReferenceDate::date(value.toDouble());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

QByteArray Marks::encoded() const
{
    QJsonObject receivedObject;
    for (auto it = received.begin(); it != received.end(); ++it)
        receivedObject.insert(it.key(), ReferenceDate::seconds(it.value()));
    // Written even when no table has a mark yet: decode refuses JSON without this object.
    QJsonObject object{{QStringLiteral("received"), receivedObject}};
    if (pushedFrom)
        object.insert(QStringLiteral("pushedFrom"), ReferenceDate::seconds(*pushedFrom));
    if (user)
        object.insert(QStringLiteral("user"), uuidText(*user));
    // Dates are finite numbers, so the writer cannot refuse them.
    return JsonWriter::write(object).value_or(QByteArray());
}

std::optional<Marks> Marks::decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue receivedValue = object.value(QStringLiteral("received"));
    if (!receivedValue.isObject())
        return std::nullopt;
    Marks marks;
    const QJsonObject receivedObject = receivedValue.toObject();
    for (auto it = receivedObject.begin(); it != receivedObject.end(); ++it) {
        const std::optional<QDateTime> date = dateFrom(it.value());
        if (!date)
            return std::nullopt;
        marks.received.insert(it.key(), *date);
    }
    // A missing key is fine and leaves the field empty; a key that is there but unreadable fails
    // the whole decode.
    if (object.contains(QStringLiteral("pushedFrom"))) {
        marks.pushedFrom = dateFrom(object.value(QStringLiteral("pushedFrom")));
        if (!marks.pushedFrom)
            return std::nullopt;
    }
    if (object.contains(QStringLiteral("user"))) {
        marks.user = parseUuid(object.value(QStringLiteral("user")).toString());
        if (!marks.user)
            return std::nullopt;
    }
    return marks;
}

} // namespace CloudStore
