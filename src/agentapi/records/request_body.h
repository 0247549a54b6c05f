#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reads a request body the way agents' bodies are read: a JSON object whose
// unknown keys are ignored and whose null members count as absent. A member of
// the wrong type makes the whole body unreadable, which `readable` reports once
// every member has been read.
class RequestBody {
public:
    // None when the bytes are not a JSON object.
    static std::optional<RequestBody> parse(const QByteArray& bytes);

    std::optional<QString> text(const QString& key);
    // A whole number within the range of an int; 2.5 or "2" make the body unreadable.
    std::optional<int> integer(const QString& key);
    // Any JSON number, fractions included.
    std::optional<double> number(const QString& key);
    std::optional<bool> flag(const QString& key);

    bool readable() const { return m_readable; }

private:
    explicit RequestBody(QJsonObject object) : m_object(std::move(object)) {}

    // The member at `key` when present and of the kind `fits` accepts; a
    // present member that does not fit makes the body unreadable.
    std::optional<QJsonValue> member(const QString& key, bool (QJsonValue::*fits)() const);

    QJsonObject m_object;
    bool m_readable = true;
};
