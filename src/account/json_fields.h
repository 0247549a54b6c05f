#pragma once

#include "account/read_failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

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

    const std::optional<ReadFailure>& failure() const { return m_failure; }

    QString text(const QString& key);
    std::optional<QString> optionalText(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    // An optional list; each element is read by the caller at `path(key, i)`.
    std::optional<QJsonArray> optionalList(const QString& key);
    // An optional object, to read with a JsonFields of its own at `path(key)`.
    std::optional<QJsonObject> optionalObject(const QString& key);
    QStringList path(const QString& key, std::optional<qsizetype> position = std::nullopt) const;
    // Keeps a nested reader's failure as this record's.
    void adopt(const std::optional<ReadFailure>& failure);

private:
    // The value of a present, non-null key of the wanted type, else none.
    std::optional<QJsonValue> present(const QString& key, QJsonValue::Type type, bool required);
    void fail(ReadFailure::Kind kind, const QString& key);

    QJsonObject m_object;
    QStringList m_path;
    std::optional<ReadFailure> m_failure;
};
