#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reads the members of a request body that are neither texts nor whole
// numbers, by the rules RequestBody reads the others with: absent or null is
// none, and a member of another type makes the whole body unreadable.
class RequestScalars {
public:
    // None when the bytes are not a JSON object.
    static std::optional<RequestScalars> parse(const QByteArray& bytes);

    // Any JSON number, fractions included.
    std::optional<double> number(const QString& key);
    std::optional<bool> flag(const QString& key);

    bool readable() const { return m_readable; }

private:
    explicit RequestScalars(QJsonObject object) : m_object(std::move(object)) {}

    QJsonObject m_object;
    bool m_readable = true;
};
