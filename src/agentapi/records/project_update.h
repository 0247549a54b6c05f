#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of a project edit: the project and what changes.
struct ProjectUpdate {
    QString project;
    std::optional<QString> name;
    std::optional<QString> detail;
    std::optional<QString> category;
    std::optional<QString> stage;

    // None when the body is no JSON object, has no project, or has a value of the wrong type.
    static std::optional<ProjectUpdate> decode(const QByteArray& body);
};
