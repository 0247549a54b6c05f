#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// One note of the review gate about a file of a change, or about one line of it.
struct GateNote {
    QUuid id = QUuid::createUuid();
    QString path;
    std::optional<qint64> line;
    QString text;

    // "src/app.c" for a note on the file, "src/app.c:42" for one on a line.
    QString location() const;

    // Compact JSON with the keys in the order "id", "path", "line", "text"; the
    // id in upper case and "line" left out when there is none.
    QByteArray toJson() const;
    // Reads any key order and ignores unknown keys. None when "id", "path" or
    // "text" is missing, the id is no UUID, or a value has the wrong type.
    static std::optional<GateNote> fromJson(const QJsonValue& value);

    friend bool operator==(const GateNote&, const GateNote&) = default;
};
