/*
 * Turns C++ values into JSON and back by choosing a branch from the value's type at compile time.
 * encodeRecord and decodeRecord are the entry points for whole records; the static write and read
 * also take a bare value, such as a list. Both sides recurse: a type that matches no other branch
 * is taken to be a record, whose visit is run with a nested coder. The two chains of branches
 * mirror each other, so a type added to one needs its match in the other. Reading collects its
 * failure as text on the way out and becomes a LinkError in RecordReader::result.
 */
#pragma once

#include "relay/enum_names.h"
#include "relay/link_error.h"
#include "relay/strict_base64.h"

#include "platform/reference_date.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <expected>
#include <optional>
#include <type_traits>

// One list of fields serves a record's reading and its writing: a record
// names each field once in `visit(coder)`, and the reader and the writer
// here walk that list by the link's rules. A required field must be there,
// not null and of its JSON type; an optional one may be missing or null and
// is left out when written; keys not listed are ignored; integers are whole
// numbers within 64 bits, bytes strict base64, dates seconds since 2001,
// enumerations their names. The first failure fails the whole record with
// the path to it.
namespace MacLink {

// Asks for has_value as well as value_type because a QList has a value_type too and must not be
// taken for an optional.
template <typename Value>
concept OptionalValue = requires(Value value) {
    typename Value::value_type;
    value.has_value();
};

// Declared ahead because RecordReader::read calls it for nested records, while its body needs the
// complete RecordReader.
template <typename Record> std::expected<Record, LinkError> decodeRecord(const QJsonValue& value);

class RecordWriter {
public:
    // An optional without a value leaves its key out, whereas a plain field is written even when
    // it is empty.
    template <typename Value> void operator()(const QString& key, const Value& value)
    {
        if constexpr (OptionalValue<Value>) {
            if (value)
                m_object.insert(key, write(*value));
        } else {
            m_object.insert(key, write(value));
        }
    }

    template <typename Value> static QJsonValue write(const Value& value)
    {
        // The order of the branches matters: QString and QByteArray also have constBegin and would
        // be written as lists if that test came first. A map has it as well, so the key-value test
        // stands before the list test.
        if constexpr (std::is_same_v<Value, QString> || std::is_same_v<Value, bool> || std::is_same_v<Value, qint64>) {
            return QJsonValue(value);
        } else if constexpr (std::is_same_v<Value, QByteArray>) {
            return QString::fromLatin1(value.toBase64());
        } else if constexpr (std::is_same_v<Value, QDateTime>) {
            return ReferenceDate::seconds(value);
        } else if constexpr (NamedEnum<Value>) {
            return enumName(value);
        } else if constexpr (requires { value.keyValueBegin(); }) {
            QJsonObject map;
            for (auto it = value.keyValueBegin(); it != value.keyValueEnd(); ++it)
                map.insert(it->first, write(it->second));
            return map;
        } else if constexpr (requires { value.constBegin(); }) {
            QJsonArray list;
            for (const auto& element : value)
                list.append(write(element));
            return list;
        } else {
            RecordWriter nested;
            // One visit serves both coders, so it is not const and takes its fields as changeable.
            // The cast holds because the writer's operator() takes each value by const reference;
            // a visit that changes its record would break this.
            const_cast<Value&>(value).visit(nested);
            return nested.m_object;
        }
    }

    const QJsonObject& object() const { return m_object; }

private:
    QJsonObject m_object;
};

class RecordReader {
public:
    // toObject gives an empty object for anything else, so without this check a record made of
    // optional fields alone would read well from a number or a list.
    explicit RecordReader(const QJsonValue& value) : m_object(value.toObject())
    {
        if (!value.isObject())
            m_failure = QStringLiteral("the record is not a JSON object");
    }

    template <typename Value> void operator()(const QString& key, Value& field)
    {
        // Fields after the first failure keep their defaults; result then withholds the
        // half-filled record.
        if (m_failure)
            return;
        const QJsonValue value = m_object.value(key);
        const bool absent = value.isUndefined() || value.isNull();
        std::optional<QString> why;
        // An absent optional returns without touching the field, so it keeps what the record was
        // constructed with. The value is read into a separate inner one, so a failed read does not
        // leave the optional holding something.
        if constexpr (OptionalValue<Value>) {
            if (absent)
                return;
            typename Value::value_type inner{};
            why = read(value, inner);
            if (!why)
                field = std::move(inner);
        } else {
            why = absent ? QStringLiteral("is missing") : read(value, field);
        }
        // Each level puts its own step in front of the reason from below. In a list whose second
        // record lacks “id”, the element gives “› “id” is missing”, the list makes it “› 1 › “id”
        // is missing” with a zero-based index, and the field holding the list adds its key here.
        if (why)
            m_failure = QStringLiteral("“%1” %2").arg(key, *why);
    }

