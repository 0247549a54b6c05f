#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A pull or merge request the forge has just opened.
struct OpenedChange {
    qint64 number = 0;
    QString nodeID;
    QString headRefOid;
    std::optional<QUrl> url;

    friend bool operator==(const OpenedChange&, const OpenedChange&) = default;
};
