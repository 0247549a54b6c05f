#pragma once

#include "agentapi/agent_api.h"

#include <QJsonObject>

// What GET tasks/attachment gives an agent of one file: its text, its
// pictures, or a note that points to its path.
struct AgentAPI::AttachmentReadDTO {
    struct Picture {
        QString mimeType;
        QByteArray bytes; // written in standard Base64

        QJsonObject toJson() const;
    };

    QString task;
    QString name;
    QString path;
    qint64 bytes = 0;
    std::optional<QString> text;
    // Set (to true) only when the text was cut.
    std::optional<bool> truncated;
    std::optional<int> pages;
    std::optional<QList<Picture>> images;
    std::optional<QString> note;

    QJsonObject toJson() const;
};
