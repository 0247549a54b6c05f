/*
 * Turns a feed's bytes into JSON values and typed members, returning each failure as a FeedError
 * instead of a default value. The body is first read as an object or an array; the member readers
 * then share optionalOf(), which tells absent, wrongly typed and present apart, and string() adds
 * the demand that the member be there. No state is kept between calls.
 */
#include "status/feed_fields.h"

#include "platform/json_reader.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

FeedError wrongType(QLatin1StringView key)
{
    return {u"\"%1\" is not of the expected type"_s.arg(key)};
}

std::expected<QJsonValue, FeedError> document(const QByteArray& body, JsonReader::Top top)
{
    auto read = JsonReader::read(body, {.top = top});
    if (!read)
        return std::unexpected(FeedError{u"the document is "_s + read.error().message()});
    return std::move(*read);
}

// The member as T when it has the type `is` tests; none when absent or null.
template <class Convert>
auto optionalOf(const QJsonObject& object, QLatin1StringView key, bool (QJsonValue::*is)() const, Convert convert)
    -> std::expected<std::optional<decltype(convert(QJsonValue()))>, FeedError>
{
    const QJsonValue value = object.value(key);
    // An absent key reads as undefined and a written null as null; both must be caught before the
    // type test, which would refuse them.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // `is` points to a test such as QJsonValue::isString. Nothing is coerced: a 7 where a string
    // is expected is an error, not "7".
    if (!(value.*is)())
        return std::unexpected(wrongType(key));
    return convert(value);
}

} // namespace

namespace FeedFields {

std::expected<QJsonObject, FeedError> object(const QByteArray& body)
{
    auto parsed = document(body, JsonReader::Top::Object);
    if (!parsed)
        return std::unexpected(parsed.error());
    // toObject() gives an empty object for another type, so this relies on the reader holding the
    // body to the top level asked for.
    return parsed->toObject();
}

std::expected<QJsonArray, FeedError> array(const QByteArray& body)
{
    auto parsed = document(body, JsonReader::Top::Array);
    if (!parsed)
        return std::unexpected(parsed.error());
    return parsed->toArray();
}

std::expected<QString, FeedError> string(const QJsonObject& object, QLatin1StringView key)
{
    auto text = optionalString(object, key);
    // The outer layer says whether the read succeeded, the inner one whether a value was there. A
    // null member also ends here as missing.
    if (text && !*text)
        return std::unexpected(FeedError{u"\"%1\" is missing"_s.arg(key)});
    if (!text)
        return std::unexpected(text.error());
    return **text;
}

std::expected<std::optional<QString>, FeedError> optionalString(const QJsonObject& object, QLatin1StringView key)
{
    return optionalOf(object, key, &QJsonValue::isString, [](const QJsonValue& value) { return value.toString(); });
}

std::expected<std::optional<QJsonObject>, FeedError> optionalObject(const QJsonObject& object, QLatin1StringView key)
{
    return optionalOf(object, key, &QJsonValue::isObject, [](const QJsonValue& value) { return value.toObject(); });
}

std::expected<QJsonArray, FeedError> optionalArray(const QJsonObject& object, QLatin1StringView key)
{
    auto array = optionalOf(object, key, &QJsonValue::isArray, [](const QJsonValue& value) { return value.toArray(); });
    if (!array)
        return std::unexpected(array.error());
    // Callers can loop without a test, but cannot tell an absent list from an empty one.
    return array->value_or(QJsonArray());
}

std::expected<std::optional<double>, FeedError> optionalNumber(const QJsonObject& object, QLatin1StringView key)
{
    return optionalOf(object, key, &QJsonValue::isDouble, [](const QJsonValue& value) { return value.toDouble(); });
}

std::expected<QList<QJsonObject>, FeedError> objects(const QJsonArray& array)
{
    QList<QJsonObject> result;
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One wrong element fails the whole list, so none is dropped unnoticed: [{}, 3] gives an
        // error, not one object.
        if (!element.isObject())
            return std::unexpected(FeedError{u"an element is not an object"_s});
        result.append(element.toObject());
    }
    return result;
}

} // namespace FeedFields
