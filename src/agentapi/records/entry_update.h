#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of a time entry's correction: the entry and what changes.
struct EntryUpdate {
    QString entry;
    std::optional<double> minutes;
    std::optional<QString> day;
    std::optional<QString> at;
    std::optional<QString> note;
    std::optional<QString> project;
    std::optional<QString> task;

    // None when the body is no JSON object, has no entry, or has a value of the wrong type.
    static std::optional<EntryUpdate> decode(const QByteArray& body);
};
