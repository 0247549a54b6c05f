#include "model/release_summary_body.h"

#include "model/json_record.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

using DecodingError = ReleaseSummaryBody::DecodingError;

std::unexpected<DecodingError> notA(QLatin1StringView key, QLatin1StringView kind)
{
    return std::unexpected(DecodingError{u"\"%1\" is not %2"_s.arg(key, kind)});
}

// Missing and null both read as absent; any other value must be of the right type.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::expected<std::optional<QString>, DecodingError> optionalSummaryText(const QJsonObject& object,
                                                                         QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QString>();
    if (!value.isString())
        return notA(key, "text"_L1);
    return value.toString();
}

std::expected<std::optional<QStringList>, DecodingError> optionalSummaryTexts(const QJsonObject& object,
                                                                              QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QStringList>();
    if (!value.isArray())
        return notA(key, "a list"_L1);
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return notA(key, "a list of texts"_L1);
        texts.append(element.toString());
    }
    return texts;
}

std::expected<BriefingItem, DecodingError> item(const QJsonValue& value)
{
    if (!value.isObject())
        return std::unexpected(DecodingError{u"an item is not an object"_s});
    const QJsonObject object = value.toObject();
    const QJsonValue title = object.value("title"_L1);
    if (!title.isString())
        return std::unexpected(DecodingError{u"an item has no title"_s});
    auto detail = optionalSummaryText(object, "detail"_L1);
    if (!detail)
        return std::unexpected(detail.error());
    auto symbols = optionalSummaryTexts(object, "symbols"_L1);
    if (!symbols)
        return std::unexpected(symbols.error());
    return BriefingItem{title.toString(), std::move(*detail), std::move(*symbols)};
}

std::expected<std::optional<QList<BriefingItem>>, DecodingError> optionalItems(const QJsonObject& object,
                                                                               QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QList<BriefingItem>>();
    if (!value.isArray())
        return notA(key, "a list"_L1);
    QList<BriefingItem> items;
    for (const QJsonValue& element : value.toArray()) {
        auto decoded = item(element);
        if (!decoded)
            return std::unexpected(decoded.error());
        items.append(std::move(*decoded));
    }
    return items;
}

QJsonObject itemJson(const BriefingItem& item)
{
    QJsonObject object{{"title"_L1, item.title}};
    JsonRecordFields::insertOptional(object, "detail"_L1, item.detail);
    if (item.symbols)
        object.insert("symbols"_L1, QJsonArray::fromStringList(*item.symbols));
    return object;
}

void insertItems(QJsonObject& object, QLatin1StringView key, const std::optional<QList<BriefingItem>>& items)
{
    if (!items)
        return;
    QJsonArray array;
    for (const BriefingItem& entry : *items)
        array.append(itemJson(entry));
    object.insert(key, array);
}

size_t hashItems(const std::optional<QList<BriefingItem>>& items, size_t seed)
{
    return qHashMulti(seed, items.has_value(), items.value_or(QList<BriefingItem>()));
}

} // namespace

QString ReleaseSummaryBody::DecodingError::message() const
{
    return u"This release summary could not be read: %1."_s.arg(detail);
}

std::expected<ReleaseSummaryBody, DecodingError> ReleaseSummaryBody::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::unexpected(DecodingError{u"it is not an object"_s});
    const QJsonObject object = value.toObject();
    auto breaking = optionalItems(object, "breaking"_L1);
    if (!breaking)
        return std::unexpected(breaking.error());
    auto deprecations = optionalItems(object, "deprecations"_L1);
    if (!deprecations)
        return std::unexpected(deprecations.error());
    auto notable = optionalItems(object, "notable"_L1);
    if (!notable)
        return std::unexpected(notable.error());
    auto migrationUrl = optionalSummaryText(object, "migrationUrl"_L1);
    if (!migrationUrl)
        return std::unexpected(migrationUrl.error());
    return ReleaseSummaryBody{std::move(*breaking), std::move(*deprecations), std::move(*notable),
                              std::move(*migrationUrl)};
}

std::expected<ReleaseSummaryBody, DecodingError> ReleaseSummaryBody::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(DecodingError{u"it is not JSON (%1)"_s.arg(error.errorString())});
    return fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
}

QJsonObject ReleaseSummaryBody::toJson() const
{
    QJsonObject object;
    insertItems(object, "breaking"_L1, breaking);
    insertItems(object, "deprecations"_L1, deprecations);
    insertItems(object, "notable"_L1, notable);
    JsonRecordFields::insertOptional(object, "migrationUrl"_L1, migrationUrl);
    return object;
}

QByteArray ReleaseSummaryBody::encode() const
{
    // A summary holds only texts, which the writer never refuses.
    return JsonWriter::write(toJson()).value_or(QByteArray());
}

size_t qHash(const ReleaseSummaryBody& body, size_t seed)
{
    seed = hashItems(body.breaking, seed);
    seed = hashItems(body.deprecations, seed);
    seed = hashItems(body.notable, seed);
    return qHashMulti(seed, body.migrationUrl.has_value(), body.migrationUrl.value_or(QString()));
}

QVariant StoreValue<std::optional<ReleaseSummaryBody>>::write(const std::optional<ReleaseSummaryBody>& body)
{
    return body ? QVariant(body->encode()) : QVariant();
}

std::optional<ReleaseSummaryBody> StoreValue<std::optional<ReleaseSummaryBody>>::read(const QVariant& value)
{
    auto body = ReleaseSummaryBody::decode(value.toByteArray());
    return body ? std::optional(std::move(*body)) : std::nullopt;
}
