#pragma once

#include "account/read_failure.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

// Reads one JSON object of a reply field by field, by the account's rules: a
// required key must be present and not null, an optional one may be missing
// or null, a present value must have its type, and keys not asked for are
// ignored. The first failure is kept, with its path from the top of the
// reply, and the record is judged once at the end.
class JsonFields {
public:
    // `value` must be an object; `path` is where it lies in the reply.
    JsonFields(const QJsonValue& value, QStringList path = {});

    // A reply's body as JSON, or the parser's own complaint.
    static std::expected<QJsonValue, ReadFailure> parse(const QByteArray& body);
    // A row table reply's body: a JSON array of rows.
    static std::expected<QJsonArray, ReadFailure> parseRows(const QByteArray& body);

    const std::optional<ReadFailure>& failure() const { return m_failure; }
    // The record read field by field, or the first failure on the way.
    template <typename Record> std::expected<Record, ReadFailure> judged(Record record) const
    {
        if (m_failure)
            return std::unexpected(*m_failure);
        return record;
    }

    QString text(const QString& key);
    std::optional<QString> optionalText(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    qint64 integer(const QString& key);
    std::optional<bool> optionalBool(const QString& key);
    bool flag(const QString& key);
    // Any JSON number, with or without a fraction.
    std::optional<double> optionalNumber(const QString& key);
    double number(const QString& key);
    // A UUID in its 8-4-4-4-12 form; any other text fails the record.
    QUuid identifier(const QString& key);
    std::optional<QUuid> optionalIdentifier(const QString& key);
    // An internet date-time with its zone, with or without fractions of a
    // second; a bare date or any other text fails the record.
    std::optional<QDateTime> optionalDate(const QString& key);
    QDateTime date(const QString& key);
    std::optional<QStringList> optionalTextList(const QString& key);
    // A list of texts that must be there.
    QStringList textList(const QString& key);
    // An object whose every value is text, or null when `nulls` allows it.
    enum class Nulls { allowed, refused };
    std::optional<QMap<QString, std::optional<QString>>> optionalTextMap(const QString& key, Nulls nulls);
    // Each element of a required list read by `read`, which is given the
    // element and its path; the first failure is kept.
    template <typename Record, typename Read> QList<Record> records(const QString& key, Read read)
    {
        return recordsOf<Record>(key, present(key, QJsonValue::Array, Need::required), read);
    }
    template <typename Record, typename Read>
    std::optional<QList<Record>> optionalRecords(const QString& key, Read read)
    {
        const auto value = present(key, QJsonValue::Array, Need::optional);
        if (!value)
            return std::nullopt;
        return recordsOf<Record>(key, value, read);
    }
    // An optional list; each element is read by the caller at `path(key, i)`.
    std::optional<QJsonArray> optionalList(const QString& key);
    // An optional object, to read with a JsonFields of its own at `path(key)`.
    std::optional<QJsonObject> optionalObject(const QString& key);
    QStringList path(const QString& key, std::optional<qsizetype> position = std::nullopt) const;
    // Keeps a nested reader's failure as this record's.
    void adopt(const std::optional<ReadFailure>& failure);

private:
    template <typename Record, typename Read>
    QList<Record> recordsOf(const QString& key, const std::optional<QJsonValue>& value, Read read)
    {
        QList<Record> records;
        const QJsonArray list = value.value_or(QJsonValue()).toArray();
        for (qsizetype i = 0; i < list.size() && !m_failure; ++i) {
            std::expected<Record, ReadFailure> record = read(list[i], path(key, i));
            if (!record)
                adopt(record.error());
            else
                records.append(std::move(*record));
        }
        return records;
    }
    // A failure told by `detail`, at `key` of this record.
    void failWith(const QString& key, const QString& detail);
    std::optional<QUuid> identifierIn(const std::optional<QJsonValue>& value, const QString& key);
    // Whether a missing or null key fails the record.
    enum class Need { optional, required };
    // The value of a present, non-null key of the wanted type, else none.
    std::optional<QJsonValue> present(const QString& key, QJsonValue::Type type, Need need);
    void fail(ReadFailure::Kind kind, const QString& key);

    QJsonObject m_object;
    QStringList m_path;
    std::optional<ReadFailure> m_failure;
};