    template <typename Record> std::expected<Record, LinkError> result(Record record) const
    {
        if (m_failure)
            return std::unexpected(LinkError(LinkError::Kind::undecodable, *m_failure));
        return record;
    }

    // Why `value` is not a `Value`, or none when it is and `out` holds it.
    template <typename Value> static std::optional<QString> read(const QJsonValue& value, Value& out)
    {
        // Null has no special meaning inside read: operator() sorts it out for fields, but a null
        // element of a list or map of texts fails as the wrong type.
        const QString wrongType = QStringLiteral("has the wrong type");
        if constexpr (std::is_same_v<Value, QString>) {
            if (!value.isString())
                return wrongType;
            out = value.toString();
        } else if constexpr (std::is_same_v<Value, bool>) {
            if (!value.isBool())
                return wrongType;
            out = value.toBool();
        } else if constexpr (std::is_same_v<Value, qint64>) {
            // toInteger gives its fallback for a fraction or a number past 64 bits.
            if (!value.isDouble() || (value.toInteger(0) == 0 && value.toInteger(1) == 1))
                return QStringLiteral("is not a whole number within 64 bits");
            out = value.toInteger();
        } else if constexpr (std::is_same_v<Value, QByteArray>) {
            auto bytes = value.isString() ? decodeBase64(value.toString().toLatin1()) : std::nullopt;
            if (!bytes)
                return QStringLiteral("is not base64");
            out = std::move(*bytes);
        } else if constexpr (std::is_same_v<Value, QDateTime>) {
            // Anything but a number becomes an invalid date, so the one validity check below
            // covers both a wrong type and a number that gives no date.
            out = value.isDouble() ? ReferenceDate::date(value.toDouble()) : QDateTime();
            if (!out.isValid())
                return QStringLiteral("is not a date");
        } else if constexpr (NamedEnum<Value>) {
            const auto named = value.isString() ? enumFromName<Value>(value.toString()) : std::nullopt;
            if (!named)
                return QStringLiteral("names no case");
            out = *named;
        } else if constexpr (requires { out.keyValueBegin(); }) {
            if (!value.isObject())
                return wrongType;
            const QJsonObject map = value.toObject();
            // Entries are added to what the map already holds, and those read before a failure
            // stay in it. Callers pass a fresh value and drop it when a reason comes back; the
            // list branch works the same way.
            for (auto it = map.begin(); it != map.end(); ++it) {
                typename Value::mapped_type element{};
                if (auto why = read(it.value(), element))
                    return QStringLiteral("› “%1” %2").arg(it.key(), *why);
                out.insert(it.key(), std::move(element));
            }
        } else if constexpr (requires { out.constBegin(); }) {
            if (!value.isArray())
                return wrongType;
            const QJsonArray list = value.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                typename Value::value_type element{};
                if (auto why = read(list[i], element))
                    return QStringLiteral("› %1 %2").arg(i).arg(*why);
                out.append(std::move(element));
            }
        } else {
            auto record = decodeRecord<Value>(value);
            if (!record)
                return QStringLiteral("› ") + record.error().detail();
            out = std::move(*record);
        }
        return std::nullopt;
    }

private:
    QJsonObject m_object;
    std::optional<QString> m_failure;
};

template <typename Record> QJsonObject encodeRecord(const Record& record)
{
    // A record ends in the last branch of write, which gives an object. A list passed here would
    // come out as an empty object, so lists go through RecordWriter::write itself.
    return RecordWriter::write(record).toObject();
}

template <typename Record> std::expected<Record, LinkError> decodeRecord(const QJsonValue& value)
{
    RecordReader reader(value);
    // The record must be default constructible, since visit fills it in place and the reader is
    // asked for its verdict only afterwards.
    Record record;
    record.visit(reader);
    return reader.result(std::move(record));
}

} // namespace MacLink
