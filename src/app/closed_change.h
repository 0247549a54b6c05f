#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// A pull or merge request that was merged or closed on its forge, as the review
// gate shows it in place of an open one.
struct ClosedChange {
    qint64 number = 0;
    QString nodeID;
    QString title;
    QString headRefOid;
    QString headRefName;
    QString baseRefName;
    bool wasMerged = false;
    std::optional<QDateTime> finishedAt;
    std::optional<QUrl> url;

    friend bool operator==(const ClosedChange&, const ClosedChange&) = default;
};
