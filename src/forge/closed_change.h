#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// A merged or closed pull or merge request.
struct ClosedChange {
    qint64 number = 0;
    QString nodeID;
    QString title;
    QString headRefOid;
    QString headRefName;
    QString baseRefName;
    // False for one closed without merging.
    bool wasMerged = false;
    std::optional<QDateTime> finishedAt;
    std::optional<QUrl> url;

    QString id() const { return nodeID; }

    friend bool operator==(const ClosedChange&, const ClosedChange&) = default;
};
