#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class TavrinService;

// One watched outside platform, as the screens list it. A plain value.
struct ServiceSnapshot {
    QUuid id;
    QString serviceID;
    qint64 sortOrder = 0;
    QStringList projects;
    std::optional<QString> lastAlertedIndicator;

    explicit ServiceSnapshot(const TavrinService& service);

    friend bool operator==(const ServiceSnapshot&, const ServiceSnapshot&) = default;
};
