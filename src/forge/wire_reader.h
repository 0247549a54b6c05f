#pragma once

#include "model/raw_text_enum.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <type_traits>

// Reads the forges' JSON replies into records. A required field that is
// missing, null or of another JSON type, an unreadable date, address or
// enumeration word fails the whole reply; an optional field is absent when
// its key is missing or null. A read that fails gives a blank value and keeps
// the first reason, so a record reads field after field and is judged once
// at the end.
class WireReader {
public:
    // Whether dates may carry fractions of a second, as GitLab writes them.
    enum class Fractions { refused, allowed };

    explicit WireReader(Fractions fractions = Fractions::refused) : m_fractions(fractions) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Keeps the first reason only.
    void fail(const QString& reason);

    QString text(const QJsonObject& object, QLatin1StringView key);
    std::optional<QString> optionalText(const QJsonObject& object, QLatin1StringView key);
    qint64 integer(const QJsonObject& object, QLatin1StringView key);
    std::optional<qint64> optionalInteger(const QJsonObject& object, QLatin1StringView key);
    bool flag(const QJsonObject& object, QLatin1StringView key);
    // ISO 8601 internet date-times, to the second unless fractions are allowed.
    QDateTime date(const QJsonObject& object, QLatin1StringView key);
    std::optional<QDateTime> optionalDate(const QJsonObject& object, QLatin1StringView key);
    // A text that does not form an address fails the reply.
    std::optional<QUrl> optionalURL(const QJsonObject& object, QLatin1StringView key);
    QJsonObject object(const QJsonObject& object, QLatin1StringView key);
    std::optional<QJsonObject> optionalObject(const QJsonObject& object, QLatin1StringView key);
    QJsonArray array(const QJsonObject& object, QLatin1StringView key);

    template <RawTextEnum E> E rawEnum(const QJsonObject& object, QLatin1StringView key)
    {
        const QString word = text(object, key);
        if (const std::optional<E> value = fromRawText<E>(word))
            return *value;
        fail(QStringLiteral("\"%1\" holds the unknown word \"%2\"").arg(key, word));
        return E{};
    }

    // Each element of a list of objects, read by `read`; a null element or one
    // that is no object fails the reply.
    template <typename Read> auto objects(const QJsonArray& array, Read read)
    {
        using Record = std::invoke_result_t<Read, const QJsonObject&>;
        QList<Record> records;
        for (const QJsonValue& element : array) {
            if (!element.isObject()) {
                fail(QStringLiteral("a list holds something other than an object"));
                break;
            }
            records.append(read(element.toObject()));
        }
        return records;
    }

    // As `objects`, with a null element kept as absent.
    template <typename Read> auto objectsOrNull(const QJsonArray& array, Read read)
    {
        using Record = std::invoke_result_t<Read, const QJsonObject&>;
        QList<std::optional<Record>> records;
        for (const QJsonValue& element : array) {
            if (element.isNull()) {
                records.append(std::nullopt);
                continue;
            }
            if (!element.isObject()) {
                fail(QStringLiteral("a list holds something other than an object"));
                break;
            }
            records.append(read(element.toObject()));
        }
        return records;
    }

    // The date of an internet date-time text, or none.
    static std::optional<QDateTime> internetDate(const QString& text, Fractions fractions = Fractions::refused);

private:
    // The value of a required key; undefined after a failure.
    QJsonValue required(const QJsonObject& object, QLatin1StringView key);
    void wrongType(QLatin1StringView key, const char* what);

    Fractions m_fractions;
    QString m_error;
};
