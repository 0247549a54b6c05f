#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The body of finishing a project, with how it went.
struct ProjectFinish {
    QString project;
    std::optional<QString> closingNote;

    // None when the body is no JSON object, has no project, or has a value of the wrong type.
    static std::optional<ProjectFinish> decode(const QByteArray& body);
};
